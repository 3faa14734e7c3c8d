// The editor window at work on a layout: the object list and its view switch, the panel
// filled from the selected object and written back, the list's flag cells, hints and
// keys, the editing buttons, and the file commands with every answer to their questions.
// Dialogs and message boxes are replaced by scripted answers.
#include <gtest/gtest.h>
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "editor/file_names.h"
#include "editor/main_form.h"
#include "editor/object_rows.h"
#include "layout/display_objects.h"
#include "tests/support/form_controls.h"
#include "ui/application.h"
#include "ui/resources.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testsupport::Control;

// Messages the application's exception handler reports, so a test can expect that none were
// raised; each fixture's SetUp clears it.
std::vector<std::wstring> g_errors;

class Environment : public testing::Environment {
 public:
  // Runs once before any test: the application is initialised and its OnException is pointed at
  // g_errors.
  void SetUp() override {
    ui::Application.Initialize();
    ui::Application.OnException = [](const std::wstring& message) { g_errors.push_back(message); };
  }
};
// Registered during static initialisation, so it is in place before the tests run; gtest takes
// ownership of the environment.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new Environment);

// Hook for reading a form from resources: only the editor form's name is handled, by reading the
// RCDATA resource "EN" of the given module into the form; any other name returns false and is left
// unhandled.
bool ReadEnglish(const std::string& resourceName, HMODULE module, ui::TForm& form) {
  if (resourceName != "TNimbrelEditorForm") return false;
  ui::ReadComponentFromText(*ui::FindResourceBytes(module, L"EN", RT_RCDATA), form);
  return true;
}

// A folder of its own for each test, removed at the end.
class TTempFolder {
 public:
  // The name joins the temp folder, the process id and a counter, so test processes running side
  // by side and two folders alive at once in one process each get their own; the trailing
  // backslash lets File append a plain name.
  TTempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // Shared by every instance in the process, so the fixture's folder and a test's own second
    // folder differ.
    static int counter = 0;
    path_ = std::wstring(base) + L"editing_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(++counter) + L"\\";
    fs::create_directories(fs::path(path_));
  }
  ~TTempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(fs::path(path_), ignored);
  }
  const std::wstring& Path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + name; }
  void Write(const std::wstring& name, const std::string& bytes) const {
    // Binary mode writes the bytes unchanged, with no line-end translation.
    std::ofstream(fs::path(File(name)), std::ios::binary) << bytes;
  }

 private:
  std::wstring path_;
};

// The whole file as raw bytes, for byte-for-byte comparison; a file that cannot be opened gives an
// empty string.
std::string Bytes(const std::wstring& file) {
  std::ifstream in{fs::path(file), std::ios::binary};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The layout a test opens: the built-in defaults, saved.
void WriteDefaultLayout(const std::wstring& file, bool showDelimiter = true) {
  layout::TDisplayObjects objects;
  objects.FCompactViewProps->LoadDefaults();
  objects.FFullViewProps->LoadDefaults();
  // ShowDelimiter is set after the defaults load, so a test can tell this file from another by
  // that flag alone.
  objects.ShowDelimiter = showDelimiter;
  objects.SaveToFile(file);
}

class EditorWindow : public testing::Test {
 protected:
  // The resource hook is set only around the form's construction, so the form reads its English
  // resource and later forms are not affected unless they set it again; 96 is the pixels per inch.
  void SetUp() override {
    g_errors.clear();
    ui::ReadComponentResourceHook = &ReadEnglish;
    form_ = std::make_unique<TNimbrelEditorForm>(96);
    ui::ReadComponentResourceHook = nullptr;
    ASSERT_NE(form_->Handle(), nullptr);
    // Every question is recorded with its button set and answered from the front of answers_; a
    // question with nothing queued fails the test and is answered IDCANCEL.
    form_->Document().AskUser = [this](const std::wstring& text, UINT buttons) {
      questions_.push_back(text);
      buttonSets_.push_back(buttons);
      if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << common::WideToUtf8(text);
        return IDCANCEL;
      }
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    };
    form_->Document().TellUser = [this](const std::wstring& text) { messages_.push_back(text); };
    // Each confirmation is recorded and answered with confirmAnswer_, IDNO unless a test changes
    // it.
    form_->Document().ConfirmUser = [this](const std::wstring& text) {
      confirmations_.push_back(text);
      return confirmAnswer_;
    };
    // Records whether a save dialog was wanted; an empty queue, or a queued nullopt, stands for a
    // cancelled dialog.
    form_->Document().ChooseFileName = [this](bool save) {
      dialogs_.push_back(save);
      if (fileNames_.empty()) return std::optional<std::wstring>();
      auto name = fileNames_.front();
      fileNames_.pop_front();
      return name;
    };
    // Records each module path; a result of 0 lets an open go on, while the tests that set 11
    // expect the open to stop with a message about graph.dll.
    form_->Document().OpenGraphModule = [this](const std::wstring& path) {
      graphPaths_.push_back(path);
      return graphResult_;
    };
    // Every test starts from a freshly saved default layout in its own folder.
    layoutFile_ = folder_.File(L"layout.cfg");
    WriteDefaultLayout(layoutFile_);
  }
  void TearDown() override {
    // Answers left in the queue mean a question a test expected was never asked.
    EXPECT_TRUE(answers_.empty()) << "questions that were never asked";
    form_->DestroyHandle();
  }

  void Open() {
    // A layout that was just opened must not count as modified, which the disabled Save button
    // shows.
    ASSERT_TRUE(form_->Document().Open(layoutFile_));
    ASSERT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  }
  layout::TDisplayObject& Selected() {
    // The object of the current view at the list's selected row.
    return form_->Document().Objects()->GetItem(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex());
  }
  // The panel is filled by an explicit ShowObjectProps after the row is set, so the panel shows
  // the row's object as soon as Select returns.
  void Select(int row) {
    Control<ui::TListBox>(*form_, L"lbObjects")->SetItemIndex(row);
    form_->ShowObjectProps();
  }
  // Linear search of the current view by name; -1 when no object has it.
  int RowOf(const wchar_t* name) {
    for (int i = 0; i < form_->Document().Objects()->Count(); ++i) {
      if (form_->Document().Objects()->GetItem(i).Name == name) return i;
    }
    return -1;
  }
  std::wstring Caption() {
    wchar_t text[1024] = {};
    // Captions longer than the buffer come back cut short.
    GetWindowTextW(form_->Handle(), text, 1024);
    return text;
  }
  // A press on a flag cell of a row, at list client coordinates.
  void PressCell(int row, int cell, ui::TShiftState shift = ui::ssLeft) {
    // Cells are squares as wide as the row is high, starting at FlagCellsLeft; the press lands in
    // the middle of one. With 16-pixel rows, cell 3 is hit 56 pixels right of FlagCellsLeft.
    const RECT r = Control<ui::TListBox>(*form_, L"lbObjects")->ItemRect(row);
    const int h = r.bottom - r.top;
    form_->lbObjectsMouseDown(Control<ui::TListBox>(*form_, L"lbObjects"), ui::TMouseButton::mbLeft, shift,
                              FlagCellsLeft(r.right, h) + cell * h + h / 2, r.top + h / 2);
  }
  void Key(std::uint16_t key, ui::TShiftState shift = {}) {
    // The handlers take the key by reference and may change it, so a fresh copy goes to each of
    // the two calls.
    std::uint16_t k = key;
    form_->lbObjectsKeyDown(Control<ui::TListBox>(*form_, L"lbObjects"), k, shift);
    k = key;
    form_->lbObjectsKeyUp(Control<ui::TListBox>(*form_, L"lbObjects"), k, shift);
  }
  ui::TCloseAction Close() {
    // caHide is what a close gives when nothing stops it; FormClose turns it into caNone to keep
    // the window open.
    ui::TCloseAction action = ui::TCloseAction::caHide;
    form_->FormClose(form_.get(), action);
    return action;
  }

  // Members are destroyed in reverse order, so form_ goes before folder_ removes the files it
  // used.
  TTempFolder folder_;
  std::wstring layoutFile_;
  std::unique_ptr<TNimbrelEditorForm> form_;
  std::deque<int> answers_;
  std::vector<std::wstring> questions_;
  std::vector<UINT> buttonSets_;
  std::vector<std::wstring> messages_;
  std::vector<std::wstring> confirmations_;
  int confirmAnswer_ = IDNO;
  std::deque<std::optional<std::wstring>> fileNames_;
  std::vector<bool> dialogs_;
  std::vector<std::wstring> graphPaths_;
  // Returned by the stubbed module loader; 0 lets every open succeed.
  std::int16_t graphResult_ = 0;
};

// ---------------------------------------------------------------------------------
// The list, the view switch and the panel

