// Icon groups from .ico files: image ids, replacement of a group, and bad input.
#include <gtest/gtest.h>

#include "builder/resupdate/icon_group.h"
#include "builder/resupdate/res_update.h"
#include "common/file_system.h"
#include "tests/resupdate/test_support.h"

namespace resupdate_test {
namespace {

using namespace resupdate;

// The i-th image of an .ico. Entries are 16 bytes each from offset 6, with the size at +8 and the
// offset at +12. For example, i = 1 reads the size at 30 and the offset at 34.
Bytes Image(const Bytes& ico, std::size_t i) {
  const std::size_t e = 6 + 16 * i;
  return Bytes(ico.begin() + Get32(ico, e + 12), ico.begin() + Get32(ico, e + 12) + Get32(ico, e + 8));
}

// The group directory for the first ids.size() images. It keeps the .ico's 6-byte header,
// including its count, then the first 12 bytes of each entry and the id in little-endian order, 14
// bytes per image.
Bytes GroupOf(const Bytes& ico, const std::vector<std::uint16_t>& ids) {
  Bytes group(ico.begin(), ico.begin() + 6);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    group.insert(group.end(), ico.begin() + 6 + 16 * i, ico.begin() + 6 + 16 * i + 12);
    group.push_back(static_cast<std::uint8_t>(ids[i]));
    group.push_back(static_cast<std::uint8_t>(ids[i] >> 8));
  }
  return group;
}

// What a module holds after storing `ico` under `group` with these image ids.
ResourceList Expected(const Bytes& ico, const std::vector<std::uint16_t>& ids, const std::string& group) {
  ResourceList list;
  for (std::size_t i = 0; i < ids.size(); ++i)
    list.push_back({Key(3, std::to_string(ids[i]), 1049), Image(ico, i)});
  list.push_back({"14/" + group + "/1049", GroupOf(ico, ids)});
  return list;
}

class IconTest : public UpdaterTest {
 protected:
  // A module holding the images of `ico` under `ids` and group 300 listing them, read
  // from a file.
  fs::path ModuleWithGroup(const Bytes& ico, const std::vector<std::uint16_t>& ids,
                           const Bytes* directory = nullptr) {
    const fs::path path = Put("icons.dll", TemplateModule());
    Rewrite(path, [&](TResUpdateHandle* h) {
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const Bytes image = Image(ico, i);
        UpdateResourceEntry(h, Id(3), Id(ids[i]), 1049, image.data(),
                            static_cast<std::uint32_t>(image.size()));
      }
      const Bytes group = directory ? *directory : GroupOf(ico, ids);
      UpdateResourceEntry(h, Id(14), Id(300), 1049, group.data(), static_cast<std::uint32_t>(group.size()));
    });
    return path;
  }

  // Each call writes its own .ico file, i1.ico, i2.ico and so on, so no load reads a file that a
  // later call rewrote.
  std::int32_t Load(TResUpdateHandle* h, const wchar_t* name, const Bytes& ico) {
    const fs::path file = Put("i" + std::to_string(++icoCount_) + ".ico", ico);
    return LoadIconGroupFromFile(h, name, 1049, W(file).c_str());
  }

 private:
  int icoCount_ = 0;
};

TEST_F(IconTest, NewGroupsNumberTheirImagesFrom50) {
  const fs::path path = Put("t.dll", TemplateModule());
  const Bytes three = MakeIco({40, 300, 33000}, 1), two = MakeIco({20, 21}, 2);
  Rewrite(path, [&](TResUpdateHandle* h) {
    EXPECT_EQ(Load(h, Id(300), three), 0);
    EXPECT_EQ(Load(h, L"SECOND", two), 0);
  });
  ResourceList expected = Expected(three, {50, 51, 52}, "300");
  const ResourceList second = Expected(two, {53, 54}, "SECOND");
  // The second group's images 53 and 54 follow images 50 to 52, and group "SECOND" is placed
  // before group 300. Among groups, the named one comes before the id.
  expected.insert(expected.begin() + 3, second.begin(), second.end() - 1);
  expected.insert(expected.end() - 1, second.back());
  EXPECT_EQ(ListResources(ReadBytes(path)), expected);
}

TEST_F(IconTest, AnEmptyIconFileStoresAGroupWithoutImages) {
  const fs::path path = Put("t.dll", TemplateModule());
  const Bytes none = MakeIco({});
  Rewrite(path, [&](TResUpdateHandle* h) { EXPECT_EQ(Load(h, Id(300), none), 0); });
  // A group with no images is only the .ico's 6-byte header.
  EXPECT_EQ(ListResources(ReadBytes(path)),
            (ResourceList{{"14/300/1049", Bytes(none.begin(), none.begin() + 6)}}));
}

