#pragma once
// A lookup aid over a directory's child directories (child_index.cpp).
#include <cstdint>
#include <map>
#include <string_view>

#include "builder/resupdate/res_handle.h"

namespace resupdate {

// The child directories of a directory whose children have the tree's own shape (named
// directories first, then numeric ones by ascending id, no leaves), so that thousands of
// siblings are found without walking them: numeric ones by id, named ones in the names'
// order. A child's link is its predecessor's Next field, and the predecessor is the entry
// before it here.
struct TResChildIndex {
  struct NameOrder {
    bool operator()(std::wstring_view a, std::wstring_view b) const { return NameSortsBefore(a, b); }
  };
  // In list order: names equal but for case stand in the order the list has them. The
  // keys view the children's own names, which never change.
  using NamedChildren = std::multimap<std::wstring_view, TResItem*, NameOrder>;
  NamedChildren named;
  // A list read from a file with its names in another order keeps them unindexed; they
  // are walked, and `lastNamed` tells where the numeric ones begin.
  bool namesInOrder = true;
  TResItem* lastNamed = nullptr;
  std::map<std::uint32_t, TResItem*> numeric;
};

}  // namespace resupdate
