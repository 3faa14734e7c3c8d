// skin_check: checks a built picture module with the system's own loader.
//   skin_check MODULE [string1=TEXT] [TYPE:NAME=FILE ...]
// TYPE is RCDATA (the resource must hold FILE's bytes exactly) or ICON (a group whose
// images are FILE's images, byte for byte, in order). NAME is a number or a name. The
// module must load as a data file and carry the correct image checksum. Prints one
// line per failure; exit code 0 when every check passed.
#include <windows.h>
// imagehlp.h needs the types of windows.h.
#include <imagehlp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int g_failures = 0;

void Fail(const std::wstring& what) {
  ++g_failures;
  std::fwprintf(stdout, L"FAIL %ls\n", what.c_str());
}

std::vector<unsigned char> ReadAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LPCWSTR NameArg(const std::wstring& name) {
  wchar_t* end = nullptr;
  const unsigned long id = std::wcstoul(name.c_str(), &end, 10);
  if (!name.empty() && *end == L'\0' && id > 0 && id < 0x10000) return MAKEINTRESOURCEW(id);
  return name.c_str();
}

bool Resource(HMODULE module, LPCWSTR type, LPCWSTR name, std::vector<unsigned char>& bytes) {
  HRSRC found = FindResourceExW(module, type, name, MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const auto* data = static_cast<const unsigned char*>(LockResource(loaded));
  if (!data) return false;
  bytes.assign(data, data + SizeofResource(module, found));
  return true;
}

void CheckIcon(HMODULE module, const std::wstring& name, const std::wstring& file) {
  std::vector<unsigned char> group, ico = ReadAll(file);
  if (!Resource(module, RT_GROUP_ICON, NameArg(name), group)) return Fail(L"no icon group " + name);
  const unsigned count = group.size() >= 6 ? group[4] | group[5] << 8 : 0;
  if (ico.size() < 6 || count != static_cast<unsigned>(ico[4] | ico[5] << 8))
    return Fail(L"icon group " + name + L": image count");
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* e = &group[6 + 14 * i];
    const unsigned id = e[12] | e[13] << 8;
    const unsigned char* f = &ico[6 + 16 * i];
    const unsigned size = f[8] | f[9] << 8 | f[10] << 16 | static_cast<unsigned>(f[11]) << 24;
    const unsigned offset = f[12] | f[13] << 8 | f[14] << 16 | static_cast<unsigned>(f[15]) << 24;
    std::vector<unsigned char> image;
    if (!Resource(module, RT_ICON, MAKEINTRESOURCEW(id), image)) {
      Fail(L"icon group " + name + L": no image " + std::to_wstring(id));
      continue;
    }
    if (offset + size > ico.size() ||
        image != std::vector<unsigned char>(ico.begin() + offset, ico.begin() + offset + size))
      Fail(L"icon group " + name + L": image " + std::to_wstring(i) + L" differs");
  }
  // The system makes an icon of it, as the messenger would.
  const int id = LookupIconIdFromDirectoryEx(group.data(), TRUE, 16, 16, LR_DEFAULTCOLOR);
  std::vector<unsigned char> image;
  if (!id || !Resource(module, RT_ICON, MAKEINTRESOURCEW(id), image))
    return Fail(L"icon group " + name + L": no 16 x 16 image");
  HICON icon =
      CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000, 16, 16, 0);
  if (!icon) return Fail(L"icon group " + name + L": the system makes no icon of it");
  DestroyIcon(icon);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: skin_check MODULE [string1=TEXT] [TYPE:NAME=FILE ...]\n");
    return 2;
  }
  const std::wstring path = argv[1];
  DWORD stored = 0, computed = 0;
  if (MapFileAndCheckSumW(path.c_str(), &stored, &computed) != CHECKSUM_SUCCESS)
    Fail(L"checksum not readable");
  else if (stored != computed)
    Fail(L"checksum " + std::to_wstring(stored) + L", should be " + std::to_wstring(computed));

  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    Fail(L"does not load as a data file, error " + std::to_wstring(GetLastError()));
    return 1;
  }
  int checks = 0;
  for (int i = 2; i < argc; ++i) {
    const std::wstring arg = argv[i];
    ++checks;
    if (arg.rfind(L"string1=", 0) == 0) {
      wchar_t text[256] = {};
      LoadStringW(module, 1, text, 256);
      // The editor's signature check compares without regard to case.
      if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, -1, arg.c_str() + 8, -1) != CSTR_EQUAL)
        Fail(L"string 1 is \"" + std::wstring(text) + L"\"");
      continue;
    }
    const std::size_t colon = arg.find(L':'), equals = arg.find(L'=');
    if (colon == std::wstring::npos || equals == std::wstring::npos || equals < colon) {
      Fail(L"bad argument " + arg);
      continue;
    }
    const std::wstring type = arg.substr(0, colon), name = arg.substr(colon + 1, equals - colon - 1),
                       file = arg.substr(equals + 1);
    if (type == L"ICON") {
      CheckIcon(module, name, file);
    } else {
      std::vector<unsigned char> bytes;
      if (!Resource(module, RT_RCDATA, NameArg(name), bytes))
        Fail(L"no RCDATA " + name);
      else if (bytes != ReadAll(file))
        Fail(L"RCDATA " + name + L" differs from " + file);
    }
  }
  FreeLibrary(module);
  std::fwprintf(stdout, L"%ls: %d checks, %d failures\n", path.c_str(), checks, g_failures);
  return g_failures ? 1 : 0;
}
