// The child index: thousands of sibling directories found and placed without walking
// the sibling list.
#include "builder/resupdate/child_index.h"

#include <iterator>

namespace resupdate {
namespace {

// The link that holds the named child at `at` (in an index whose names are in order), or
// the link behind the last named child for end().
TResLink& NamedLinkAt(TResItem& dir, TResChildIndex& index, TResChildIndex::NamedChildren::iterator at) {
  return at != index.named.begin() ? std::prev(at)->second->Next : dir.FirstChild;
}

// The link that holds the numeric child at `at`, or the final link for end().
TResLink& LinkAt(TResItem& dir, TResChildIndex& index, std::map<std::uint32_t, TResItem*>::iterator at) {
  if (at != index.numeric.begin()) return std::prev(at)->second->Next;
  return index.lastNamed ? index.lastNamed->Next : dir.FirstChild;
}

// Takes a named child that is about to be unlinked out of its parent's index.
void UnindexNamed(TResItem& parent, const TResItem& item) {
  TResChildIndex* index = parent.ChildIndex.get();
  if (!index->namesInOrder) {
    // Without the names in order the child before it is not known: index again on demand.
    parent.ChildIndex.reset();
    return;
  }
  auto [at, end] = index->named.equal_range(item.Name);
  while (at != end && at->second != &item) ++at;
  if (&item == index->lastNamed)
    index->lastNamed = at == index->named.begin() ? nullptr : std::prev(at)->second;
  index->named.erase(at);
}

}  // namespace

TResChildIndex* IndexOf(TResItem& dir) {
  if (dir.ChildIndex || dir.ChildIndexUnusable) return dir.ChildIndex.get();
  auto index = std::make_unique<TResChildIndex>();
  for (TResItem* child = dir.FirstChild.get(); child; child = child->Next.get()) {
    const auto id = static_cast<std::uint32_t>(child->Id);
    const bool fits =
        child->IsDir && (child->Name.empty() ? index->numeric.empty() || id > index->numeric.rbegin()->first
                                             : index->numeric.empty());
    if (!fits) {
      // A list read from a file in another order is searched by walking it.
      dir.ChildIndexUnusable = true;
      return nullptr;
    }
    if (child->Name.empty()) {
      index->numeric.emplace_hint(index->numeric.end(), id, child);
      continue;
    }
    if (index->lastNamed && NameSortsBefore(child->Name, index->lastNamed->Name)) index->namesInOrder = false;
    if (index->namesInOrder) index->named.emplace_hint(index->named.end(), child->Name, child);
    index->lastNamed = child;
  }
  if (!index->namesInOrder) index->named.clear();
  dir.ChildIndex = std::move(index);
  return dir.ChildIndex.get();
}

// The link before which a new directory child goes: named children first in name order
// (before those equal to it), then numeric ones by id.
TResLink* DirectoryInsertPosition(TResItem& parent, const TResItem& dir) {
  TResChildIndex* index = IndexOf(parent);
  TResLink* link = &parent.FirstChild;
  if (dir.Name.empty()) {
    const auto id = static_cast<std::uint32_t>(dir.Id);
    if (index) return &LinkAt(parent, *index, index->numeric.lower_bound(id));
    while (*link && (!(*link)->Name.empty() || static_cast<std::uint32_t>((*link)->Id) < id))
      link = &(*link)->Next;
  } else {
    if (index && index->namesInOrder) return &NamedLinkAt(parent, *index, index->named.lower_bound(dir.Name));
    while (*link && !(*link)->Name.empty() && NameSortsBefore((*link)->Name, dir.Name)) link = &(*link)->Next;
  }
  return link;
}

void LinkIn(TResLink& at, std::unique_ptr<TResItem> item) noexcept {
  item->Next = std::move(at);
  at = std::move(item);
}

// Links in a directory child at the position DirectoryInsertPosition gave.
TResItem* InsertDirEntry(TResItem& parent, std::unique_ptr<TResItem> dir, TResLink& at) {
  TResItem* raw = dir.get();
  TResChildIndex* index = parent.ChildIndex.get();
  if (index && raw->Name.empty())
    index->numeric.emplace(static_cast<std::uint32_t>(raw->Id), raw);
  else if (index && index->namesInOrder)
    index->named.emplace_hint(index->named.lower_bound(raw->Name), raw->Name, raw);
  if (raw->Name.empty())
    ++parent.NumberOfIdEntries;
  else
    ++parent.NumberOfNamedEntries;
  LinkIn(at, std::move(dir));
  if (index && !raw->Name.empty() && (!raw->Next || raw->Next->Name.empty())) index->lastNamed = raw;
  return raw;
}

void UnindexChild(TResItem& parent, const TResItem& item) {
  if (!parent.ChildIndex) return;
  if (item.Name.empty())
    parent.ChildIndex->numeric.erase(static_cast<std::uint32_t>(item.Id));
  else
    UnindexNamed(parent, item);
}

// The link that holds the first directory child of that id or exactly that name, or the
// final link, which holds nil.
TResLink* FindChild(TResItem& parent, const TResKey& key) {
  TResLink* link = &parent.FirstChild;
  TResChildIndex* index = IndexOf(parent);
  if (!key.Named) {
    if (index) return &LinkAt(parent, *index, index->numeric.find(key.Id));
    while (*link &&
           !((*link)->IsDir && (*link)->Name.empty() && static_cast<std::uint32_t>((*link)->Id) == key.Id))
      link = &(*link)->Next;
    return link;
  }
  const std::wstring_view name(key.Name);
  if (index && index->namesInOrder) {
    // Exactly this name among those a file may hold twice.
    auto [at, end] = index->named.equal_range(name);
    while (at != end && at->second->Name != name) ++at;
    return at != end ? &NamedLinkAt(parent, *index, at) : &LinkAt(parent, *index, index->numeric.end());
  }
  while (*link && !((*link)->IsDir && !(*link)->Name.empty() && (*link)->Name == name)) {
    // In an indexed list the names end where the numeric children begin.
    if (index && (*link)->Name.empty()) return &LinkAt(parent, *index, index->numeric.end());
    link = &(*link)->Next;
  }
  return link;
}

}  // namespace resupdate
