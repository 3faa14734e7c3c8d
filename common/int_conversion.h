#pragma once
// The run time's whole-string integer conversion: leading blanks, an optional sign,
// decimal digits or hexadecimal digits after "$", "x", "X", "0x" or "0X". Anything
// left over, no digits, or a value that does not fit is a failure. Hexadecimal reads
// 32 bits, so "$80000000" and above come out negative; decimal must fit a signed
// 32-bit integer.
#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

std::optional<std::int32_t> TryStrToInt(std::wstring_view text);
std::optional<std::int32_t> TryStrToInt(std::string_view text);

}  // namespace common