TEST_F(EditorWindow, OpeningFillsTheListAndThePanelAndNamesTheFileInTheCaption) {
  Open();
  // Opening looks for graph.dll beside the layout file.
  EXPECT_EQ(graphPaths_, std::vector<std::wstring>{folder_.File(L"graph.dll")});
  EXPECT_EQ(form_->Document().FileName(), layoutFile_);
  EXPECT_EQ(Caption(), ui::Application.EffectiveTitle() + L" - " + layoutFile_);
  // After opening, the full view is current even though the built-in default makes the compact
  // view current.
  EXPECT_EQ(form_->Document().Objects()->CurrentView, form_->Document().Objects()->FFullViewProps.get());
  EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->Count(), 16);
  // The first name of the compact view, current before the refill, keeps its object selected.
  EXPECT_EQ(Selected().Name, L"StatusPic");
  // 52 is the full view's entry height, and 16 the width of the selected object.
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->Text(), L"52");
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(), L"16");
  EXPECT_TRUE(Control<ui::TCheckBox>(*form_, L"cbShowDelim")->Checked());
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(EditorWindow, SwitchingViewsKeepsTheSelectionByName) {
  Open();
  Select(RowOf(L"NickName"));
  // NickName is row 4 in the full view but row 3 in the compact one, so an unchanged index would
  // select another object.
  ASSERT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), 4);
  Control<ui::TRadioButton>(*form_, L"rbCompact")->SetChecked(true);
  EXPECT_EQ(form_->Document().Objects()->CurrentView, form_->Document().Objects()->FCompactViewProps.get());
  EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), 3);
  EXPECT_EQ(Selected().Name, L"NickName");
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(), L"76");
  EXPECT_TRUE(Control<ui::TCheckBox>(*form_, L"cbWidthRelative")->Checked());
  Control<ui::TRadioButton>(*form_, L"rbFull")->SetChecked(true);
  EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), 4);
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(), L"90");
  // A name the other view lacks selects its first row; a page change refills in place.
  form_->Document().Objects()->FCompactViewProps->GetItem(3).Name = L"Renamed";
  Control<ui::TRadioButton>(*form_, L"rbCompact")->SetChecked(true);
  EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), 0);
  // The page change refills the list and keeps the row it had.
  form_->pcConfigsChange(Control<ui::TPageControl>(*form_, L"pcCoords"));
  EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), 0);
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
}

TEST_F(EditorWindow, FillingAndShowingWriteNothingBackIntoTheModel) {
  Open();
  const std::wstring saved = folder_.File(L"before.cfg");
  form_->Document().Objects()->SaveToFile(saved);
  // Selecting every row fills the panel from each object; nothing of that may change the saved
  // bytes.
  for (int row = 0; row < 16; ++row) Select(row);
  form_->FillObjectList(true);
  for (int row = 0; row < 16; ++row) Select(row);
  form_->FillObjectList(false);
  const std::wstring after = folder_.File(L"after.cfg");
  form_->Document().Objects()->SaveToFile(after);
  EXPECT_EQ(Bytes(saved), Bytes(after));
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  // No fill left an update in progress.
  EXPECT_FALSE(form_->Updating());
}

TEST_F(EditorWindow, NumbersOutsideTheUpDownRangesShowClampedAndAreWrittenOnlyOnApply) {
  Open();
  layout::TDisplayObject& o = form_->Document().Objects()->GetItem(0);
  o.Coords.Width = 1500;
  o.Coords.Height = 70000;  // low 16 bits 4464
  o.Coords.Top = 40000;     // low 16 bits negative
  form_->Document().Objects()->CurrentView->Height = 500;
  Select(0);
  // The width and height edits stop at 1000; 70000 shows 1000 rather than 4464, so the full value
  // is clamped, not its low 16 bits.
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(), L"1000");
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leHeight")->Text(), L"1000");
  // A Top whose low 16 bits are negative shows 0, and the entry height of 500 shows the 300 its
  // edit allows.
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leTop")->Text(), L"0");
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->Text(), L"300");
  EXPECT_EQ(o.Coords.Width, 1500);  // only shown so far
  // A change in any edit applies the whole panel, so the clamped values shown in the other edits
  // are written back too.
  Control<ui::TLabeledEdit>(*form_, L"leLeftOffset")->SetText(L"7");
  EXPECT_EQ(o.Coords.Left, 7);
  EXPECT_EQ(o.Coords.Width, 1000);
  EXPECT_EQ(o.Coords.Height, 1000);
  EXPECT_EQ(o.Coords.Top, 0);
  EXPECT_EQ(form_->Document().Objects()->CurrentView->Height, 300);
  // A typed text that is no number keeps the last position.
  Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetText(L"abc");
  EXPECT_EQ(o.Coords.Width, 1000);
}

TEST_F(EditorWindow, TypingIntoAnEditWritesTheObjectAndMarksTheLayoutModified) {
  Open();
  Select(RowOf(L"Avatar"));
  layout::TDisplayObject& o = Selected();
  // Bounds are set first so the check below can see that an apply resets them to an empty
  // rectangle.
  o.Bounds = {1, 2, 3, 4};
  Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetText(L"5");
  EXPECT_EQ(o.Coords.Width, 5);
  EXPECT_EQ(o.Bounds, layout::TRect{});
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  // The row's size text is width x height; Avatar keeps its default height of 32.
  EXPECT_EQ(RowSizeText(o.Coords), L"5 x 32");
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"61");
  EXPECT_EQ(form_->Document().Objects()->CurrentView->Height, 61);
  Control<ui::TCheckBox>(*form_, L"cbMultLine")->SetChecked(true);
  EXPECT_TRUE(o.MultiLine);
  Control<ui::TCheckBox>(*form_, L"cbShowDelim")->SetChecked(false);
  EXPECT_FALSE(form_->Document().Objects()->ShowDelimiter);
}

TEST_F(EditorWindow, ALockedObjectRevertsWhileTheEntryHeightStillChanges) {
  Open();
  Select(RowOf(L"Avatar"));
  layout::TDisplayObject& o = Selected();
  // Locking disables the coordinate page and the flag group.
  Control<ui::TCheckBox>(*form_, L"cbFixed")->SetChecked(true);
  EXPECT_TRUE(o.Locked);
  EXPECT_FALSE(IsWindowEnabled(Control<ui::TTabSheet>(*form_, L"tsCoords")->Handle()));
  EXPECT_FALSE(IsWindowEnabled(Control<ui::TGroupBox>(*form_, L"gbBools")->Handle()));
  // The typed width is undone both in the object and in the edit.
  Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetText(L"77");
  EXPECT_EQ(o.Coords.Width, 32);
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(), L"32");
  // The entry height belongs to the view, not to the object, so the lock does not stop it.
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"40");
  EXPECT_EQ(form_->Document().Objects()->CurrentView->Height, 40);
  // Keys 1 to 4 do nothing while locked; 5 unlocks.
  Key('1');
  EXPECT_TRUE(o.Visible);
  Key('5');
  EXPECT_FALSE(o.Locked);
  EXPECT_TRUE(IsWindowEnabled(Control<ui::TTabSheet>(*form_, L"tsCoords")->Handle()));
  // Shift+1 is not the plain key 1, so Visible stays as it is.
  Key('1', ui::ssShift);
  EXPECT_TRUE(o.Visible);
  Key('1');
  EXPECT_FALSE(o.Visible);
  EXPECT_EQ(o.Coords.Width, 32);
}

// What the program's message loop does with every message queued: the form's dialog
// keys first, then the translation of key presses into characters.
void PumpLikeTheProgram(ui::TForm& form) {
  // DialogKey returning true means the form consumed the message and it is not dispatched;
  // TranslateMessage posts the WM_CHAR of a key press, which this same loop then drains.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (form.DialogKey(m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A key's press or release as the keyboard queues it for the focused control, handled
// by the message loop.
void KeyDown(ui::TForm& form, HWND target, UINT key) {
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  // The lParam holds a repeat count of 1 and the scan code in bits 16 to 23, which
  // TranslateMessage needs to make a character.
  PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(1 | scan << 16));
  PumpLikeTheProgram(form);
}
void KeyUp(ui::TForm& form, HWND target, UINT key) {
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  // Bits 30 and 31 are set as for a real release: the key was down and is going up.
  PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(1 | scan << 16 | 3u << 30));
  PumpLikeTheProgram(form);
}
void PressKey(ui::TForm& form, HWND target, UINT key) {
  KeyDown(form, target, key);
  KeyUp(form, target, key);
}

// A modifier key held down, as the keyboard state tells the window, while it lives.
class TKeyHeld {
 public:
  // Sets the high bit of the key in this thread's keyboard state, so GetKeyState reports it down
  // while the object lives.
  explicit TKeyHeld(BYTE key) : key_(key) { Set(0x80); }
  ~TKeyHeld() { Set(0); }
  TKeyHeld(const TKeyHeld&) = delete;
  TKeyHeld& operator=(const TKeyHeld&) = delete;

 private:
  // Read, change one key, write back, so the state of every other key is kept.
  void Set(BYTE state) const {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[key_] = state;
    SetKeyboardState(keys);
  }
  BYTE key_;
};

// The rows the list draws, in order, while it lives; then the list draws as before.
class TRowsDrawn {
 public:
  // Wraps the list's draw handler: each row drawn is recorded and then drawn by the previous
  // handler; the destructor puts that handler back, and copies are forbidden since the lambda
  // holds this.
  explicit TRowsDrawn(ui::TListBox& list) : list_(list), draw_(list.OnDrawItem) {
    list.OnDrawItem = [this](ui::TObject* sender, int row, RECT r, ui::TOwnerDrawState state) {
      rows.push_back(row);
      draw_(sender, row, r, state);
    };
  }
  ~TRowsDrawn() { list_.OnDrawItem = draw_; }
  TRowsDrawn(const TRowsDrawn&) = delete;
  TRowsDrawn& operator=(const TRowsDrawn&) = delete;
  // A row may be drawn more than once in one pass, so a set counts each row once.
  std::set<int> Distinct() const { return {rows.begin(), rows.end()}; }

  std::vector<int> rows;

