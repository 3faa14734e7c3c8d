/*
 * Finds the pixels per inch once per run. A valid "/dpi=" argument overrides the display's value,
 * and the result is cached in a file-scope variable that is filled on first use.
 */
#include "screen_ppi.h"

#include "command_line.h"
#include "int_conversion.h"

#include <string_view>

namespace common {
namespace {
std::int32_t g_screenPixelsPerInch = 0;
}

std::int32_t PixelsPerInchFromArgs(std::int32_t displayValue, std::span<const std::wstring> args) {
  constexpr std::wstring_view prefix = L"/dpi=";
  for (const std::wstring& arg : args) {
    if (!std::wstring_view(arg).starts_with(prefix)) continue;
    const auto n = TryStrToInt(std::wstring_view(arg).substr(prefix.size()));
    // Malformed or out-of-range values are skipped and the search continues, so "/dpi=9999
    // /dpi=120" gives 120.
    if (n && *n >= kMinPixelsPerInch && *n <= kMaxPixelsPerInch) return *n;
  }
  return displayValue;
}

std::int32_t GetScreenPixelsPerInch() {
  const std::vector<std::wstring> args = CommandLineArgs();
  return PixelsPerInchFromArgs(DisplayPixelsPerInch(), args);
}

void InitScreenPixelsPerInch() { g_screenPixelsPerInch = GetScreenPixelsPerInch(); }

std::int32_t ScreenPixelsPerInch() {
  if (g_screenPixelsPerInch == 0) InitScreenPixelsPerInch();
  return g_screenPixelsPerInch;
}

}  // namespace common
