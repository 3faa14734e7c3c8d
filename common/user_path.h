#pragma once
// The paths of files a user names, and of the running program itself.
//
// A user's file is named by its full path from the moment it is opened, created or
// chosen: a relative name means the current folder of that moment, and nothing found
// from it later (the file written on Save, the skin beside it) depends on where the
// current folder has moved since. The system's file dialogs move it as the user browses.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace common {

// The full path of the running program's file.
std::wstring ProgramPath();

// Whether a name leads to the same file whatever the current folder (and, on Windows,
// the current drive) is, in the system's own form: "C:\...", "\\server\..." and
// "\\?\..." with backslashes only there, "/..." natively.
bool IsFullPath(std::wstring_view name);

// The path of a file a user named: full, or none.
class UserPath {
 public:
  UserPath() = default;
  // The name as it leads now: a full path as it is, any other name made full by the
  // system's rules against the current folder ("." and ".." parts taken away, slashes
  // made backslashes, "C:a" by the current folder of drive C:). None for an empty name. Throws
  // std::runtime_error where the system cannot make the name full.
  static UserPath FromName(std::wstring_view name);

  const std::wstring& Path() const { return path_; }
  bool Empty() const { return path_.empty(); }
  bool operator==(const UserPath&) const = default;

 private:
  explicit UserPath(std::wstring path) : path_(std::move(path)) {}
  std::wstring path_;
};

namespace detail {
// The system's part of UserPath::FromName for a name that is not full yet, and of the
// names error messages show (text_file.h): none where the system cannot make it full.
std::optional<std::wstring> FullPathOf(std::wstring_view name);
}  // namespace detail

}  // namespace common
