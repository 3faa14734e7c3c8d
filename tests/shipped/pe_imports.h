#pragma once
// The imports of a Windows program as its file holds them, read without running it: which
// DLLs it names and what each slot it calls through holds before the loader sees it. A
// slot of an ordinary import names its function, which the loader binds at the start; a
// slot of a delay-loaded import must lead into the program's own code, to the stub that
// loads the DLL on the first call. A slot that holds 0 makes that call jump to address 0.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shipped {

struct TImport {
  std::string Dll;       // as the file names it
  std::string Function;  // its name, or "#<ordinal>"
  bool Delayed = false;
  std::uint32_t SlotRva = 0;
  std::uint64_t SlotOffset = 0;  // where the slot lies in the file
  std::uint64_t SlotValue = 0;   // the slot's bytes in the file
  // Ordinary: the slot names the function. Delayed: it leads into an executable section.
  bool SlotBound = false;
};

struct TImportTable {
  bool Is64 = false;
  std::uint64_t ImageBase = 0;
  std::vector<std::string> Dlls;  // every DLL named, ordinary or delayed, once, in file order
  std::vector<TImport> Imports;
  // Empty when the whole table was read; else the check that failed and where.
  std::string Fault;
};

TImportTable ReadImports(std::span<const std::uint8_t> file);

// Everything that keeps the program from calling an import it names, one line each: a
// table that cannot be read, a slot that is not bound, a DLL outside `allowed` (names
// compared without case).
std::vector<std::string> ImportProblems(const TImportTable& table, const std::vector<std::string>& allowed);

}  // namespace shipped