TEST_F(IconTest, AReplacedGroupGivesItsIdsToTheNewImages) {
  struct Case {
    std::size_t images;
    std::vector<std::uint16_t> ids;
  } cases[] = {{3, {7, 9, 8}}, {1, {7}}, {2, {7, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.images);
    const fs::path path = ModuleWithGroup(MakeIco({10, 11}, 5), {7, 9});
    const Bytes ico = MakeIco(std::vector<std::size_t>(c.images, 64), 6);
    Rewrite(path, [&](TResUpdateHandle* h) { EXPECT_EQ(Load(h, Id(300), ico), 0); });
    ResourceList expected = Expected(ico, c.ids, "300");
    // Sorts only the images by id. substr(2) drops "3/", and stoi stops at the next '/'.
    std::sort(expected.begin(), expected.end() - 1, [](const auto& a, const auto& b) {
      return std::stoi(a.first.substr(2)) < std::stoi(b.first.substr(2));
    });
    EXPECT_EQ(ListResources(ReadBytes(path)), expected);
  }
}

TEST_F(IconTest, AGroupNamedTwiceInOneUpdateIsReplacedCleanly) {
  const Bytes three = MakeIco({40, 41, 42}, 1), two = MakeIco({50, 51}, 2);
  struct Case {
    Bytes first, second;
    std::vector<std::uint16_t> ids;
  } cases[] = {{three, two, {50, 51}}, {three, three, {50, 51, 52}}, {two, three, {50, 51, 52}}};
  for (const Case& c : cases) {
    const fs::path path = Put("t.dll", TemplateModule());
    Rewrite(path, [&](TResUpdateHandle* h) {
      EXPECT_EQ(Load(h, Id(300), c.first), 0);
      EXPECT_EQ(Load(h, Id(300), c.second), 0);
    });
    EXPECT_EQ(ListResources(ReadBytes(path)), Expected(c.second, c.ids, "300"));
  }
}

TEST_F(IconTest, AGroupWhoseCountDoesNotFitItsSizeIsReadAsFarAsItGoes) {
  const Bytes old = MakeIco({10, 11}, 5), one = MakeIco({30}, 6);
  // A directory that claims far more entries than it holds, read from the file ...
  Bytes directory = GroupOf(old, {7, 9});
  // Offset 4 is the count in the header; 5000 is far more entries than the two that follow it.
  Put16(directory, 4, 5000);
  const fs::path path = ModuleWithGroup(old, {7, 9}, &directory);
  Rewrite(path, [&](TResUpdateHandle* h) { EXPECT_EQ(Load(h, Id(300), one), 0); });
  // The reader stops at the end of the data, so 7 and 9 are known as the old images and the single
  // new image takes 7.
  EXPECT_EQ(ListResources(ReadBytes(path)), Expected(one, {7}, "300"));

  // ... and stored earlier in the same update.
  const fs::path fresh = Put("t.dll", TemplateModule());
  Bytes stored = GroupOf(old, {20, 21});
  Put16(stored, 4, 5000);
  Rewrite(fresh, [&](TResUpdateHandle* h) {
    for (const std::uint32_t id : {20, 21}) UpdateResourceEntry(h, Id(3), Id(id), 1049, old.data(), 8);
    UpdateResourceEntry(h, Id(14), Id(301), 1049, stored.data(), static_cast<std::uint32_t>(stored.size()));
    EXPECT_EQ(Load(h, Id(301), one), 0);
  });
  EXPECT_EQ(ListResources(ReadBytes(fresh)), Expected(one, {20}, "301"));
}

TEST_F(IconTest, IdsOutOfOrderInTheFileDoNotLeadToATakenId) {
  const Bytes old = MakeIco({10, 11}, 5);
  const fs::path path = ModuleWithGroup(old, {50, 51});
  // Swap the two entries of the RT_ICON table so the file lists 51 before 50.
  Bytes module = ReadBytes(path);
  // The template's resource section is read at file offset 0x200. The root's first two entries are
  // searched for type 3.
  const std::size_t section = 0x200;
  const std::size_t rootEntries = section + 16;
  std::size_t iconTable = 0;
  for (std::size_t e = rootEntries; e < rootEntries + 8 * 2; e += 8)
    if (Get32(module, e) == 3) iconTable = section + (Get32(module, e + 4) & 0x7FFFFFFF);
  ASSERT_NE(iconTable, 0u);
  // Exchanges the two 8-byte entries at +16 and +24 of the RT_ICON table.
  std::swap_ranges(module.begin() + iconTable + 16, module.begin() + iconTable + 24,
                   module.begin() + iconTable + 24);
  WriteBytes(path, module);
  ASSERT_EQ(ResourceKeys(module)[0], "3/51/1049");

  const Bytes one = MakeIco({30}, 6);
  Rewrite(path, [&](TResUpdateHandle* h) { EXPECT_EQ(Load(h, L"NEW", one), 0); });
  const ResourceList listed = ListResources(ReadBytes(path));
  // Although 51 is listed first, the new image gets 52, not 50. The existing entries keep their
  // swapped order, and 52 follows them.
  EXPECT_EQ(ResourceKeys(ReadBytes(path)),
            (std::vector<std::string>{"3/51/1049", "3/50/1049", "3/52/1049", "14/NEW/1049", "14/300/1049"}));
  EXPECT_EQ(listed[0].second, Image(old, 1));
  EXPECT_EQ(listed[1].second, Image(old, 0));
  EXPECT_EQ(listed[3].second, GroupOf(one, {52}));
}

TEST_F(IconTest, NewIdsFollowWhatOtherCallsChangedBetweenGroups) {
  // The loader keeps the ids in use from one group to the next; images that other
  // calls stored or removed meanwhile must count all the same.
  const Bytes one = MakeIco({30}, 6), image = MakeIco({8}, 7);
  struct Case {
    const char* what;
    std::function<void(TResUpdateHandle*)> meanwhile;
    std::uint16_t next;
  } cases[] = {
      {"nothing", [](TResUpdateHandle*) {}, 52},
      {"an image stored at the next id",
       [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(3), Id(52), 1049, image.data(), 8); }, 53},
      {"an image stored in another language",
       [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(3), Id(52), 1033, image.data(), 8); }, 53},
      {"the first image removed",
       [](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(3), Id(50), 1049, nullptr, 0); }, 50},
      {"every image removed",
       [](TResUpdateHandle* h) {
         // With both images gone, 50 is free again for group C.
         for (const std::uint32_t id : {50, 51}) UpdateResourceEntry(h, Id(3), Id(id), 1049, nullptr, 0);
       },
       50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = Put("t.dll", TemplateModule());
    Rewrite(path, [&](TResUpdateHandle* h) {
      EXPECT_EQ(Load(h, L"A", one), 0);
      EXPECT_EQ(Load(h, L"B", one), 0);
      c.meanwhile(h);
      EXPECT_EQ(Load(h, L"C", one), 0);
    });
    const ResourceList list = ListResources(ReadBytes(path));
    const auto group =
        std::find_if(list.begin(), list.end(), [](const auto& entry) { return entry.first == "14/C/1049"; });
    ASSERT_NE(group, list.end());
    EXPECT_EQ(group->second, GroupOf(one, {c.next}));
  }
}

