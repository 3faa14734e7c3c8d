#pragma once
// The names and texts of the editor's file commands, worked out without a window: a
// layout file's folder, the layout extension, the caption, the unsaved-changes question
// and the layout file opened at start.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

inline constexpr std::wstring_view kLayoutExtension = L".cfg";
inline constexpr std::wstring_view kLayoutFilter = L"Skin settings (*.cfg)|*.cfg";
inline constexpr std::wstring_view kGraphModuleName = L"graph.dll";
inline constexpr std::wstring_view kColorFileName = L"tincala.ini";
inline constexpr std::wstring_view kStartupLayoutFile = L"_skin\\extended.cfg";
inline constexpr std::wstring_view kMessageCaption = L"Nimbrel Editor";

// The path up to and including its last "\" or ":"; empty when it has neither. The
// skin's picture module and colour file are looked for there.
std::wstring LayoutFolder(std::wstring_view path);
// The extension: from the last "." after the last "\" or ":", the dot included; empty
// when the name part has no dot.
std::wstring_view ExtensionOf(std::wstring_view path);
// The name a layout is saved under: ".cfg" appended unless the name ends in exactly
// that (a name ending in ".CFG" gets it appended).
std::wstring WithLayoutExtension(std::wstring_view path);

std::wstring SaveChangesQuestion(std::wstring_view fileName);
std::wstring WindowCaption(std::wstring_view title, std::wstring_view fileName);

// The layout file to open when the window is first shown: the first argument when it
// names an existing file (taken from the program's folder when it holds no ":" and the
// program's folder holds a file of that name too), else the default layout file of the
// program's folder. `programFolder` ends in a separator; `isFile` is false for folders.
std::wstring StartupFileName(const std::vector<std::wstring>& args, std::wstring_view programFolder,
                             const std::function<bool(const std::wstring&)>& isFile);

}  // namespace editor
