// The file commands driven through the window as a user drives them: tool buttons
// pressed with the mouse and files dropped onto the window, through the message loop;
// then what the preview draws and what is on the disk. The file dialogs and the message
// boxes are replaced by scripted answers; the skin's picture modules are real.
#include <gtest/gtest.h>
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/text_codec.h"
#include "editor/main_form.h"
#include "tests/support/deep_folders.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_test_support.h"
#include "ui/application.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testsupport::Control;

std::wstring Skin(const wchar_t* name) { return std::wstring(TEST_SKINS_DIR) + L"/" + name + L"/graph.dll"; }

// A layout whose only drawn object is the avatar, 32 x 32 at 10,2 of an entry 36 high,
// in both views.
void WriteAvatarLayout(const fs::path& file) {
  layout::TDisplayObjects objects;
  for (layout::TDisplayObjectsInternal* view :
       {objects.FCompactViewProps.get(), objects.FFullViewProps.get()}) {
    view->Height = 36;
    for (std::int32_t i = 0; i < view->Count(); ++i) view->GetItem(i).Visible = false;
    layout::TDisplayObject& avatar = view->GetItem(0);  // kind order in a new view
    avatar.Visible = true;
    avatar.Coords = {};
    avatar.Coords.Left = 10;
    avatar.Coords.Top = 2;
    avatar.Coords.Width = 32;
    avatar.Coords.Height = 32;
  }
  objects.SaveToFile(file.wstring());
}

// A skin folder: a copy of a test module (none for a folder without one), a colour file
// unless `colors` is false, and the avatar layout.
fs::path MakeSkinFolder(const fs::path& base, const std::string& name, const wchar_t* module,
                        bool colors = true) {
  const fs::path folder = base / name;
  fs::create_directories(folder);
  if (module) fs::copy_file(Skin(module), folder / "graph.dll");
  if (colors) std::ofstream(folder / "tincala.ini") << "[VelmoraColors]\r\n13=C0C0C0\r\n14=C0C0C0\r\n";
  WriteAvatarLayout(folder / "layout.cfg");
  return folder;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  return files;
}

// A drop handle as the shell makes it, for one file.
HDROP MakeDrop(const std::wstring& name) {
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  std::copy(name.begin(), name.end(), text);
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

class FileCommandsWindow : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    base_ = fs::path(temp) / ("nimbrel_file_commands_" + std::to_string(GetCurrentProcessId()) + "_" +
                              testing::UnitTest::GetInstance()->current_test_info()->name());
    testsupport::RemoveTree(base_.wstring());
    fs::create_directories(base_);
    form_ = std::make_unique<TNimbrelEditorForm>(96);
    ASSERT_NE(form_->Handle(), nullptr);
    form_->Show();
    form_->Document().AskUser = [](const std::wstring& text, UINT) {
      ADD_FAILURE() << "unexpected question: " << common::WideToUtf8(text);
      return IDCANCEL;
    };
    form_->Document().TellUser = [this](const std::wstring& text) { told_.push_back(text); };
    form_->Document().ChooseFileName = [this](bool) {
      std::optional<std::wstring> name;
      if (!chosen_.empty()) {
        name = chosen_.front();
        chosen_.pop_front();
      }
      return name;
    };
    previousOnException_ = ui::Application.OnException;
    ui::Application.OnException = [this](const std::wstring& text) { errors_.push_back(text); };
  }
  void TearDown() override {
    ui::Application.OnException = previousOnException_;
    EXPECT_TRUE(chosen_.empty()) << "names never asked for";
    form_.reset();
    testsupport::RemoveTree(base_.wstring());
  }

  // A press and release of the left button on a tool button, through the message loop.
  void Press(ui::TToolButton& button) {
    const ui::TBounds b = button.BoundsRect();
    ASSERT_GT(b.Width, 0);
    HWND bar = button.ToolBar()->Handle();
    const LPARAM at = MAKELPARAM(b.Left + b.Width / 2, b.Top + b.Height / 2);
    PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(bar, WM_LBUTTONUP, 0, at);
    Settle();
  }
  // Text typed into an edit over what it holds, one character message a key.
  void Type(ui::TControl& edit, const std::wstring& text) {
    SendMessageW(edit.Handle(), EM_SETSEL, 0, -1);
    for (const wchar_t c : text) PostMessageW(edit.Handle(), WM_CHAR, c, 1);
    Settle();
  }
  void Drop(const fs::path& file) {
    PostMessageW(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(file.wstring())), 0);
    Settle();
  }
  // Until the window has handled what was posted to it and painted.
  void Settle() {
    PostMessageW(form_->Handle(), WM_NULL, 0, 0);
    testsupport::PumpUntil([] { return GetQueueStatus(QS_ALLINPUT) == 0; }, 2000);
  }
  // The preview as the next paint draws it, at a point inside the avatar; none while the
  // preview draws nothing.
  std::optional<std::uint32_t> AvatarPixel() {
    const ui::TBitmap32* bitmap = form_->RenderPreview();
    if (!bitmap) return std::nullopt;
    return bitmap->Pixel(30, 225);
  }

  fs::path base_;
  std::unique_ptr<TNimbrelEditorForm> form_;
  std::deque<std::wstring> chosen_;
  std::vector<std::wstring> told_;
  std::vector<std::wstring> errors_;
  std::function<void(const std::wstring&)> previousOnException_;
};

