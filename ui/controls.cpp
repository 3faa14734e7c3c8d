// The maker of each component by its description class name.
#include "ui/controls.h"

#include <functional>
#include <string_view>
#include <utility>

namespace ui {

// Each lambda captures host, name and className by reference, which holds because every maker runs
// before this function returns. The "W" names create the same classes as the plain ones. The
// written className is passed on, so ClassName() reports the name the description used. A name not
// in the table gives nullptr, and the caller decides what to do with it.
std::unique_ptr<TComponent> CreateComponent(THost& host, const std::wstring& name,
                                            const std::wstring& className) {
  using TMaker = std::function<std::unique_ptr<TComponent>()>;
  // The table is rebuilt on every call. Its names are all distinct, so the order of the entries
  // does not affect which maker runs.
  const std::pair<std::wstring_view, TMaker> makers[] = {
      {L"TPanel", [&] { return std::make_unique<TPanel>(host, name, className); }},
      {L"TGroupBox", [&] { return std::make_unique<TGroupBox>(host, name, className); }},
      {L"TPageControl", [&] { return std::make_unique<TPageControl>(host, name, className); }},
      {L"TTabSheet", [&] { return std::make_unique<TTabSheet>(host, name, className); }},
      {L"TToolBar", [&] { return std::make_unique<TToolBar>(host, name, className); }},
      {L"TToolButton", [&] { return std::make_unique<TToolButton>(host, name, className); }},
      {L"TCheckBox", [&] { return std::make_unique<TCheckBox>(host, name, className); }},
      {L"TCheckBoxW", [&] { return std::make_unique<TCheckBox>(host, name, className); }},
      {L"TRadioButton", [&] { return std::make_unique<TRadioButton>(host, name, className); }},
      {L"TRadioButtonW", [&] { return std::make_unique<TRadioButton>(host, name, className); }},
      {L"TButton", [&] { return std::make_unique<TButton>(host, name, className); }},
      {L"TButtonW", [&] { return std::make_unique<TButton>(host, name, className); }},
      {L"TMemo", [&] { return std::make_unique<TMemo>(host, name, className); }},
      {L"TMemoW", [&] { return std::make_unique<TMemo>(host, name, className); }},
      {L"TLabeledEdit", [&] { return std::make_unique<TLabeledEdit>(host, name, className); }},
      {L"TUpDown", [&] { return std::make_unique<TUpDown>(host, name, className); }},
      {L"TListBox", [&] { return std::make_unique<TListBox>(host, name, className); }},
      {L"TColorBox", [&] { return std::make_unique<TColorBox>(host, name, className); }},
      {L"TPaintBox", [&] { return std::make_unique<TPaintBox>(host, name, className); }},
      {L"TTimer", [&] { return std::make_unique<TTimer>(host, name, className); }},
      {L"TImageList", [&] { return std::make_unique<TImageList>(host, name, className); }},
  };
  for (const auto& [cls, make] : makers) {
    // Names are compared with SameName, as property names are elsewhere; the first matching entry
    // makes the component.
    if (SameName(cls, className)) return make();
  }
  return nullptr;
}

}  // namespace ui