 private:
  ui::TListBox& list_;
  const ui::TDrawItemEvent draw_;
};

TEST_F(EditorWindow, TypingTheEntryHeightOfALockedObjectStoresWhatIsTyped) {
  Open();
  Select(RowOf(L"Avatar"));
  Control<ui::TCheckBox>(*form_, L"cbFixed")->SetChecked(true);
  ASSERT_TRUE(Selected().Locked);
  // The keys go straight to the edit, as the loop hands them to the focused control:
  // the focus itself is left alone, since the other window tests that run beside this
  // one take it whenever they show a window.
  const HWND edit = Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->Handle();
  // Every key refills the list and the panel; the edit keeps its text and caret.
  const struct {
    UINT Key;
    const wchar_t* Shown;
    DWORD Caret;
  } keys[] = {{VK_END, L"52", 2}, {VK_BACK, L"5", 1}, {VK_BACK, L"", 0},   {VK_BACK, L"", 0},
              {'5', L"5", 1},     {'0', L"50", 2},    {VK_HOME, L"50", 0}, {'1', L"150", 1}};
  for (const auto& k : keys) {
    PressKey(*form_, edit, k.Key);
    EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->Text(), k.Shown)
        << "after key " << k.Key;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, k.Caret) << "after key " << k.Key;
    EXPECT_EQ(end, k.Caret) << "after key " << k.Key;
  }
  // The last text typed is what the view stores, and Save writes it to the file.
  EXPECT_EQ(form_->Document().Objects()->CurrentView->Height, 150);
  EXPECT_TRUE(Selected().Locked);
  Control<ui::TToolButton>(*form_, L"tbSave")->Click();
  layout::TDisplayObjects reread;
  reread.LoadFromFile(layoutFile_);
  EXPECT_EQ(reread.FFullViewProps->Height, 150);
}

TEST_F(EditorWindow, FlagCellsFlipOnAPlainLeftPressOnly) {
  Open();
  const int row = RowOf(L"Avatar");
  Select(row);
  layout::TDisplayObject& o = form_->Document().Objects()->GetItem(row);
  // With Ctrl held the press changes nothing and the layout stays unmodified.
  PressCell(row, 0, ui::ssLeft | ui::ssCtrl);
  EXPECT_TRUE(o.Visible);
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  PressCell(row, 0);
  EXPECT_FALSE(o.Visible);
  EXPECT_FALSE(Control<ui::TCheckBox>(*form_, L"cbVisible")->Checked());  // the panel follows
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  PressCell(row, 0, ui::ssLeft | ui::ssDouble);  // the second press of a double click
  PressCell(row, 0, {});                         // the release
  EXPECT_FALSE(o.Visible);
  // Cell 0 is Visible, 1 PushBounds, 3 MultiLine and 4 Locked; a locked object still unlocks
  // through cell 4.
  PressCell(row, 3);
  EXPECT_TRUE(o.MultiLine);
  PressCell(row, 4);
  EXPECT_TRUE(o.Locked);
  PressCell(row, 1);
  EXPECT_TRUE(o.PushBounds);  // locked: unchanged
  PressCell(row, 4);
  EXPECT_FALSE(o.Locked);
}

// A layout whose full-view objects all differ: object i at i, i, sized 10 + i by 20 + i,
// visible, with no other flag.
void WriteDistinctLayout(const std::wstring& file) {
  layout::TDisplayObjects objects;
  objects.FCompactViewProps->LoadDefaults();
  // The compact view keeps the defaults; only the full view, current after an open, is made
  // distinct.
  layout::TDisplayObjectsInternal& full = *objects.FFullViewProps;
  full.Height = 52;
  for (std::int32_t i = 0; i < full.Count(); ++i) {
    layout::TDisplayObject& o = full.GetItem(i);
    o.Visible = true;
    o.PushBounds = o.IgnorePushBounds = o.MultiLine = false;
    o.Coords = {};
    // Object 3, for example, stands at 3,3 and is 13 by 23, so any object written into another's
    // place shows in the saved file.
    o.Coords.Left = o.Coords.Top = i;
    o.Coords.Width = 10 + i;
    o.Coords.Height = 20 + i;
    o.PushArea = {};
  }
  objects.SaveToFile(file);
}

// What a layout file keeps of an object, readable in a failure.
std::string Kept(const layout::TDisplayObject& o) {
  // Locked and PushArea are left out of the text.
  const layout::TObjectCoords& c = o.Coords;
  return common::WideToUtf8(o.Name) + " " + std::to_string(c.Left) + "," + std::to_string(c.Top) + " " +
         std::to_string(c.Width) + "x" + std::to_string(c.Height) + (o.Visible ? " visible" : "") +
         (o.PushBounds ? " push" : "") + (o.IgnorePushBounds ? " ignore" : "") +
         (o.MultiLine ? " multiline" : "");
}

TEST_F(EditorWindow, AFlagKeyPressedWhileTheSelectionMovesActsOnTheObjectNowSelected) {
  // Real key and mouse messages are posted and pumped here, so the window is shown during the test
  // and hidden at its end.
  ShowWindow(form_->Handle(), SW_SHOWNORMAL);
  const HWND list = Control<ui::TListBox>(*form_, L"lbObjects")->Handle();
  auto rowMiddle = [&](int row) {
    const RECT r = Control<ui::TListBox>(*form_, L"lbObjects")->ItemRect(row);
    return MAKELPARAM(30, (r.top + r.bottom) / 2);  // on the caption, away from the cells
  };
  const struct {
    const char* What;
    std::function<void()> Keys;
    int Row;  // the object the key acts on
    std::function<void(layout::TDisplayObject&)> Flip;
  } cases[] = {
      {"Down held, 1 before its release",
       [&] {
         // Down's press already moves the selection to row 1, whose width is 10 + 1.
         KeyDown(*form_, list, VK_DOWN);
         EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(),
                   L"11");  // the panel follows the press at once
         // Key 1 flips Visible of the object now selected.
         PressKey(*form_, list, '1');
         KeyUp(*form_, list, VK_DOWN);
       },
       1, [](layout::TDisplayObject& o) { o.Visible = !o.Visible; }},
      {"End held, 4 before its release",
       [&] {
         // End selects the last of the 16 rows, and key 4 flips its MultiLine.
         KeyDown(*form_, list, VK_END);
         PressKey(*form_, list, '4');
         KeyUp(*form_, list, VK_END);
       },
       15, [](layout::TDisplayObject& o) { o.MultiLine = !o.MultiLine; }},
      {"a press dragged down the list, 3 before the release",
       [&] {
         // A press on row 0 dragged to row 3 with the button held moves the selection there; key 3
         // then flips IgnorePushBounds.
         PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, rowMiddle(0));
         PostMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, rowMiddle(3));
         PumpLikeTheProgram(*form_);
         PressKey(*form_, list, '3');
         PostMessageW(list, WM_LBUTTONUP, 0, rowMiddle(3));
         PumpLikeTheProgram(*form_);
       },
       3, [](layout::TDisplayObject& o) { o.IgnorePushBounds = !o.IgnorePushBounds; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case writes the file anew and opens it again, so no case sees another's flip; expected
    // is that file read back with the one flip applied.
    WriteDistinctLayout(layoutFile_);
    layout::TDisplayObjects expected;
    expected.LoadFromFile(layoutFile_);
    c.Flip(expected.FFullViewProps->GetItem(c.Row));
    Open();
    Select(0);
    c.Keys();
    EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), c.Row);
    EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(),
              std::to_wstring(10 + c.Row));  // the panel shows it
    Control<ui::TToolButton>(*form_, L"tbSave")->Click();
    layout::TDisplayObjects saved;
    saved.LoadFromFile(layoutFile_);
    // Every object of the saved full view must match, so a flip landing on the wrong row fails at
    // both rows.
    for (std::int32_t i = 0; i < saved.FFullViewProps->Count(); ++i)
      EXPECT_EQ(Kept(saved.FFullViewProps->GetItem(i)), Kept(expected.FFullViewProps->GetItem(i)))
          << "row " << i;
  }
  ShowWindow(form_->Handle(), SW_HIDE);
}

// Draws one row into a bitmap the way the list asks for it.
std::unique_ptr<ui::TBitmap32> DrawRow(TNimbrelEditorForm& form, int row, bool selected, int width,
                                       int height = 16) {
  // The bitmap starts filled with a colour the row's drawing is expected to cover.
  auto bitmap = std::make_unique<ui::TBitmap32>(width, height, RGB(1, 2, 3));
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_LISTBOX;
  item.CtlID = static_cast<UINT>(Control<ui::TListBox>(form, L"lbObjects")->Id());
  item.itemID = static_cast<UINT>(row);
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = selected ? ODS_SELECTED : 0;
  item.hwndItem = Control<ui::TListBox>(form, L"lbObjects")->Handle();
  item.hDC = bitmap->Canvas();
  item.rcItem = {0, 0, width, height};
  // WM_DRAWITEM is sent to pnProps, the window that takes the list's owner-draw messages here,
  // with the list's id, handle and the bitmap's device context.
  SendMessageW(Control<ui::TPanel>(form, L"pnProps")->Handle(), WM_DRAWITEM, item.CtlID,
               reinterpret_cast<LPARAM>(&item));
  return bitmap;
}