TEST_F(IconTest, ABadIconFileIsAnErrorAndChangesNothing) {
  Bytes overflow = MakeIco({16});
  // 0xFFFFFFF0 + 0x20 overflows 32 bits and comes back as 0x10.
  Put32(overflow, 6 + 12, 0xFFFFFFF0);  // offset + size wraps around 32 bits
  Put32(overflow, 6 + 8, 0x20);
  Bytes beyond = MakeIco({16});
  // The one image holds 16 bytes and ends the file, so a size of 17 reads one byte past the end.
  Put32(beyond, 6 + 8, 17);
  Bytes entries = MakeIco({16});
  // The header claims three entries, but the file holds one.
  Put16(entries, 4, 3);
  const Bytes empty, shortHeader = {0, 0, 1, 0};
  struct Case {
    const char* what;
    const Bytes* bytes;  // nil: no such file
    std::int32_t error;
  } cases[] = {
      {"missing file", nullptr, 2},           {"empty file", &empty, 13},
      {"short header", &shortHeader, 13},     {"entries beyond the file", &entries, 13},
      {"image beyond the file", &beyond, 13}, {"image range that wraps", &overflow, 13},
  };
  const Bytes old = MakeIco({10, 11}, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = ModuleWithGroup(old, {7, 9});
    const ResourceList before = ListResources(ReadBytes(path));
    Rewrite(path, [&](TResUpdateHandle* h) {
      if (c.bytes)
        EXPECT_EQ(Load(h, Id(300), *c.bytes), c.error);
      else
        EXPECT_EQ(LoadIconGroupFromFile(h, Id(300), 1049, W(Folder() / "none.ico").c_str()), c.error);
    });
    // After a failed load, End still writes the module, and group 300 with images 7 and 9 must
    // remain as they were.
    EXPECT_EQ(ListResources(ReadBytes(path)), before);
  }
}

}  // namespace
}  // namespace resupdate_test
