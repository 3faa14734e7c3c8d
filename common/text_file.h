#pragma once
// Text files as the programs keep them: read in whichever encoding the byte-order mark
// announces (the ANSI code page when there is none), written as UTF-16LE with a mark.
// Saving never destroys the previous file: the new one is written beside it and moved
// over it only once it is complete.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// A file that could not be opened or created. The message names the full file name and
// the system's reason; it is kept as UTF-16, what() holds it as UTF-8.
class FileError : public std::runtime_error {
 public:
  explicit FileError(std::wstring message);
  const std::wstring& Message() const { return message_; }

 private:
  std::wstring message_;
};

// "Cannot open file "<full name>". <reason>"
class FileOpenError : public FileError {
 public:
  FileOpenError(const std::wstring& fileName, const std::wstring& reason);
};

// "Cannot create file "<full name>". <reason>"
class FileCreateError : public FileError {
 public:
  FileCreateError(const std::wstring& fileName, const std::wstring& reason);
};

// Bytes to text. FF FE: UTF-16LE, FE FF: UTF-16BE, EF BB BF: UTF-8 (the mark is
// skipped); anything else is text in the ANSI code page. The text ends at its first NUL,
// and nothing behind it is converted; line breaks stay as they were.
std::wstring DecodeRawText(std::span<const std::uint8_t> bytes);

// DecodeRawText, with the lines, broken at CR LF, CR, LF or U+2028, each followed by
// CR LF.
std::wstring DecodeText(std::span<const std::uint8_t> bytes);

// The lines of a text, handed out one at a time as views into the text it keeps, so a
// large text is split without a copy of every line. A line ends at CR, LF or U+2028;
// one CR, then one LF, then one U+2028 behind it belong to the same break, and a break
// at the very end starts no further line.
class TTextLines {
 public:
  explicit TTextLines(std::wstring text) : text_(std::move(text)) {}
  // The next line without its break, valid while this object lives; false at the end.
  bool Next(std::wstring_view& line);

 private:
  std::wstring text_;
  std::size_t next_ = 0;
};

// FF FE, the text in UTF-16LE, then one CR LF.
std::vector<std::uint8_t> EncodeUtf16LeText(std::wstring_view text);

// The absolute form of a file name, as error messages show it.
std::wstring FullFileName(const std::wstring& fileName);

// The whole file; others may read it meanwhile but not write it. Throws FileOpenError.
std::vector<std::uint8_t> ReadFileBytes(const std::wstring& fileName);

// ReadFileBytes, then DecodeText.
std::wstring ReadTextFile(const std::wstring& fileName);

// Replaces the file's content with the bytes through ReplaceFileContent (whole or not at
// all; attributes and links kept). Throws FileCreateError; an existing file of that name
// is then as it was, and no temporary file is left behind.
void ReplaceFileBytes(const std::wstring& fileName, std::span<const std::uint8_t> bytes);

// EncodeUtf16LeText, then ReplaceFileBytes.
void WriteTextFile(const std::wstring& fileName, std::wstring_view text);

}  // namespace common