// What a picture drawn at its place over the row's background gives.
bool ShowsPicture(const ui::TBitmap32& row, const ui::TPicture& picture, int x, int y, int size,
                  COLORREF background) {
  // The picture is drawn over a square of the background colour and compared pixel by pixel, so
  // parts the picture leaves undrawn must show that colour in the row too.
  ui::TBitmap32 expected(size, size, background);
  picture.Draw(expected.Canvas(), RECT{0, 0, size, size});
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      if (row.Pixel(x + px, y + py) != expected.Pixel(px, py)) return false;
    }
  }
  return true;
}

TEST_F(EditorWindow, RowsShowTheirCaptionNumbersIconAndFlagCells) {
  Open();
  // At 16-pixel rows the five flag cells take 5 x 16 = 80 pixels at the right edge, so cells is
  // where they start.
  const int width = 429, cells = width - 80;
  const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
  // Pixel values come as 0xRRGGBB, while COLORREF keeps red in the low byte, so the channels are
  // rearranged before comparing.
  auto rgb = [](COLORREF c) {
    return static_cast<std::uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
  };
  const int xstatus = RowOf(L"XStatusPic");
  layout::TDisplayObject& o = form_->Document().Objects()->GetItem(xstatus);
  o.Visible = true;
  o.MultiLine = false;
  // With MultiLine off cell 3 is expected to show picture 7, and with the lock on cell 4 shows
  // picture 8.
  o.Locked = true;
  auto bitmap = DrawRow(*form_, xstatus, false, width);
  EXPECT_EQ(bitmap->Pixel(0, 0), rgb(window));
  EXPECT_TRUE(
      ShowsPicture(*bitmap, Control<ui::TImageList>(*form_, L"ilToolBar")->Picture(6), 2, 0, 16, window));
  EXPECT_TRUE(ShowsPicture(*bitmap, Control<ui::TImageList>(*form_, L"ilList")->Picture(0), cells, 4, 12,
                           window));  // the eye, lower
  EXPECT_TRUE(ShowsPicture(*bitmap, Control<ui::TImageList>(*form_, L"ilList")->Picture(7), cells + 3 * 16, 3,
                           12, window));
  EXPECT_TRUE(ShowsPicture(*bitmap, Control<ui::TImageList>(*form_, L"ilList")->Picture(8), cells + 4 * 16, 3,
                           12, window));
  // Text in the caption and number areas, nothing between the size text and the cells.
  auto inked = [&](const ui::TBitmap32& b, int left, int right, COLORREF back) {
    for (int x = left; x < right; ++x)
      for (int y = 0; y < 16; ++y)
        if (b.Pixel(x, y) != rgb(back)) return true;
    return false;
  };
  EXPECT_TRUE(inked(*bitmap, 20, 60, window));
  // Size text ends 3 pixels before the cells and position text ends 8 pixels before the size
  // text's range starts.
  EXPECT_TRUE(inked(*bitmap, cells - 40, cells - 3, window));
  EXPECT_FALSE(inked(*bitmap, cells - 3, cells, window));
  EXPECT_TRUE(inked(*bitmap, cells - 120, cells - 78, window));
  EXPECT_FALSE(inked(*bitmap, cells - 78, cells - 70, window));

  o.Visible = false;
  auto selected = DrawRow(*form_, xstatus, true, width);
  // A selected row draws on the highlight colour, and with Visible off cell 0 shows picture 1.
  EXPECT_EQ(selected->Pixel(0, 0), rgb(highlight));
  EXPECT_TRUE(ShowsPicture(*selected, Control<ui::TImageList>(*form_, L"ilList")->Picture(1), cells, 4, 12,
                           highlight));
  // With no picture module the skin icons leave the row's background.
  auto avatar = DrawRow(*form_, RowOf(L"Avatar"), false, width);
  EXPECT_FALSE(inked(*avatar, 2, 18, window));
}

// At every scale the rows are as tall as their text, and a row keeps the look of one of 16
// pixels in proportion: the kind icon fills a square of the row's height, the cell
// pictures and the gaps between the texts grow with it. At 96 pixels per inch the rows
// are 16 pixels high.
TEST_F(EditorWindow, RowsAreAsTallAsTheirTextAtEveryScale) {
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  for (const std::int32_t ppi : {96, 144, 192}) {
    SCOPED_TRACE(ppi);
    ui::ReadComponentResourceHook = &ReadEnglish;
    TNimbrelEditorForm form(ppi);
    ui::ReadComponentResourceHook = nullptr;
    // A form of its own per scale, whose module loader always succeeds.
    form.Document().OpenGraphModule = [](const std::wstring&) { return std::int16_t{0}; };
    ASSERT_TRUE(form.Document().Open(layoutFile_));
    ui::TListBox& list = *Control<ui::TListBox>(form, L"lbObjects");
    const RECT r = list.ItemRect(0);
    const int h = r.bottom - r.top;
    if (ppi == 96) {
      EXPECT_EQ(h, 16);
    }
    HDC dc = GetDC(list.Handle());
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list.Handle(), WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int xstatus = 0;
    while (form.Document().Objects()->GetItem(xstatus).Name != L"XStatusPic") ++xstatus;
    layout::TDisplayObject& o = form.Document().Objects()->GetItem(xstatus);
    o.Visible = false;
    o.MultiLine = true;
    const std::wstring sizeText = RowSizeText(o.Coords), positionText = RowPositionText(o.Coords);
    SIZE sizeExtent{}, positionExtent{};
    GetTextExtentPoint32W(dc, sizeText.c_str(), static_cast<int>(sizeText.size()), &sizeExtent);
    GetTextExtentPoint32W(dc, positionText.c_str(), static_cast<int>(positionText.size()), &positionExtent);
    // The list's font is put back before the context is released.
    SelectObject(dc, previous);
    ReleaseDC(list.Handle(), dc);
    // One scaled pixel of margin above the text plus the text's height must fit within the row.
    EXPECT_LE(RowScaled(1, h) + tm.tmHeight, h) << "the text reaches past its row";

    // At 96 pixels per inch h is 16 and cells is width - 80, as in the test above.
    const int width = r.right - r.left, cells = FlagCellsLeft(width, h);
    const auto bitmap = DrawRow(form, xstatus, false, width, h);
    EXPECT_TRUE(ShowsPicture(*bitmap, Control<ui::TImageList>(form, L"ilToolBar")->Picture(6),
                             RowScaled(2, h), 0, h, window));
    // With Visible off cell 0 is expected to show picture 1, and with MultiLine on cell 3 shows
    // picture 6, each at its scaled place.
    EXPECT_TRUE(ShowsPicture(*bitmap, Control<ui::TImageList>(form, L"ilList")->Picture(1), cells,
                             FlagPictureTop(0, h), FlagPictureSize(h), window));
    EXPECT_TRUE(ShowsPicture(*bitmap, Control<ui::TImageList>(form, L"ilList")->Picture(6), cells + 3 * h,
                             FlagPictureTop(3, h), FlagPictureSize(h), window));
    // Ink where the texts stand, none in the gaps between them and before the cells.
    const std::uint32_t background = GetRValue(window) << 16 | GetGValue(window) << 8 | GetBValue(window);
    auto inked = [&](int left, int right) {
      for (int x = left; x < right; ++x)
        for (int y = 0; y < h; ++y)
          if (bitmap->Pixel(x, y) != background) return true;
      return false;
    };
    // The size text is right-aligned at SizeTextRight, so its left edge is that minus its measured
    // width.
    const int sizeLeft = SizeTextRight(cells, h) - sizeExtent.cx;
    const int positionRight = PositionTextRight(cells, sizeExtent.cx, h);
    EXPECT_TRUE(inked(sizeLeft, SizeTextRight(cells, h)));
    EXPECT_FALSE(inked(SizeTextRight(cells, h), cells));
    EXPECT_TRUE(inked(positionRight - positionExtent.cx, positionRight));
    EXPECT_FALSE(inked(positionRight, sizeLeft));
    // The position text must end before the size text starts, leaving a gap with no ink.
    EXPECT_LT(positionRight, sizeLeft);
    // The handle is destroyed before the form goes out of scope at the end of each pass.
    form.DestroyHandle();
  }
}

TEST_F(EditorWindow, AnApplyDrawsAgainOnlyTheRowsWhoseLookChanged) {
  Open();
  ShowWindow(form_->Handle(), SW_SHOWNORMAL);
  // Pending paints are flushed before recording, so only what the changes cause is counted.
  UpdateWindow(form_->Handle());
  TRowsDrawn drawn(*Control<ui::TListBox>(*form_, L"lbObjects"));
  const int avatar = RowOf(L"Avatar");
  Select(avatar);
  UpdateWindow(Control<ui::TListBox>(*form_, L"lbObjects")->Handle());
  const struct {
    const char* What;
    std::function<void()> Change;
    std::vector<int> Drawn;
  } cases[] = {
      {"the width in its size text",
       [&] { Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetText(L"33"); },
       {avatar}},
      {"its Visible flag",
       [&] { Control<ui::TCheckBox>(*form_, L"cbVisible")->SetChecked(false); },
       {avatar}},
      {"the entry height, which no row shows",
       [&] { Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"50"); },
       {}},
      {"a value that stays as it was",
       [&] { Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetText(L"033"); },
       {}},
  };
  for (const auto& c : cases) {
    drawn.rows.clear();
    c.Change();
    // There is no UpdateWindow between the change and the check, so the changed row is expected to
    // be drawn during the apply itself; "033" reads as 33, equal to what is stored, and draws
    // nothing.
    EXPECT_EQ(drawn.rows, c.Drawn) << c.What;
  }
  EXPECT_EQ(Selected().Coords.Width, 33);
  // A refill (the apply of a locked object) draws every row in view again.
  Control<ui::TCheckBox>(*form_, L"cbFixed")->SetChecked(true);
  drawn.rows.clear();
  Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetText(L"34");
  UpdateWindow(Control<ui::TListBox>(*form_, L"lbObjects")->Handle());
  EXPECT_EQ(drawn.Distinct().size(), 16u);
  EXPECT_EQ(Selected().Coords.Width, 33);
  ShowWindow(form_->Handle(), SW_HIDE);
}

