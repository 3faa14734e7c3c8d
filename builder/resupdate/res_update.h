#pragma once
// The PE resource updater: changes the resources of an existing PE32 module file.
//
//   TResUpdateHandle* h = BeginResourceUpdate(L"x.dll", kResFalse);
//   UpdateResourceEntry(h, ResourceIdArg(10), ResourceIdArg(1), 1049, bytes, size);
//   EndResourceUpdate(h, kResFalse);   // writes; kResTrue drops every change
//
// Every change lives in a tree of TResItem nodes until EndResourceUpdate. Results are
// 32-bit Booleans (kResTrue = -1, kResFalse = 0) with details in the thread's last-error
// value (common::GetLastError); nothing throws.
//
// Types and names are passed the Windows way: a value below 0x10000 is an id
// (ResourceIdArg), anything else the address of a zero-terminated, non-empty UTF-16 name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/file_system.h"

namespace resupdate {

using ResBool = std::int32_t;
inline constexpr ResBool kResTrue = -1;
inline constexpr ResBool kResFalse = 0;

// Bytes a leaf keeps in memory; larger ones go to the update's spill file.
inline constexpr std::uint32_t kMaxInMemoryLeafSize = 32768;
// The longest type or name, in UTF-16 code units.
inline constexpr std::size_t kMaxNameLength = 0xFFFF;

inline const wchar_t* ResourceIdArg(std::uint32_t id) {
  return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(id));
}
inline bool IsResourceIdArg(const wchar_t* typeOrName) {
  return reinterpret_cast<std::uintptr_t>(typeOrName) < 0x10000;
}
inline std::uint32_t ResourceIdOf(const wchar_t* typeOrName) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(typeOrName));
}

struct TResChildIndex;
struct TResSpill;

// One node of the resource tree: a directory or a leaf (one resource in one language).
struct TResItem {
  TResItem() = default;
  ~TResItem();
  TResItem(const TResItem&) = delete;
  TResItem& operator=(const TResItem&) = delete;
  // Nodes come from a pool of their own (node_pool.cpp): an update makes thousands.
  static void* operator new(std::size_t size);
  static void operator delete(void* node, std::size_t size) noexcept;

  std::int32_t Id = 0;  // type or name id of a directory, language of a leaf
  std::wstring Name;    // name of a named directory
  std::unique_ptr<TResItem> FirstChild;
  std::unique_ptr<TResItem> Next;
  std::vector<std::uint8_t> Data;  // a leaf's bytes held in memory
  bool IsDir = false;

  // Directory header.
  std::uint32_t Characteristics = 0;
  std::uint32_t TimeDateStamp = 0;
  std::uint16_t MajorVersion = 0;
  std::uint16_t MinorVersion = 0;
  std::uint32_t NumberOfNamedEntries = 0;
  std::uint32_t NumberOfIdEntries = 0;
  // A lookup aid over the child directories, so that thousands of resources are not
  // found by walking the sibling list each time; built on first use, kept by every
  // change, never written.
  std::unique_ptr<TResChildIndex> ChildIndex;
  bool ChildIndexUnusable = false;

  // Leaf.
  const std::uint8_t* MappedData = nullptr;  // bytes inside the module's view, unchanged
  std::uint32_t Size = 0;
  TResSpill* SpillFile = nullptr;  // the update's spill file when the bytes are there
  std::uint64_t SpillOffset = 0;
  std::uint32_t CodePage = 0;
  std::uint32_t Reserved = 0;
};

// A link: the FirstChild or Next field that holds a node.
using TResLink = std::unique_ptr<TResItem>;

struct TResUpdateHandle;

// Opens the module for update; nil with the last error set when it cannot. A relative
// name is resolved here: End writes this file even when the current folder has changed
// since. The module stays locked until End has put the new content in place, so that a
// second Begin on it fails with kErrorSharingViolation meanwhile. A module whose resource
// section holds anything else that the headers point to (another data directory, debug
// data, another section's bytes or addresses) is refused with kErrorBadExeFormat, since
// rewriting the section would destroy it.
TResUpdateHandle* BeginResourceUpdate(const wchar_t* FileName, ResBool DeleteExisting);
// Buffer not nil: adds or replaces the resource, copying the Size bytes during the call;
// kResFalse (last error set) when they cannot be stored, and the tree is unchanged then.
// A type or name is refused at once when it is empty (kErrorInvalidParameter) or longer
// than kMaxNameLength (kErrorInvalidData); the update goes on without it.
// Buffer nil: deletes the leaf; with Language 0 and no leaf of language 0 the whole name,
// with Language 0 and ResName 0 and no name 0 the whole type; a directory left empty goes
// with it, the root stays. Deleting what is not there succeeds and changes nothing.
ResBool UpdateResourceEntry(TResUpdateHandle* Handle, const wchar_t* ResType, const wchar_t* ResName,
                            std::uint16_t Language, const void* Buffer, std::uint32_t Size);
// kResTrue when the leaf exists. Buffer addresses the bytes only for a leaf read from
// the file and unchanged (valid until EndResourceUpdate); it is nil for bytes set by
// this update, with Size the new byte count.
ResBool GetResourceEntry(TResUpdateHandle* Handle, const wchar_t* ResType, const wchar_t* ResName,
                         std::uint16_t Language, const void** Buffer, std::uint32_t* Size);
// Frees the handle in every case. With Discard the file keeps its bytes; otherwise the
// resource section is rewritten, and on failure (kResFalse) the file is left unchanged.
ResBool EndResourceUpdate(TResUpdateHandle* Handle, ResBool Discard);

// Tree access for the icon-group loader. The finders give the link that holds the first
// matching child (a directory of that id or exactly that name; a leaf of that
// language), or a link that holds nil.
TResItem* RootOf(TResUpdateHandle* Handle);
TResLink* FindDirEntry(TResItem* Parent, const wchar_t* ResTypeOrName);
TResLink* FindLanguageEntry(TResItem* NameDir, std::uint16_t Language);
void FreeResourceTree(TResLink& List);
// Copies a leaf's bytes from wherever they are held (view, memory or spill file).
bool CopyLeafBytes(TResItem& Leaf, std::vector<std::uint8_t>& Bytes);

// The name of an item's temporary file in the temporary-files folder.
std::wstring TempFileName(const TResItem* Item);
std::wstring TempFileNameIn(const std::wstring& Folder, const TResItem* Item);
std::wstring TempFileNameFor(const std::wstring& Folder, std::uint32_t ProcessId, std::uintptr_t Address);
// "$" and the lowercase hexadecimal digits of Value, padded with zeros to Digits.
std::wstring IntToPaddedHex(std::uint64_t Value, int Digits);

std::uint32_t AlignUp(std::uint32_t Value, std::uint32_t Alignment);
// Sets OptionalHeader.CheckSum of the PE image at View (FileSize bytes) to the image
// checksum; does nothing when the bytes are no PE image.
void UpdatePeChecksum(std::uint8_t* View, std::uint32_t FileSize);

}  // namespace resupdate
