#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The running program's command-line arguments, the program path excluded.
std::vector<std::wstring> CommandLineArgs();

// A Windows command line split into arguments the way the system's shell splits it
// (CommandLineToArgvW), the program path excluded: blanks separate arguments outside
// quotes; 2n backslashes before a quote give n and the quote opens or closes a quoted
// stretch, 2n+1 give n and a literal quote; in a run of quotes every third one is
// literal. The program path itself ends at its closing quote, or at the first white
// space when it is not quoted. (Kept here rather than asked of the shell, whose library
// costs a program that needs nothing else of it a noticeable part of its start.)
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

}  // namespace common