TEST_F(EditorWindow, AnotherPictureModuleDrawsEveryRowAgainAtTheNextApply) {
  Open();
  ShowWindow(form_->Handle(), SW_SHOWNORMAL);
  UpdateWindow(form_->Handle());
  Select(RowOf(L"Avatar"));
  UpdateWindow(Control<ui::TListBox>(*form_, L"lbObjects")->Handle());
  TRowsDrawn drawn(*Control<ui::TListBox>(*form_, L"lbObjects"));
  // The kind icons of the rows come from the module: none is known to be shown any more.
  form_->Renderer().LoadGraphModule(folder_.File(L"missing.dll"));
  Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetText(L"33");
  EXPECT_EQ(drawn.Distinct().size(), 16u);
  ShowWindow(form_->Handle(), SW_HIDE);
}

TEST_F(EditorWindow, OpeningLeavesNoFurtherPaintOfThePreviewBehind) {
  ShowWindow(form_->Handle(), SW_SHOWNORMAL);
  UpdateWindow(form_->Handle());
  int paints = 0;
  // The current paint handler is wrapped to count paints and put back at the end.
  const ui::TNotifyEvent paint = Control<ui::TPaintBox>(*form_, L"pbDrawingArea")->OnPaint;
  Control<ui::TPaintBox>(*form_, L"pbDrawingArea")->OnPaint = [&](ui::TObject* box) {
    ++paints;
    paint(box);
  };
  // The open draws the preview itself; a pass more would double its time.
  Open();
  // UpdateWindow paints only what is still invalid, so 0 paints means the open left nothing to
  // redraw.
  UpdateWindow(Control<ui::TPaintBox>(*form_, L"pbDrawingArea")->Handle());
  EXPECT_EQ(paints, 0);
  Control<ui::TPaintBox>(*form_, L"pbDrawingArea")->OnPaint = paint;
  ShowWindow(form_->Handle(), SW_HIDE);
}

TEST_F(EditorWindow, CellHintsNameTheirCheckBoxes) {
  Open();
  const RECT r = Control<ui::TListBox>(*form_, L"lbObjects")->ItemRect(2);
  // The hints are read at row 2, two pixels below its top, with x one pixel into a cell.
  const int h = r.bottom - r.top, cells = FlagCellsLeft(r.right, h);
  auto move = [&](int x, ui::TShiftState shift = {}) {
    form_->lbObjectsMouseMove(Control<ui::TListBox>(*form_, L"lbObjects"), shift, x, r.top + 2);
    return Control<ui::TListBox>(*form_, L"lbObjects")->Hint();
  };
  EXPECT_EQ(move(cells + h + 1), Control<ui::TCheckBox>(*form_, L"cbPushBoundaries")->Caption());
  EXPECT_EQ(move(cells + 2 * h + 1), Control<ui::TCheckBox>(*form_, L"cbIgnorePushedBoundaries")->Caption());
  EXPECT_EQ(move(cells + 4 * h + 1), Control<ui::TCheckBox>(*form_, L"cbFixed")->Caption());
  EXPECT_EQ(move(r.left + 30), L"");
  // A hint is shown first, so the next move shows that a held left button clears it.
  move(cells + 1);
  EXPECT_EQ(move(cells + 1, ui::ssLeft), L"");
}

TEST_F(EditorWindow, MovesKeepTheSelectionOnTheMovedObject) {
  Open();
  // Row 5 is selected so moves both ways have a neighbour.
  Select(5);
  const std::wstring name = Selected().Name;
  Control<ui::TToolButton>(*form_, L"tbMoveUp")->Click();
  EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), 4);
  EXPECT_EQ(Selected().Name, name);
  // The Index fields of both swapped objects follow their new places.
  EXPECT_EQ(Selected().Index, 4);
  EXPECT_EQ(form_->Document().Objects()->GetItem(5).Index, 5);
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  // Ctrl+Down moves the object back to row 5.
  Key(VK_DOWN, ui::ssCtrl);
  EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), 5);
  EXPECT_EQ(Selected().Name, name);
  // Saving writes the new order.
  Control<ui::TToolButton>(*form_, L"tbSave")->Click();
  layout::TDisplayObjects reread;
  reread.LoadFromFile(layoutFile_);
  EXPECT_EQ(reread.FFullViewProps->GetItem(5).Name, name);

  // A plain Down moves only the selection, and the panel shows the newly selected object
  // already before the key's release.
  Select(RowOf(L"Status"));
  // Sent straight to the list, not through the message loop, with no key state held.
  SendMessageW(Control<ui::TListBox>(*form_, L"lbObjects")->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(), L"32");
  SendMessageW(Control<ui::TListBox>(*form_, L"lbObjects")->Handle(), WM_KEYUP, VK_DOWN, 0);
  EXPECT_EQ(Selected().Name, L"Avatar");
  EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(), L"32");
  // Moving the selection writes nothing of the panel into the object left behind: Status keeps its
  // own width of 60.
  EXPECT_EQ(form_->Document().Objects()->GetItem(RowOf(L"Status")).Coords.Width, 60);

  // Saving clears the modified state, so the moves at the ends can show they change nothing.
  Control<ui::TToolButton>(*form_, L"tbSave")->Click();
  Select(0);
  Control<ui::TToolButton>(*form_, L"tbMoveUp")->Click();
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  Select(15);
  Control<ui::TToolButton>(*form_, L"tbMoveDown")->Click();
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  EXPECT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), 15);
}

TEST_F(EditorWindow, BothMovesDrawAgainOnlyTheTwoRowsAndThePanelGoesOnShowingTheMovedObject) {
  Open();
  ShowWindow(form_->Handle(), SW_SHOWNORMAL);
  UpdateWindow(form_->Handle());
  TRowsDrawn drawn(*Control<ui::TListBox>(*form_, L"lbObjects"));
  const HWND list = Control<ui::TListBox>(*form_, L"lbObjects")->Handle();
  // Ctrl+Up moves row 5 to 4, Ctrl+Down moves it to 6.
  for (const auto& [key, moved] : {std::pair{VK_UP, 4}, std::pair{VK_DOWN, 6}}) {
    SCOPED_TRACE(key == VK_UP ? "Ctrl+Up" : "Ctrl+Down");
    Select(5);
    UpdateWindow(list);
    const std::wstring name = Selected().Name;
    drawn.rows.clear();
    {
      // Ctrl is held only while the arrow is pressed and released.
      const TKeyHeld ctrl(VK_CONTROL);
      PressKey(*form_, list, key);
    }
    UpdateWindow(list);
    // Only the two rows that swapped places are drawn again.
    EXPECT_EQ(drawn.Distinct(), (std::set<int>{std::min(5, moved), std::max(5, moved)}));
    ASSERT_EQ(Control<ui::TListBox>(*form_, L"lbObjects")->ItemIndex(), moved);
    EXPECT_EQ(Selected().Name, name);
    // What is typed now goes into the moved object, at its new place in the file.
    Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetText(L"44");
    Control<ui::TToolButton>(*form_, L"tbSave")->Click();
    layout::TDisplayObjects saved;
    saved.LoadFromFile(layoutFile_);
    EXPECT_EQ(saved.FFullViewProps->GetItem(moved).Name, name);
    EXPECT_EQ(saved.FFullViewProps->GetItem(moved).Coords.Width, 44);
  }
  ShowWindow(form_->Handle(), SW_HIDE);
}

TEST_F(EditorWindow, CopyingTheOtherViewAndLoadingDefaultsAreChangesToSave) {
  Open();
  Control<ui::TRadioButton>(*form_, L"rbCompact")->SetChecked(true);
  form_->Document().Objects()->FFullViewProps->GetItem(0).Coords.Width = 99;
  // Copy takes the other view into the current one, including its entry height of 52.
  Control<ui::TToolButton>(*form_, L"tbCopy")->Click();
  EXPECT_EQ(form_->Document().Objects()->FCompactViewProps->GetItem(0).Coords.Width, 99);
  EXPECT_EQ(form_->Document().Objects()->FCompactViewProps->Height, 52);
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());

  // Defaults reset only the current view, the compact one, to its entry height of 36.
  Control<ui::TToolButton>(*form_, L"tbDefault")->Click();
  EXPECT_EQ(form_->Document().Objects()->FCompactViewProps->Height, 36);
  EXPECT_EQ(form_->Document().Objects()->FFullViewProps->GetItem(0).Coords.Width,
            99);  // the other view stays
  EXPECT_TRUE(form_->Document().Objects()->ShowDelimiter);

  Control<ui::TToolButton>(*form_, L"tbSave")->Click();
  ASSERT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  // The full view gets a 17th object while the compact one keeps 16.
  form_->Document().Objects()->FFullViewProps->Items.push_back(std::make_unique<layout::TDisplayObject>());
  form_->Document().Objects()->FCompactViewProps->GetItem(0).Coords.Width = 1;
  Control<ui::TToolButton>(*form_, L"tbCopy")->Click();  // 16 and 17 objects: nothing copied, nothing to save
  EXPECT_EQ(form_->Document().Objects()->FCompactViewProps->GetItem(0).Coords.Width, 1);
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
}

