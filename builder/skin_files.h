#pragma once
// The folder and file services the builder needs beyond common/file_system.h: tests
// for files and folders, folder creation and removal, copying, the system's text for
// an error code and the running program's path. Paths are UTF-16 with Windows
// separators; on POSIX every backslash stands for a slash, as in common/file_system.h.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace builder {

// Separator the program folder ends with.
#ifdef _WIN32
inline constexpr wchar_t kPathDelim = L'\\';
#else
inline constexpr wchar_t kPathDelim = L'/';
#endif

// A file of that name exists (a folder does not count).
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::wstring& path);
// Removes an empty folder; a folder with contents stays.
bool RemoveDir(const std::wstring& path);
// Copies `from` over `to`; a read-only `to` is not replaced.
bool CopyFileReplacing(const std::wstring& from, const std::wstring& to);
bool DeleteFileAt(const std::wstring& path);

// The full path of the running program; empty when the system does not give it.
std::wstring GetExeFileName();

// Calls `fill(buffer, capacity)`, which gives the length it wrote, with a buffer that
// grows until the text fits (a result of `capacity` or more means it was cut). Gives the
// text, or nothing when `fill` gives 0.
std::wstring ReadGrowingText(const std::function<std::uint32_t(wchar_t*, std::uint32_t)>& fill,
                             std::uint32_t initialCapacity = 261);

// The folder part of a path, up to and including its last backslash, slash or colon.
std::wstring ExtractFilePath(std::wstring_view path);

}  // namespace builder
