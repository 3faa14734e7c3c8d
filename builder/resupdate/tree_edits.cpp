// The changes to the tree: lookups, additions, replacements and deletions.
#include <initializer_list>
#include <new>

#include "builder/resupdate/child_index.h"

namespace resupdate {
namespace {

std::unique_ptr<TResItem> MakeDirectory(const TResKey& key) {
  auto dir = std::make_unique<TResItem>();
  dir->IsDir = true;
  if (key.Named)
    dir->Name = key.Name;
  else
    dir->Id = static_cast<std::int32_t>(key.Id);
  return dir;
}

// A leaf holding a copy of the bytes: in memory up to kMaxInMemoryLeafSize, else in the
// spill file. Nil when the spill file cannot be created or written (last error set).
std::unique_ptr<TResItem> MakeLeaf(TResSpill& spill, std::uint16_t language, std::uint32_t reserved,
                                   const void* buffer, std::uint32_t size) {
  auto leaf = std::make_unique<TResItem>();
  leaf->Id = language;
  leaf->Size = size;
  leaf->Reserved = reserved;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (size <= kMaxInMemoryLeafSize) {
    leaf->Data.assign(bytes, bytes + size);
    return leaf;
  }
  if (!spill.Append(*leaf, bytes, size, leaf->SpillOffset)) return nullptr;
  leaf->SpillFile = &spill;
  return leaf;
}

void InsertLanguageEntry(TResItem& nameDir, std::unique_ptr<TResItem> leaf) noexcept {
  TResLink* link = &nameDir.FirstChild;
  while (*link && static_cast<std::uint32_t>((*link)->Id) < static_cast<std::uint32_t>(leaf->Id))
    link = &(*link)->Next;
  LinkIn(*link, std::move(leaf));
  ++nameDir.NumberOfIdEntries;
}

// Removes the item held by the first link, then each ancestor that this leaves empty;
// the links run from the item up to the handle's Root, which is never removed.
void DeleteEntryChain(std::initializer_list<TResLink*> links) noexcept {
  TResLink* const* chain = links.begin();
  for (std::size_t i = 0; i + 1 < links.size(); ++i) {
    TResLink& itemLink = *chain[i];
    TResItem& parent = **chain[i + 1];
    std::uint32_t& count = itemLink->Name.empty() ? parent.NumberOfIdEntries : parent.NumberOfNamedEntries;
    if (count > 0) --count;
    UnindexChild(parent, *itemLink);
    std::unique_ptr<TResItem> dead = std::move(itemLink);
    itemLink = std::move(dead->Next);
    dead.reset();
    if (parent.FirstChild) break;
  }
}

}  // namespace

Lookup FindEntry(TResUpdateHandle& h, const TResKey& resType, const TResKey& resName,
                 std::uint16_t language) {
  Lookup found;
  found.type = FindChild(*h.Root, resType);
  if (*found.type) found.name = FindChild(**found.type, resName);
  if (found.name && *found.name) found.language = FindLanguageEntry(found.name->get(), language);
  return found;
}

void DeleteEntry(TResUpdateHandle& h, const Lookup& at, const TResKey& resName, std::uint16_t language) {
  if (Holds(at.language)) {
    DeleteEntryChain({at.language, at.name, at.type, &h.Root});
  } else if (Holds(at.name)) {
    if (language == 0) DeleteEntryChain({at.name, at.type, &h.Root});
  } else if (Holds(at.type) && language == 0 && !resName.Named && resName.Id == 0) {
    DeleteEntryChain({at.type, &h.Root});
  }
}

bool AddOrReplace(TResUpdateHandle& h, const Lookup& at, const TResKey& resType, const TResKey& resName,
                  std::uint16_t language, const void* buffer, std::uint32_t size) {
  if (Holds(at.language)) {
    // The new bytes go into a fresh leaf that takes the old one's place, so a failure
    // leaves the old bytes where they were.
    TResLink& link = *at.language;
    std::unique_ptr<TResItem> leaf = MakeLeaf(h.Spill, language, link->Reserved, buffer, size);
    if (!leaf) return false;
    leaf->Next = std::move(link->Next);
    link = std::move(leaf);
    return true;
  }
  // Everything that can fail comes first; the tree changes only once nothing can.
  std::unique_ptr<TResItem> leaf = MakeLeaf(h.Spill, language, 0, buffer, size);
  if (!leaf) return false;
  if (Holds(at.name)) {
    InsertLanguageEntry(**at.name, std::move(leaf));
    return true;
  }
  std::unique_ptr<TResItem> nameDir = MakeDirectory(resName);
  if (Holds(at.type)) {
    TResItem& type = **at.type;
    TResLink* position = DirectoryInsertPosition(type, *nameDir);
    InsertLanguageEntry(*InsertDirEntry(type, std::move(nameDir), *position), std::move(leaf));
    return true;
  }
  std::unique_ptr<TResItem> typeDir = MakeDirectory(resType);
  TResLink* position = DirectoryInsertPosition(*h.Root, *typeDir);
  InsertLanguageEntry(*nameDir, std::move(leaf));
  TResLink& nameLink = typeDir->FirstChild;
  InsertDirEntry(*typeDir, std::move(nameDir), nameLink);
  InsertDirEntry(*h.Root, std::move(typeDir), *position);
  return true;
}

TResItem::~TResItem() {
  FreeResourceTree(FirstChild);
  // Siblings are released one after the other, not by recursion along Next.
  std::unique_ptr<TResItem> next = std::move(Next);
  while (next) next = std::move(next->Next);
  if (SpillFile) SpillFile->Release(SpillOffset, Size);
}

void FreeResourceTree(TResLink& List) {
  while (List) {
    std::unique_ptr<TResItem> node = std::move(List);
    List = std::move(node->Next);
  }
}

TResLink* FindDirEntry(TResItem* Parent, const wchar_t* ResTypeOrName) {
  return FindChild(*Parent, KeyOf(ResTypeOrName));
}

TResLink* FindLanguageEntry(TResItem* NameDir, std::uint16_t Language) {
  TResLink* link = &NameDir->FirstChild;
  while (*link && ((*link)->IsDir || static_cast<std::uint32_t>((*link)->Id) != Language))
    link = &(*link)->Next;
  return link;
}

bool CopyLeafBytes(TResItem& Leaf, std::vector<std::uint8_t>& Bytes) {
  if (Leaf.MappedData != nullptr) {
    Bytes.assign(Leaf.MappedData, Leaf.MappedData + Leaf.Size);
    return true;
  }
  if (Leaf.SpillFile) {
    Bytes.resize(Leaf.Size);
    return Leaf.SpillFile->File.Seek(Leaf.SpillOffset) &&
           Leaf.SpillFile->File.ReadExact(Bytes.data(), Bytes.size());
  }
  Bytes = Leaf.Data;
  return true;
}

}  // namespace resupdate