TEST_F(EditorWindow, LoadDefaultWithNothingOpenOffersANewConfiguration) {
  Control<ui::TToolButton>(*form_, L"tbDefault")->Click();
  // With nothing open, the button only asks; the default answer IDNO opens no dialog.
  EXPECT_EQ(confirmations_, std::vector<std::wstring>{L"Configuration is null. Create new ?"});
  EXPECT_TRUE(dialogs_.empty());
  confirmAnswer_ = IDYES;
  // Yes leads to a save dialog, and with no file name queued it is cancelled, so nothing is
  // opened.
  Control<ui::TToolButton>(*form_, L"tbDefault")->Click();  // the new command's dialog is cancelled
  EXPECT_EQ(dialogs_, std::vector<bool>{true});
  EXPECT_EQ(form_->Document().Objects(), nullptr);
}

TEST_F(EditorWindow, AZeroSizeInTheCompactViewOffersSixteenBySixteen) {
  Open();
  Control<ui::TRadioButton>(*form_, L"rbCompact")->SetChecked(true);
  const int row = RowOf(L"XStatusPic");
  form_->Document().Objects()->GetItem(row).Coords.Width = 0;
  // Showing it asks already: the box changes from the visible first row's state.
  answers_ = {IDNO};
  Select(row);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], L"Width or/and Height of item is Zero\r\nReset to default value ?");
  EXPECT_EQ(buttonSets_[0], static_cast<UINT>(MB_YESNO));
  layout::TDisplayObject& o = Selected();
  EXPECT_FALSE(o.Visible);
  EXPECT_EQ(o.Coords.Width, 0);
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  answers_ = {IDNO};
  // No keeps the zero size while the Visible change itself still happens.
  Control<ui::TCheckBox>(*form_, L"cbVisible")->SetChecked(true);
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_TRUE(o.Visible);
  EXPECT_EQ(o.Coords.Width, 0);
  answers_ = {IDYES};
  // Yes writes 16 by 16 as well as the Visible change.
  Control<ui::TCheckBox>(*form_, L"cbVisible")->SetChecked(false);
  EXPECT_FALSE(o.Visible);
  EXPECT_EQ(o.Coords.Width, 16);
  EXPECT_EQ(o.Coords.Height, 16);
  // Yes while a selection fills the panel writes 16 x 16 into the newly shown object.
  const int other = RowOf(L"SubContactsArea");
  // A height of 0 with a width of 5 is enough to ask, and Yes replaces both.
  form_->Document().Objects()->GetItem(other).Coords.Height = 0;
  form_->Document().Objects()->GetItem(other).Coords.Width = 5;
  // Another row is selected first, so selecting the changed row makes the panel fill from it.
  Select(RowOf(L"Avatar"));
  answers_ = {IDYES};
  Select(other);
  EXPECT_EQ(form_->Document().Objects()->GetItem(other).Coords.Width, 16);
  EXPECT_EQ(form_->Document().Objects()->GetItem(other).Coords.Height, 16);
  EXPECT_FALSE(form_->Document().Objects()->GetItem(other).Visible);
  // The full view never asks.
  const std::size_t asked = questions_.size();
  Control<ui::TRadioButton>(*form_, L"rbFull")->SetChecked(true);
  form_->Document().Objects()->GetItem(0).Coords.Width = 0;
  Select(0);
  Control<ui::TCheckBox>(*form_, L"cbVisible")
      ->SetChecked(!Control<ui::TCheckBox>(*form_, L"cbVisible")->Checked());
  EXPECT_EQ(questions_.size(), asked);
}

// ---------------------------------------------------------------------------------
// The file commands

TEST_F(EditorWindow, ClosingAsksOnlyAboutUnsavedChanges) {
  // Nothing open: the window hides without a question.
  EXPECT_EQ(Close(), ui::TCloseAction::caHide);
  Open();
  EXPECT_EQ(Close(), ui::TCloseAction::caHide);
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"44");
  const std::string before = Bytes(layoutFile_);

  answers_ = {IDCANCEL};
  // Cancel keeps the window open and saves nothing.
  EXPECT_EQ(Close(), ui::TCloseAction::caNone);
  EXPECT_EQ(questions_.back(), L"Save changes in \r\n\"" + layoutFile_ + L"\" ?");
  EXPECT_EQ(buttonSets_.back(), static_cast<UINT>(MB_YESNOCANCEL));
  answers_ = {IDNO};
  // No hides without saving, but the layout stays modified, so the next close asks again.
  EXPECT_EQ(Close(), ui::TCloseAction::caHide);
  EXPECT_EQ(Bytes(layoutFile_), before);
  answers_ = {IDYES};
  EXPECT_EQ(Close(), ui::TCloseAction::caHide);
  layout::TDisplayObjects reread;
  reread.LoadFromFile(layoutFile_);
  EXPECT_EQ(reread.FFullViewProps->Height, 44);
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
}

TEST_F(EditorWindow, YesFollowedByACancelledSaveDialogKeepsTheWindowOpen) {
  Open();
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"44");
  // With an empty name, Yes leads to the save dialog, which an empty fileNames_ cancels.
  form_->Document().SetFileName(L"");  // a layout without a name: Save goes through Save As
  answers_ = {IDYES};
  EXPECT_EQ(Close(), ui::TCloseAction::caNone);
  EXPECT_EQ(dialogs_, std::vector<bool>{true});
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  // Opening another file is abandoned the same way.
  answers_ = {IDYES};
  // The second dialog is cancelled too, so the open is abandoned and the unsaved change is kept.
  EXPECT_FALSE(form_->Document().Open(layoutFile_));
  EXPECT_EQ(form_->Document().Objects()->FFullViewProps->Height, 44);
}

TEST_F(EditorWindow, AFailedSaveInTheQuestionKeepsTheWindowOpen) {
  Open();
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"44");
  // A folder that does not exist makes the save in the question fail.
  form_->Document().SetFileName(folder_.File(L"no such folder\\x.cfg"));
  answers_ = {IDYES};
  ui::TCloseAction action = ui::TCloseAction::caHide;
  // The save's error leaves FormClose as an exception, but the action was already set to caNone.
  EXPECT_ANY_THROW(form_->FormClose(form_.get(), action));
  EXPECT_EQ(action, ui::TCloseAction::caNone);
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
}

TEST_F(EditorWindow, OpenAsksFirstAndEachAnswerDecidesWhatHappens) {
  Open();
  const std::wstring other = folder_.File(L"other.cfg");
  // The other file has ShowDelimiter off, so the open layout can be told from the first.
  WriteDefaultLayout(other, false);
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"44");

  fileNames_ = {other};
  // Cancel leaves the open layout and its unsaved change in place.
  answers_ = {IDCANCEL};
  Control<ui::TToolButton>(*form_, L"tbOpen")->Click();
  EXPECT_EQ(form_->Document().FileName(), layoutFile_);
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());

  fileNames_ = {other};
  // No opens the other file without saving; the first file still holds its entry height of 52.
  answers_ = {IDNO};
  Control<ui::TToolButton>(*form_, L"tbOpen")->Click();
  EXPECT_EQ(form_->Document().FileName(), other);
  EXPECT_FALSE(form_->Document().Objects()->ShowDelimiter);
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  layout::TDisplayObjects reread;
  reread.LoadFromFile(layoutFile_);
  EXPECT_EQ(reread.FFullViewProps->Height, 52);

  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"45");
  fileNames_ = {layoutFile_};
  // Yes first saves the layout that is open, now the other file, with 45, and then opens the
  // first.
  answers_ = {IDYES};
  Control<ui::TToolButton>(*form_, L"tbOpen")->Click();
  EXPECT_EQ(form_->Document().FileName(), layoutFile_);
  reread.LoadFromFile(other);
  EXPECT_EQ(reread.FFullViewProps->Height, 45);

  // A cancelled dialog changes nothing; the layout is unmodified, so no question is asked.
  fileNames_ = {std::nullopt};
  Control<ui::TToolButton>(*form_, L"tbOpen")->Click();
  EXPECT_EQ(form_->Document().FileName(), layoutFile_);
}

TEST_F(EditorWindow, AFileThatFailsToLoadLeavesTheOpenLayoutAsItWas) {
  Open();
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"44");
  const std::wstring caption = Caption();
  // Each bad text is written over the same file; the modified layout asks first, and No lets the
  // load go on until it throws.
  for (const char* text : {"[]", "{\"ShowDelimiter\": null}"}) {
    folder_.Write(L"bad.cfg", text);
    answers_ = {IDNO};
    // The failed load leaves the model, the file name, the caption and the modified state as they
    // were.
    EXPECT_THROW(form_->Document().Open(folder_.File(L"bad.cfg")), layout::LayoutError) << text;
    EXPECT_EQ(form_->Document().Objects()->FFullViewProps->Height, 44);
    EXPECT_EQ(form_->Document().FileName(), layoutFile_);
    EXPECT_EQ(Caption(), caption);
    EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  }
  answers_ = {IDNO};
  // A missing file throws too and leaves the open layout in place.
  EXPECT_ANY_THROW(form_->Document().Open(folder_.File(L"missing.cfg")));
  EXPECT_EQ(form_->Document().FileName(), layoutFile_);
}