// Whatever stops an open, a drop, a Save As or a New on the way leaves the open layout
// drawn as it was, with its own pictures; only a layout that opens brings its folder's.
TEST_F(FileCommandsWindow, ACommandThatStopsLeavesThePreviewAsItWas) {
  const fs::path open = MakeSkinFolder(base_, "open", L"full");
  const fs::path noModule = MakeSkinFolder(base_, "no_module", nullptr);
  const fs::path unsigned_ = MakeSkinFolder(base_, "unsigned", L"sig_none");
  // Another signed skin, without the avatar's picture or the fallback.
  const fs::path other = MakeSkinFolder(base_, "other", L"no_fallback");
  const fs::path otherNoColors = MakeSkinFolder(base_, "other_no_colors", L"no_fallback", false);
  std::ofstream(other / "broken.cfg") << "[]";  // no object at the top: the read fails

  chosen_ = {(open / "layout.cfg").wstring()};
  Press(*Control<ui::TToolButton>(*form_, L"tbOpen"));
  ASSERT_EQ(form_->Document().FileName(), (open / "layout.cfg").wstring());
  const std::optional<std::uint32_t> drawn = AvatarPixel();
  ASSERT_TRUE(drawn);

  const std::wstring noGraph = L"Sorry, Can't find graph.dll";
  const struct {
    const char* what;
    std::function<void()> command;
    std::wstring told;
    bool error;  // shown by the application's handler
  } cases[] = {
      {"open from a folder without graph.dll",
       [&] {
         chosen_ = {(noModule / "layout.cfg").wstring()};
         Press(*Control<ui::TToolButton>(*form_, L"tbOpen"));
       },
       noGraph, false},
      {"open from a folder with an unsigned graph.dll",
       [&] {
         chosen_ = {(unsigned_ / "layout.cfg").wstring()};
         Press(*Control<ui::TToolButton>(*form_, L"tbOpen"));
       },
       noGraph, false},
      {"drop from a folder without graph.dll", [&] { Drop(noModule / "layout.cfg"); }, noGraph, false},
      {"open of a file that fails to read",
       [&] {
         chosen_ = {(other / "broken.cfg").wstring()};
         Press(*Control<ui::TToolButton>(*form_, L"tbOpen"));
       },
       L"", true},
      {"drop of a file that fails to read", [&] { Drop(other / "broken.cfg"); }, L"", true},
      {"save as into a folder without graph.dll",
       [&] {
         chosen_ = {(noModule / "saved.cfg").wstring()};
         Press(*Control<ui::TToolButton>(*form_, L"tbSaveAs"));
       },
       noGraph, false},
      {"new where tincala.ini is missing",
       [&] {
         chosen_ = {(otherNoColors / "new.cfg").wstring()};
         Press(*Control<ui::TToolButton>(*form_, L"tbNew"));
       },
       L"Sorry, Can't find tincala.ini", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    told_.clear();
    errors_.clear();
    c.command();
    if (c.told.empty()) {
      EXPECT_TRUE(told_.empty());
    } else {
      EXPECT_EQ(told_, std::vector<std::wstring>{c.told});
    }
    EXPECT_EQ(errors_.size(), c.error ? 1u : 0u);
    EXPECT_EQ(form_->Document().FileName(), (open / "layout.cfg").wstring());
    EXPECT_EQ(AvatarPixel(), drawn);
  }
  EXPECT_TRUE(fs::exists(noModule / "saved.cfg"));  // Save As wrote it all the same

  // A layout that opens draws with its own folder's pictures: the avatar has none there.
  chosen_ = {(other / "layout.cfg").wstring()};
  Press(*Control<ui::TToolButton>(*form_, L"tbOpen"));
  EXPECT_EQ(form_->Document().FileName(), (other / "layout.cfg").wstring());
  const std::optional<std::uint32_t> otherDrawn = AvatarPixel();
  ASSERT_TRUE(otherDrawn);
  EXPECT_NE(otherDrawn, drawn);
}

// A layout opened by a relative name, as the command line gives one, is known by its
// full path: the colours and pictures are its own folder's, and after the open dialog
// has moved the current folder (as the system's does while the user browses) Yes to the
// question saves the changes into that same file, and into no file of the folder
// browsed to. Names that New and Save As are given are made full as they are chosen.
TEST_F(FileCommandsWindow, ALayoutOpenedByARelativeNameStaysThatFileWhenTheCurrentFolderMoves) {
  const fs::path a = MakeSkinFolder(base_ / "A", "_skin", L"full");
  std::ofstream(a / "tincala.ini") << "[VelmoraColors]\r\n1=123456\r\n";
  fs::rename(a / "layout.cfg", a / "a.cfg");
  const fs::path b = MakeSkinFolder(base_ / "B", "_skin", L"no_fallback");
  fs::rename(b / "layout.cfg", b / "b.cfg");
  const fs::path started = fs::current_path();
  fs::current_path(a);

  form_->Document().Open(L"a.cfg");
  EXPECT_EQ(form_->Document().FileName(), (a / "a.cfg").wstring());
  std::wstring caption(1024, L'\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextW(form_->Handle(), caption.data(), 1024)));
  EXPECT_EQ(caption, ui::Application.EffectiveTitle() + L" - " + (a / "a.cfg").wstring());
  EXPECT_EQ(form_->Renderer().SkinColors().Color(1), HexRGBToColor("123456"));
  const std::string before = Bytes(a / "a.cfg");

  Type(*Control<ui::TLabeledEdit>(*form_, L"leContactHeight"), L"44");
  ASSERT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  const auto fromChosen = form_->Document().ChooseFileName;
  form_->Document().ChooseFileName = [&b](bool) {
    fs::current_path(b);
    return std::optional<std::wstring>((b / "b.cfg").wstring());
  };
  std::vector<std::wstring> asked;
  form_->Document().AskUser = [&asked](const std::wstring& text, UINT) {
    asked.push_back(text);
    return IDYES;
  };
  Press(*Control<ui::TToolButton>(*form_, L"tbOpen"));
  EXPECT_EQ(form_->Document().FileName(), (b / "b.cfg").wstring());

  // Names chosen relative to the current folder of the moment, for New and Save As.
  form_->Document().ChooseFileName = fromChosen;
  chosen_ = {L"new.cfg"};
  Press(*Control<ui::TToolButton>(*form_, L"tbNew"));
  EXPECT_EQ(form_->Document().FileName(), (b / "new.cfg").wstring());
  chosen_ = {L"saved"};
  Press(*Control<ui::TToolButton>(*form_, L"tbSaveAs"));
  EXPECT_EQ(form_->Document().FileName(), (b / "saved.cfg").wstring());
  fs::current_path(started);
  EXPECT_TRUE(fs::exists(b / "saved.cfg"));

  EXPECT_EQ(asked, std::vector<std::wstring>{L"Save changes in \r\n\"" + (a / "a.cfg").wstring() + L"\" ?"});
  EXPECT_FALSE(fs::exists(b / "a.cfg"));
  EXPECT_TRUE(Bytes(a / "a.cfg") != before) << "the change was not saved into a.cfg";
  layout::TDisplayObjects saved;
  saved.LoadFromFile((a / "a.cfg").wstring());
  EXPECT_EQ(saved.FFullViewProps->Height, 44);
  EXPECT_TRUE(errors_.empty());
}

// A layout file with the read-only attribute is not replaced, by Save or by Save As onto
// it: the save fails with the message of a file that cannot be written, the file keeps
// its bytes and its attribute, no other file is left beside it, and the changes stay
// unsaved. (Wine running as root would write the file itself.)
TEST_F(FileCommandsWindow, AReadOnlyLayoutIsNotReplaced) {
  const fs::path folder = MakeSkinFolder(base_, "skin", L"full");
  const fs::path layout = folder / "layout.cfg", other = folder / "other.cfg";
  fs::copy_file(layout, other);
  for (const fs::path& file : {layout, other})
    ASSERT_TRUE(SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string before = Bytes(layout);
  const std::vector<fs::path> files = FilesIn(folder);
  chosen_ = {layout.wstring()};
  Press(*Control<ui::TToolButton>(*form_, L"tbOpen"));
  ASSERT_EQ(form_->Document().FileName(), layout.wstring());
  Type(*Control<ui::TLabeledEdit>(*form_, L"leContactHeight"), L"44");
  ASSERT_EQ(form_->Document().Objects()->CurrentView->Height, 44);
  ASSERT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());

  const struct {
    const char* what;
    ui::TToolButton* button;
    fs::path file;
  } cases[] = {{"save", Control<ui::TToolButton>(*form_, L"tbSave"), layout},
               {"save as onto another read-only file", Control<ui::TToolButton>(*form_, L"tbSaveAs"), other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors_.clear();
    if (c.button == Control<ui::TToolButton>(*form_, L"tbSaveAs")) chosen_ = {c.file.wstring()};
    Press(*c.button);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].rfind(L"Cannot create file \"", 0), 0u) << common::WideToUtf8(errors_[0]);
    EXPECT_NE(errors_[0].find(c.file.filename().wstring()), std::wstring::npos);
    EXPECT_NE(errors_[0].find(common::SystemErrorText(common::kErrorAccessDenied)), std::wstring::npos);
    EXPECT_EQ(Bytes(c.file), before);
    EXPECT_TRUE(GetFileAttributesW(c.file.wstring().c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(FilesIn(folder), files);
    EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
    EXPECT_EQ(form_->Document().FileName(), layout.wstring());
  }

  // Writable again, the same Save writes what was typed.
  ASSERT_TRUE(SetFileAttributesW(layout.wstring().c_str(), FILE_ATTRIBUTE_NORMAL));
  errors_.clear();
  Press(*Control<ui::TToolButton>(*form_, L"tbSave"));
  EXPECT_TRUE(errors_.empty());
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  layout::TDisplayObjects saved;
  saved.LoadFromFile(layout.wstring());
  EXPECT_EQ(saved.FFullViewProps->Height, 44);
  SetFileAttributesW(other.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
}

}  // namespace
}  // namespace editor
