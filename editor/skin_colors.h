#pragma once
// The skin's colour file (tincala.ini): 51 colours and 3 flags under numbered keys of
// one section, read with the defaults the editor falls back to, and the colour helpers
// the preview draws with. Reading and arithmetic are portable; the file itself is read
// through TIniSource, which the Windows build backs with the private-profile reader.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

// 0x00BBGGRR; a negative value is a system colour reference (its low byte the index).
using TColorValue = std::int32_t;

constexpr TColorValue RGBValue(int r, int g, int b) { return r | (g << 8) | (b << 16); }

inline constexpr std::wstring_view kSkinColorsFileName = L"tincala.ini";
inline constexpr std::wstring_view kSkinColorsSection = L"VelmoraColors";
inline constexpr int kSkinColorKeyCount = 54;

// The current colour of a system colour index (GetSysColor on Windows; the classic
// scheme in the native build, which has no display).
TColorValue SystemColorValue(int index);
// A plain RGB value: system colour references resolved, the top byte cleared.
TColorValue ResolveColor(TColorValue color);

// Keys 1 to 54 of the colour file. Colours are kept in the order keys 1-15, 30-32,
// 16-29, 33-47, then the flags 48-50, then colours 51-54; every load overwrites all.
class TSkinColors {
 public:
  // key: 1 to 54 except 48-50. Throws std::out_of_range for any other key.
  TColorValue Color(int key) const;
  void SetColor(int key, TColorValue value);
  // key: 48 to 50. Throws std::out_of_range for any other key.
  bool Flag(int key) const;
  void SetFlag(int key, bool value);

  static bool IsFlagKey(int key) { return key >= 48 && key <= 50; }

 private:
  static std::size_t ColorSlot(int key);
  std::array<TColorValue, 51> colors_{};
  std::array<bool, 3> flags_{};
};

// A key's value as the INI reader gives it: the default text when the file, the
// section or the key is missing. Names match without regard to case.
class TIniSource {
 public:
  virtual ~TIniSource() = default;
  virtual std::wstring ReadString(std::wstring_view section, std::wstring_view key,
                                  std::wstring_view defaultText) = 0;
};

// An INI text held in memory, read by the private-profile rules: names without regard
// to case, the first of two equal names counts, blanks around names and values and one
// pair of enclosing quotes removed, a value cut after 2047 characters.
class TIniText : public TIniSource {
 public:
  explicit TIniText(std::wstring text) : text_(std::move(text)) {}
  std::wstring ReadString(std::wstring_view section, std::wstring_view key,
                          std::wstring_view defaultText) override;

 private:
  std::wstring text_;
};

// RRGGBB (red first, digits of either case) to a colour value. An empty text and a text
// whose first six characters hold anything but hexadecimal digits give white;
// characters after the sixth are ignored and a shorter text fills from red on.
TColorValue HexRGBToColor(std::string_view text);
// The channels red first: red * 65536 + green * 256 + blue (the top byte ignored).
std::int32_t ColorToHexRGB(TColorValue color);
// A mixed with B, P parts of A: per cent below 100, per mille from 100 on. System
// colour references are resolved first.
TColorValue BlendColors(TColorValue A, TColorValue B, std::int32_t P);

// The default of a colour key, resolved (system colours as they are now).
TColorValue DefaultSkinColor(int key);

// Reads every key of the colour section (missing ones give their defaults).
void ReadSkinColors(TIniSource& ini, TSkinColors& colors);

}  // namespace editor

#ifdef _WIN32
namespace editor {

// The Windows private-profile reader on one file; nothing is opened until a key is read.
// A file whose path the system's reader cannot take is read once, as a TIniText.
class TPrivateProfileIni : public TIniSource {
 public:
  explicit TPrivateProfileIni(std::wstring fileName) : fileName_(std::move(fileName)) {}
  std::wstring ReadString(std::wstring_view section, std::wstring_view key,
                          std::wstring_view defaultText) override;

 private:
  std::wstring fileName_;
  std::optional<std::wstring> systemPath_;  // the path given to the system's reader
  std::optional<TIniText> text_;            // the file's text, read here
};

}  // namespace editor
#endif