TEST_F(EditorWindow, AMissingPictureModuleStopsTheOpen) {
  // A nonzero module result stops the open with a message, with no layout left open.
  graphResult_ = 11;
  EXPECT_FALSE(form_->Document().Open(layoutFile_));
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"Sorry, Can't find graph.dll"});
  EXPECT_EQ(form_->Document().Objects(), nullptr);
  EXPECT_EQ(Caption(), L"Nimbrel Editor");
}

TEST_F(EditorWindow, SaveAsAppendsTheExtensionAndReopensTheSavedFile) {
  Open();
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"44");
  // A name without the extension gets ".cfg" appended, and the saved file is then opened, so it is
  // unmodified.
  fileNames_ = {folder_.File(L"copy")};
  Control<ui::TToolButton>(*form_, L"tbSaveAs")->Click();
  EXPECT_EQ(form_->Document().FileName(), folder_.File(L"copy.cfg"));
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  EXPECT_EQ(form_->Document().Objects()->FFullViewProps->Height, 44);

  // An existing file under the appended name is replaced only when the user agrees.
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"46");
  const std::string before = Bytes(folder_.File(L"copy.cfg"));
  fileNames_ = {folder_.File(L"copy")};
  // copy.cfg exists now, so replacing it is asked; No leaves its bytes and the modified state.
  answers_ = {IDNO};
  Control<ui::TToolButton>(*form_, L"tbSaveAs")->Click();
  EXPECT_EQ(Bytes(folder_.File(L"copy.cfg")), before);
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());

  // The extension check is case-sensitive: ".CFG" is not taken as ".cfg", and no question is asked
  // because the new name does not exist yet.
  fileNames_ = {folder_.File(L"upper.CFG")};
  Control<ui::TToolButton>(*form_, L"tbSaveAs")->Click();
  EXPECT_EQ(form_->Document().FileName(), folder_.File(L"upper.CFG.cfg"));

  // Into a folder without a picture module: written, but the open file stays.
  graphResult_ = 11;
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"47");
  fileNames_ = {folder_.File(L"elsewhere.cfg")};
  Control<ui::TToolButton>(*form_, L"tbSaveAs")->Click();
  EXPECT_TRUE(fs::exists(fs::path(folder_.File(L"elsewhere.cfg"))));
  EXPECT_EQ(messages_.back(), L"Sorry, Can't find graph.dll");
  EXPECT_EQ(form_->Document().FileName(), folder_.File(L"upper.CFG.cfg"));
}

TEST_F(EditorWindow, NewNeedsTheSkinsFilesBesideTheChosenName) {
  Open();
  TTempFolder skin;
  const std::wstring name = skin.File(L"new.cfg");
  fileNames_ = {name};
  // New checks the chosen name's folder for graph.dll first.
  Control<ui::TToolButton>(*form_, L"tbNew")->Click();
  EXPECT_EQ(messages_.back(), L"Sorry, Can't find graph.dll");
  // Only the presence of these files is checked here; the module loader itself is stubbed.
  skin.Write(L"graph.dll", "MZ");
  fileNames_ = {name};
  Control<ui::TToolButton>(*form_, L"tbNew")->Click();
  // With graph.dll present, tincala.ini is checked next, and the open layout stays.
  EXPECT_EQ(messages_.back(), L"Sorry, Can't find tincala.ini");
  EXPECT_EQ(form_->Document().FileName(), layoutFile_);
  skin.Write(L"tincala.ini", "[VelmoraColors]\r\n");

  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"44");
  fileNames_ = {name};
  // The open layout is modified, so New asks; Cancel keeps it.
  answers_ = {IDCANCEL};
  Control<ui::TToolButton>(*form_, L"tbNew")->Click();
  EXPECT_EQ(form_->Document().FileName(), layoutFile_);
  EXPECT_EQ(form_->Document().Objects()->FFullViewProps->Height, 44);

  fileNames_ = {name};
  answers_ = {IDNO};
  // No starts a new layout named as chosen, with default heights and ShowDelimiter off, without
  // writing the file.
  Control<ui::TToolButton>(*form_, L"tbNew")->Click();
  EXPECT_EQ(form_->Document().FileName(), name);
  EXPECT_EQ(Caption(), ui::Application.EffectiveTitle() + L" - " + name);
  EXPECT_FALSE(form_->Document().Objects()->ShowDelimiter);
  EXPECT_EQ(form_->Document().Objects()->FFullViewProps->Height, 52);
  EXPECT_EQ(form_->Document().Objects()->FCompactViewProps->Height, 36);
  EXPECT_FALSE(fs::exists(fs::path(name)));
  EXPECT_TRUE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());  // left as it was
  // Only Save creates the file.
  Control<ui::TToolButton>(*form_, L"tbSave")->Click();
  EXPECT_TRUE(fs::exists(fs::path(name)));

  // A cancelled dialog keeps the new layout.
  fileNames_ = {std::nullopt};
  Control<ui::TToolButton>(*form_, L"tbNew")->Click();
  EXPECT_EQ(form_->Document().FileName(), name);

  // Yes saves the open layout first.
  Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->SetText(L"48");
  const std::wstring second = skin.File(L"second.cfg");
  fileNames_ = {second};
  // Yes saves the modified layout to its own file before starting the next one.
  answers_ = {IDYES};
  Control<ui::TToolButton>(*form_, L"tbNew")->Click();
  EXPECT_EQ(form_->Document().FileName(), second);
  layout::TDisplayObjects reread;
  reread.LoadFromFile(name);
  EXPECT_EQ(reread.FFullViewProps->Height, 48);
}

// A drop handle as the shell makes it, for the given names.
HDROP MakeDrop(const std::vector<std::wstring>& names) {
  // Each name takes its characters and a terminating NUL, plus one NUL ending the list: two names
  // of 10 characters need 23.
  std::size_t chars = 1;
  for (const auto& n : names) chars += n.size() + 1;
  // GHND zero-fills the memory, so every terminator is already in place after the copies.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the offset of the names from the start of the block, and fWide marks them as wide
  // characters.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const auto& n : names) {
    std::copy(n.begin(), n.end(), text);
    text += n.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(EditorWindow, DroppedFiles) {
  const std::wstring upper = folder_.File(L"UPPER.CFG");
  WriteDefaultLayout(upper);
  // A file not ending in .cfg is ignored without a message.
  form_->WMDropFiles(MakeDrop({folder_.File(L"notes.txt")}));
  EXPECT_EQ(form_->Document().Objects(), nullptr);
  EXPECT_TRUE(messages_.empty());

  // An upper-case .CFG is accepted when dropped.
  form_->WMDropFiles(MakeDrop({upper}));
  EXPECT_EQ(form_->Document().FileName(), upper);

  // Two files give the message, yet the first dropped name ends up as the open file.
  form_->WMDropFiles(MakeDrop({layoutFile_, upper}));
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"single file only !"});
  EXPECT_EQ(form_->Document().FileName(), layoutFile_);

  // A name longer than 260 characters arrives whole.
  const std::wstring longFolder = L"C:\\" + std::wstring(300, L'd') + L"\\";
  // The open stops at the module check; only the path asked for matters, which shows the long name
  // was not cut.
  graphResult_ = 11;
  form_->WMDropFiles(MakeDrop({longFolder + L"x.cfg"}));
  EXPECT_EQ(graphPaths_.back(), longFolder + L"graph.dll");
}

TEST_F(EditorWindow, ShowingTheWindowOpensTheDefaultLayoutBesideTheProgram) {
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const fs::path skin = fs::path(program).parent_path() / L"_skin";
  const bool existed = fs::exists(skin);
  // The test skips when a _skin folder already exists beside the test program, or when the first
  // argument is a file.
  if (existed) GTEST_SKIP() << "the test program's folder has a _skin folder of its own";
  const auto args = common::CommandLineArgs();
  if (!args.empty() && fs::is_regular_file(fs::path(args.front()))) GTEST_SKIP() << "a file argument";

  // With no _skin folder, showing opens nothing and asks for no module.
  form_->FormShow(form_.get());
  EXPECT_EQ(form_->Document().Objects(), nullptr);
  EXPECT_TRUE(graphPaths_.empty());

  fs::create_directories(skin);
  WriteDefaultLayout((skin / L"extended.cfg").wstring());
  form_->FormShow(form_.get());
  std::error_code ignored;
  // The folder is removed right after the show, before any expectation is checked.
  fs::remove_all(skin, ignored);
  EXPECT_EQ(form_->Document().FileName(), (skin / L"extended.cfg").wstring());
  EXPECT_EQ(graphPaths_, std::vector<std::wstring>{(skin / L"graph.dll").wstring()});
}

// ---------------------------------------------------------------------------------
// The keyboard walk of the window and its placement at a large pixels-per-inch value

HWND PressTab(ui::TForm& form, bool back) {
  // Shift is held through an optional, so it is released when the function returns.
  std::optional<TKeyHeld> shift;
  if (back) shift.emplace(VK_SHIFT);
  // The Tab press is handed straight to DialogKey for the focused window, as the message loop
  // would do.
  MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(form.DialogKey(message));
  return GetFocus();
}

