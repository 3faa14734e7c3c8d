#pragma once
// The two ANSI code pages the programs meet, Western (1252) and Cyrillic (1251), as
// tables: the POSIX backend decodes with them, and the Windows tests hold the system's
// own decoding against them.
#include <array>

namespace common {

// What bytes 0x80..0xFF stand for; the bytes below are ASCII in both. A byte the code
// page leaves undefined stands for the C1 control of the same value, as in the system's
// tables.
using TCodePageUpperHalf = std::array<char16_t, 128>;

// The table of code page 1252 or 1251; null for any other.
const TCodePageUpperHalf* CodePageUpperHalf(unsigned codePage);

}  // namespace common
