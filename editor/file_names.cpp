/*
 * Works out a layout's folder, extension, save name, caption, save question and startup file from
 * path text alone; StartupFileName reaches the disk only through the isFile callback it is given.
 * Every split of a path treats both "\" and ":" as the end of the folder part.
 */
#include "editor/file_names.h"

namespace editor {

namespace {

std::size_t NamePartStart(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\:");
  return separator == std::wstring_view::npos ? 0 : separator + 1;
}

}  // namespace

std::wstring LayoutFolder(std::wstring_view path) {
  return std::wstring(path.substr(0, NamePartStart(path)));
}

std::wstring_view ExtensionOf(std::wstring_view path) {
  const std::size_t start = NamePartStart(path);
  const std::size_t dot = path.rfind(L'.');
  // A dot before the last separator belongs to a folder: for "a.b\c" the dot at 1 lies before
  // start 4, so there is no extension.
  if (dot == std::wstring_view::npos || dot < start) return {};
  return path.substr(dot);
}

std::wstring WithLayoutExtension(std::wstring_view path) {
  std::wstring name(path);
  if (ExtensionOf(path) != kLayoutExtension) name += kLayoutExtension;
  return name;
}

std::wstring SaveChangesQuestion(std::wstring_view fileName) {
  return L"Save changes in \r\n\"" + std::wstring(fileName) + L"\" ?";
}

std::wstring WindowCaption(std::wstring_view title, std::wstring_view fileName) {
  return std::wstring(title) + L" - " + std::wstring(fileName);
}

std::wstring StartupFileName(const std::vector<std::wstring>& args, std::wstring_view programFolder,
                             const std::function<bool(const std::wstring&)>& isFile) {
  if (!args.empty() && isFile(args.front())) {
    const std::wstring& name = args.front();
    // A name without ":" is relative, so a file of that name beside the program wins when both
    // exist.
    if (name.find(L':') == std::wstring::npos) {
      const std::wstring beside = std::wstring(programFolder) + name;
      if (isFile(beside)) return beside;
    }
    return name;
  }
  return std::wstring(programFolder) + std::wstring(kStartupLayoutFile);
}

}  // namespace editor