TEST_F(EditorWindow, TabWalksEveryControlInTabOrderAndShiftTabWalksBack) {
  ShowWindow(form_->Handle(), SW_SHOWNORMAL);
  SetForegroundWindow(form_->Handle());
  Control<ui::TLabeledEdit>(*form_, L"leLeftOffset")->SetFocus();
  ASSERT_EQ(GetFocus(), Control<ui::TLabeledEdit>(*form_, L"leLeftOffset")->Handle());
  std::vector<HWND> forward{GetFocus()};
  // At most 200 presses; the walk stops once the focus is back where it started.
  for (int i = 0; i < 200; ++i) {
    const HWND next = PressTab(*form_, false);
    if (next == forward.front()) break;
    forward.push_back(next);
  }
  ASSERT_EQ(GetFocus(), forward.front()) << "Tab does not come round";
  // Every control of the page is reached, in its tab order, right after the first.
  const std::vector<HWND> page = {Control<ui::TLabeledEdit>(*form_, L"leLeftOffset")->Handle(),
                                  Control<ui::TCheckBox>(*form_, L"cbLeftRelative")->Handle(),
                                  Control<ui::TCheckBox>(*form_, L"cbOffsetFromLeft")->Handle(),
                                  Control<ui::TLabeledEdit>(*form_, L"leTop")->Handle(),
                                  Control<ui::TCheckBox>(*form_, L"cbTopRelative")->Handle(),
                                  Control<ui::TCheckBox>(*form_, L"cbOffsetFromTop")->Handle(),
                                  Control<ui::TLabeledEdit>(*form_, L"leWidth")->Handle(),
                                  Control<ui::TCheckBox>(*form_, L"cbWidthRelative")->Handle(),
                                  Control<ui::TLabeledEdit>(*form_, L"leHeight")->Handle(),
                                  Control<ui::TCheckBox>(*form_, L"cbHeightRelative")->Handle()};
  for (HWND h : page) EXPECT_NE(std::find(forward.begin(), forward.end(), h), forward.end());
  for (HWND h : {Control<ui::TListBox>(*form_, L"lbObjects")->Handle(),
                 Control<ui::TCheckBox>(*form_, L"cbFixed")->Handle(),
                 Control<ui::TCheckBox>(*form_, L"cbVisible")->Handle(),
                 Control<ui::TPageControl>(*form_, L"pcCoords")->Handle(),
                 Control<ui::TLabeledEdit>(*form_, L"leContactHeight")->Handle()}) {
    EXPECT_NE(std::find(forward.begin(), forward.end(), h), forward.end());
  }
  // No window appears twice, so the walk is one ring.
  EXPECT_EQ(std::set<HWND>(forward.begin(), forward.end()).size(), forward.size());
  // Shift+Tab walks the same ring backwards.
  std::vector<HWND> backward{GetFocus()};
  for (std::size_t i = 1; i < forward.size(); ++i) backward.push_back(PressTab(*form_, true));
  // The i-th Shift+Tab must reach the window that was i presses from the end of the forward walk.
  for (std::size_t i = 1; i < forward.size(); ++i) EXPECT_EQ(backward[i], forward[forward.size() - i]) << i;
  ShowWindow(form_->Handle(), SW_HIDE);
}

TEST_F(EditorWindow, AnEditShowsTheStoredNumberOnceTheFocusLeavesItAndAfterEnter) {
  Open();
  ShowWindow(form_->Handle(), SW_SHOWNORMAL);
  SetForegroundWindow(form_->Handle());
  const int row = RowOf(L"Avatar");
  const HWND edit = Control<ui::TLabeledEdit>(*form_, L"leWidth")->Handle();
  const struct {
    const wchar_t* Typed;
    bool Enter;  // else Tab leaves the edit
    std::int32_t Stored;
  } cases[] = {
      {L"1e3", false, 1}, {L"99999", true, 1000}, {L"12a3", false, 12}, {L"abc", true, 32}, {L"-7", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(common::WideToUtf8(c.Typed));
    // The width is reset to 32 and the row selected again before each case.
    form_->Document().Objects()->GetItem(row).Coords.Width = 32;
    Select(row);
    Control<ui::TLabeledEdit>(*form_, L"leWidth")->SetFocus();
    ASSERT_EQ(GetFocus(), edit);
    // Home, then Shift+End: what is typed replaces the whole text.
    PressKey(*form_, edit, VK_HOME);
    {
      const TKeyHeld shift(VK_SHIFT);
      PressKey(*form_, edit, VK_END);
    }
    for (const wchar_t* k = c.Typed; *k; ++k)
      PressKey(*form_, edit, *k == L'-' ? VK_OEM_MINUS : static_cast<UINT>(std::towupper(*k)));
    EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(),
              c.Typed);                                    // what is being typed stays while typing
    Control<ui::TToolButton>(*form_, L"tbSave")->Click();  // a tool button leaves the focus where it is
    if (c.Enter) {
      PressKey(*form_, edit, VK_RETURN);
    } else {
      EXPECT_EQ(PressTab(*form_, false), Control<ui::TCheckBox>(*form_, L"cbWidthRelative")->Handle());
    }
    // Leaving the edit, by Enter or Tab, makes it show the number that was stored.
    EXPECT_EQ(Control<ui::TLabeledEdit>(*form_, L"leWidth")->Text(), std::to_wstring(c.Stored));
    EXPECT_FALSE(
        Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());  // showing what is stored changes nothing
    layout::TDisplayObjects saved;
    // The save during typing already wrote the stored number.
    saved.LoadFromFile(layoutFile_);
    EXPECT_EQ(saved.FFullViewProps->GetItem(row).Coords.Width, c.Stored);
  }
  ShowWindow(form_->Handle(), SW_HIDE);
}

TEST_F(EditorWindow, TheArrowKeysMoveBetweenTheViewButtonsAndTheCheckedOneIsTheTabStop) {
  Open();
  ShowWindow(form_->Handle(), SW_SHOWNORMAL);
  SetForegroundWindow(form_->Handle());
  Control<ui::TRadioButton>(*form_, L"rbFull")->SetFocus();
  ASSERT_EQ(GetFocus(), Control<ui::TRadioButton>(*form_, L"rbFull")->Handle());
  const struct {
    UINT Key;
    bool Compact;
  } keys[] = {{VK_DOWN, true}, {VK_DOWN, false}, {VK_RIGHT, true}, {VK_LEFT, false},
              {VK_UP, true},   {VK_UP, false},   {VK_SPACE, false}};
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k.Key);
    PressKey(*form_, GetFocus(), k.Key);
    ui::TRadioButton* const checked = k.Compact ? Control<ui::TRadioButton>(*form_, L"rbCompact")
                                                : Control<ui::TRadioButton>(*form_, L"rbFull");
    ui::TRadioButton* const other = k.Compact ? Control<ui::TRadioButton>(*form_, L"rbFull")
                                              : Control<ui::TRadioButton>(*form_, L"rbCompact");
    EXPECT_EQ(GetFocus(), checked->Handle());
    EXPECT_TRUE(checked->Checked());
    EXPECT_FALSE(other->Checked());
    EXPECT_EQ(form_->Document().Objects()->CurrentView,
              k.Compact ? form_->Document().Objects()->FCompactViewProps.get()
                        : form_->Document().Objects()->FFullViewProps.get());
    // Tab leaves the group and Shift+Tab comes back to the checked button only.
    const HWND after = PressTab(*form_, false);
    EXPECT_NE(after, other->Handle());
    EXPECT_EQ(PressTab(*form_, true), checked->Handle());
  }
  // Switching views marks nothing modified.
  EXPECT_FALSE(Control<ui::TToolButton>(*form_, L"tbSave")->Enabled());
  ShowWindow(form_->Handle(), SW_HIDE);
}

// Every row is as high as the first: 16 pixels at 96 pixels per inch, the window's scaled
// 16 at another.
TEST(EditorWindowRows, AreOneHeightSixteenPixelsAt96AndScaledWithTheWindowElsewhere) {
  for (const std::int32_t ppi : {96, 144}) {
    ui::ReadComponentResourceHook = &ReadEnglish;
    auto form = std::make_unique<TNimbrelEditorForm>(ppi);
    ui::ReadComponentResourceHook = nullptr;
    ui::TListBox& list = *Control<ui::TListBox>(*form, L"lbObjects");
    // Forty rows are set, more than the list shows, so row 39 is measured off screen too.
    list.SetCount(40);
    // At 144 pixels per inch the height is read from the list itself, which must be taller than
    // 16.
    const int height = ppi == 96 ? 16 : list.ItemHeight();
    if (ppi != 96) {
      EXPECT_GT(height, 16);
    }
    for (const int row : {0, 1, 39}) {
      const RECT r = list.ItemRect(row);
      EXPECT_EQ(r.bottom - r.top, height) << ppi << " ppi, row " << row;
      if (row < 2) {
        EXPECT_EQ(r.top, height * row) << ppi << " ppi";
      }
    }
    form->DestroyHandle();
  }
}

TEST(EditorWindowPlacement, AWindowLargerThanTheScreenKeepsItsTitleBarOnIt) {
  ui::ReadComponentResourceHook = &ReadEnglish;
  // At 960 pixels per inch the scaled window would exceed the screen; its width must fit the work
  // area, and its top must lie inside it.
  auto form = std::make_unique<TNimbrelEditorForm>(960);
  ui::ReadComponentResourceHook = nullptr;
  RECT work{}, r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(form->Handle(), &r);
  EXPECT_LE(r.right - r.left, work.right - work.left);
  EXPECT_GE(r.left, work.left);
  EXPECT_GE(r.top, work.top);
  EXPECT_LT(r.top, work.bottom);
  form->DestroyHandle();
}

}  // namespace
}  // namespace editor
