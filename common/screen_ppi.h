#pragma once
// Pixels per inch the user interface is drawn and scaled with: the display's value,
// unless a "/dpi=N" argument overrides it.
#include <cstdint>
#include <span>
#include <string>

namespace common {

inline constexpr std::int32_t kMinPixelsPerInch = 48;
inline constexpr std::int32_t kMaxPixelsPerInch = 960;

// The first argument that starts with "/dpi=" (case-sensitive) and whose rest converts
// wholly to N with 48 <= N <= 960 gives N; otherwise the display's value stands.
std::int32_t PixelsPerInchFromArgs(std::int32_t displayValue, std::span<const std::wstring> args);

// The display's vertical pixels per inch (96 where there is no display).
std::int32_t DisplayPixelsPerInch();

// DisplayPixelsPerInch overridden by this process's command line.
std::int32_t GetScreenPixelsPerInch();

// Fixed once per run: the value the toolkit scales fonts and forms with.
void InitScreenPixelsPerInch();
std::int32_t ScreenPixelsPerInch();

}  // namespace common
