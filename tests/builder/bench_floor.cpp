// The least a skin build must do, for tests/builder/bench_build.sh to time the builder
// against: open and read every file the scripts name and write as many bytes to one
// output per script. It knows only the benchmark skin's line form, ID RCDATA "name".
//   bench_floor.exe SKIN_FOLDER
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

const wchar_t* const kScripts[] = {L"graph", L"icq", L"mra", L"irc", L"ximss", L"sip", L"social", L"jabber"};

// Appends the whole file to `out`; false when it cannot be read.
bool AppendFile(const std::wstring& path, std::vector<char>& out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0;
  const std::size_t at = out.size();
  if (ok) out.resize(at + static_cast<std::size_t>(size.QuadPart));
  DWORD done = 0;
  if (ok && size.QuadPart > 0)
    ok = ReadFile(file, out.data() + at, static_cast<DWORD>(size.QuadPart), &done, nullptr) != 0 &&
         done == static_cast<DWORD>(size.QuadPart);
  CloseHandle(file);
  return ok;
}

bool WriteWhole(const std::wstring& path, const std::vector<char>& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  const bool ok =
      bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                        done == bytes.size());
  return CloseHandle(file) && ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_floor.exe SKIN_FOLDER\n", stderr);
    return 2;
  }
  const std::wstring skin = std::wstring(argv[1]) + L"\\";
  CreateDirectoryW((skin + L"_floor").c_str(), nullptr);
  std::vector<char> script, output;
  for (const wchar_t* name : kScripts) {
    script.clear();
    output.clear();
    if (!AppendFile(skin + L"Files\\" + name + L".rc", script)) continue;
    std::size_t at = 0;
    while ((at = std::string_view(script.data(), script.size()).find('"', at)) != std::string_view::npos) {
      const std::size_t end = std::string_view(script.data(), script.size()).find('"', at + 1);
      if (end == std::string_view::npos) break;
      const std::string file(script.data() + at + 1, end - at - 1);
      at = end + 1;
      if (file.find('.') == std::string::npos) continue;  // the signature string
      if (!AppendFile(skin + L"Files\\" + std::wstring(file.begin(), file.end()), output)) return 1;
    }
    if (!WriteWhole(skin + L"_floor\\" + name + L".bin", output)) return 1;
  }
  return 0;
}
