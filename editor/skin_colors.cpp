/*
 * Reads the skin's colour section into a TSkinColors and supplies the colour arithmetic the
 * preview uses. ReadSkinColors asks a TIniSource for each key, passing the key's default written
 * as RRGGBB text, so a missing key reads back as its default. HexRGBToColor turns that text into
 * 0x00BBGGRR, and ColorSlot picks where TSkinColors stores it. TIniText answers from text held in
 * memory by scanning it line by line. Defaults that name system colours are resolved through
 * SystemColorValue each time a default is asked for.
 */
#include "editor/skin_colors.h"

#include <cwchar>
#include <optional>
#include <stdexcept>

#include "common/int_conversion.h"
#include "common/text_codec.h"
#include "common/text_compare.h"

namespace editor {
namespace {

// Setting the top byte makes the value negative, which is how ResolveColor and BlendColors
// recognise a reference; the low byte keeps the index.
constexpr TColorValue SysRef(int index) { return static_cast<TColorValue>(0xFF000000u | unsigned(index)); }
// Key 22's default is a mix, marked apart from every colour and system reference.
constexpr TColorValue kBlendOfFaceAndWindow = 0x7FFFFFFF;

// The default of every colour key; system colours are resolved when a file is read.
struct TKeyDefault {
  int Key;
  TColorValue Value;
};
// DefaultSkinColor looks keys up by value, so the order of entries does not matter; keys 48-50 are
// flags and have no entry.
constexpr TKeyDefault kDefaults[] = {
    {1, RGBValue(0, 128, 0)},
    {2, SysRef(20)},
    {3, SysRef(15)},
    {4, SysRef(20)},
    {5, SysRef(16)},
    {6, SysRef(16)},
    {7, RGBValue(0, 64, 128)},
    {8, RGBValue(0, 0, 255)},
    {9, RGBValue(0, 0, 255)},
    {10, RGBValue(255, 0, 0)},
    {11, RGBValue(0, 0, 128)},
    {12, RGBValue(128, 0, 128)},
    {13, RGBValue(192, 217, 244)},
    {14, RGBValue(255, 255, 255)},
    {15, RGBValue(53, 126, 201)},
    {16, RGBValue(255, 0, 0)},
    {17, RGBValue(0, 0, 255)},
    {18, RGBValue(0, 0, 128)},
    {19, RGBValue(0, 0, 0)},
    {20, SysRef(20)},
    {21, SysRef(21)},
    {22, kBlendOfFaceAndWindow},
    {23, SysRef(15)},
    {24, SysRef(5)},
    {25, SysRef(15)},
    {26, RGBValue(0, 0, 255)},
    {27, RGBValue(166, 202, 240)},
    {28, SysRef(18)},
    {29, SysRef(18)},
    {30, RGBValue(255, 251, 222)},
    {31, SysRef(24)},
    {32, RGBValue(255, 200, 127)},
    {33, RGBValue(0, 128, 0)},
    {34, RGBValue(0, 0, 255)},
    {35, RGBValue(128, 0, 128)},
    {36, RGBValue(0, 0, 128)},
    {37, RGBValue(0, 0, 0)},
    {38, RGBValue(0, 0, 0)},
    {39, RGBValue(0, 128, 0)},
    {40, RGBValue(0, 0, 128)},
    {41, RGBValue(0, 0, 128)},
    {42, RGBValue(128, 128, 0)},
    {43, RGBValue(128, 0, 128)},
    {44, RGBValue(0, 128, 0)},
    {45, RGBValue(0, 0, 128)},
    {46, RGBValue(128, 0, 0)},
    {47, RGBValue(0, 128, 0)},
    {51, RGBValue(255, 255, 255)},
    {52, RGBValue(255, 255, 255)},
    {53, RGBValue(255, 255, 255)},
    {54, RGBValue(0, 0, 0)},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Also drops a trailing carriage return, so CRLF text compares the same as LF text.
std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == L'\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

TColorValue ResolveColor(TColorValue color) {
  // The system colour is masked too, so the result always has a clear top byte.
  if (color < 0) return SystemColorValue(color & 0xFF) & 0xFFFFFF;
  return color & 0xFFFFFF;
}

// Example: key 30 goes to slot 15, key 16 to slot 18, key 52 to slot 48; the 51 slots 0-50 are
// each used once.
std::size_t TSkinColors::ColorSlot(int key) {
  if (key >= 1 && key <= 15) return static_cast<std::size_t>(key - 1);
  if (key >= 30 && key <= 32) return static_cast<std::size_t>(15 + key - 30);
  if (key >= 16 && key <= 29) return static_cast<std::size_t>(18 + key - 16);
  if (key >= 33 && key <= 47) return static_cast<std::size_t>(32 + key - 33);
  if (key >= 51 && key <= 54) return static_cast<std::size_t>(47 + key - 51);
  throw std::out_of_range("no colour key " + std::to_string(key));
}

TColorValue TSkinColors::Color(int key) const { return colors_[ColorSlot(key)]; }
void TSkinColors::SetColor(int key, TColorValue value) { colors_[ColorSlot(key)] = value; }

bool TSkinColors::Flag(int key) const {
  if (!IsFlagKey(key)) throw std::out_of_range("no flag key " + std::to_string(key));
  return flags_[static_cast<std::size_t>(key - 48)];
}

void TSkinColors::SetFlag(int key, bool value) {
  if (!IsFlagKey(key)) throw std::out_of_range("no flag key " + std::to_string(key));
  flags_[static_cast<std::size_t>(key - 48)] = value;
}

std::wstring TIniText::ReadString(std::wstring_view section, std::wstring_view key,
                                  std::wstring_view defaultText) {
  std::wstring_view rest = text_;
  bool inSection = false;
  // Scanning goes on past the end of a matching section, so a second section with the same name is
  // searched as well; the first matching key found wins.
  while (!rest.empty()) {
    const std::size_t end = rest.find(L'\n');
    std::wstring_view line = Trim(rest.substr(0, end));
    rest = end == std::wstring_view::npos ? std::wstring_view{} : rest.substr(end + 1);
    if (!line.empty() && line.front() == L'[') {
      const std::size_t close = line.find(L']');
      // A header without a closing bracket leaves the reader outside every section until the next
      // header.
      inSection = close != std::wstring_view::npos &&
                  common::EqualIgnoringAsciiCase(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = line.find(L'=');
    if (eq == std::wstring_view::npos || !common::EqualIgnoringAsciiCase(Trim(line.substr(0, eq)), key))
      continue;
    std::wstring_view value = Trim(line.substr(eq + 1));
    // Only a matching pair is stripped: "abc' keeps both quote characters.
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::wstring(value.substr(0, 2047));
  }
  return std::wstring(defaultText);
}

TColorValue HexRGBToColor(std::string_view text) {
  // Example: "FF8000" joins the pairs at 4, 2 and 0 into "0080FF", giving 0x0080FF, which is red
  // 255, green 128, blue 0. A short text such as "FF8" joins "8" and "FF" into 0x08FF.
  if (text.empty()) return RGBValue(255, 255, 255);
  // Blue's pair first, then green's, then red's: the digits of 0x00BBGGRR.
  std::string joined;
  for (std::size_t start : {4u, 2u, 0u}) {
    if (start < text.size()) joined += text.substr(start, 2);
  }
  TColorValue value = 0;
  for (char c : joined) {
    const int d = HexDigit(c);
    // One bad digit gives white rather than a partial value.
    if (d < 0) return RGBValue(255, 255, 255);
    value = value * 16 + d;
  }
  return value;
}

std::int32_t ColorToHexRGB(TColorValue color) {
  const auto red = [](TColorValue c) { return c & 0xFF; };
  const auto green = [](TColorValue c) { return (c >> 8) & 0xFF; };
  const auto blue = [](TColorValue c) { return (c >> 16) & 0xFF; };
  return red(color) * 65536 + green(color) * 256 + blue(color);
}

TColorValue BlendColors(TColorValue A, TColorValue B, std::int32_t P) {
  if (A < 0) A = SystemColorValue(A & 0xFF);
  if (B < 0) B = SystemColorValue(B & 0xFF);
  // Example: A = 255, B = 0, P = 60 gives (255 * 60 + 50) / 100 = 153; the added d / 2 rounds to
  // the nearest value.
  const std::int64_t d = P < 100 ? 100 : 1000;
  auto channel = [&](int shift) {
    const std::int64_t a = (A >> shift) & 0xFF, b = (B >> shift) & 0xFF;
    return static_cast<TColorValue>(((a * P + b * (d - P) + d / 2) / d) & 0xFF);
  };
  return channel(0) | (channel(8) << 8) | (channel(16) << 16);
}

TColorValue DefaultSkinColor(int key) {
  if (key < 1 || key > kSkinColorKeyCount || TSkinColors::IsFlagKey(key)) {
    throw std::out_of_range("no colour key " + std::to_string(key));
  }
  TColorValue d = 0;
  // Every key of the table is checked, so a key listed twice takes its last entry.
  for (const TKeyDefault& k : kDefaults) {
    if (k.Key == key) d = k.Value;
  }
  // Key 22 takes 60 per cent button face and 40 per cent window colour, both read as they are at
  // the time of the call.
  if (d == kBlendOfFaceAndWindow) return BlendColors(SysRef(15), SysRef(5), 60);
  return ResolveColor(d);
}

void ReadSkinColors(TIniSource& ini, TSkinColors& colors) {
  auto readColor = [&](int key) {
    wchar_t hex[8];
    // The default goes back out as RRGGBB so it reads back unchanged: key 1's green 128 becomes
    // 32768, printed as "008000", which HexRGBToColor turns back into 0x008000. Six digits and the
    // terminator fit in the 8 characters.
    std::swprintf(hex, 8, L"%06X", static_cast<unsigned>(ColorToHexRGB(DefaultSkinColor(key))));
    const std::wstring text = ini.ReadString(kSkinColorsSection, std::to_wstring(key), hex);
    colors.SetColor(key, HexRGBToColor(common::WideToAnsi(text)));
  };
  for (int key = 1; key <= 47; ++key) readColor(key);
  for (int key = 48; key <= 50; ++key) {
    // A whole number, non-zero meaning true; anything else is false.
    const std::wstring text = ini.ReadString(kSkinColorsSection, std::to_wstring(key), L"0");
    // A value that is not a whole number counts as 0, and so reads as false.
    const std::optional<std::int32_t> value = common::TryStrToInt(std::wstring_view(text));
    colors.SetFlag(key, value.value_or(0) != 0);
  }
  for (int key = 51; key <= 54; ++key) readColor(key);
}

}  // namespace editor
