#pragma once
// The builder's own log lines that more than one step writes, and the way a line quotes
// a name.
#include <cstddef>
#include <string>
#include <string_view>

namespace builder {

// A name or path as a log line quotes it: a long one keeps its first and last
// kLogQuoteEnds characters around "…". The log wraps each line as one unbroken
// text, which takes time with the square of its length.
inline constexpr std::size_t kLogQuoteEnds = 120;
std::wstring ShortenForLog(std::wstring_view text);
// The name shortened so, in double quotes.
std::wstring Quoted(std::wstring_view name);

// The log line for a script's file name that leaves Files.
std::wstring OutsideFolderLine(std::wstring_view name);
// The log line for a name that is a device, a pipe or anything else but a disk file.
std::wstring NotDiskFileLine(std::wstring_view name);
// The mover's line for a file it leaves because a link leads to it, or to the folder in
// UsedFiles it would go to.
std::wstring LinkedFileLine(std::wstring_view name);
// The mover's line for a file it leaves because its place in UsedFiles holds a file that
// this run put there: a name that differs from another only in case, or names one file.
std::wstring TakenPlaceLine(std::wstring_view name);
// The mover's lines for a UsedFiles folder it cannot use, after which it moves nothing.
std::wstring LinkedUsedFolderLine(std::wstring_view folder);
std::wstring UnusableUsedFolderLine(std::wstring_view folder, std::wstring_view why);

}  // namespace builder
