// The maker of each component by its description class name.
#include "ui/controls.h"

#include <functional>
#include <string_view>
#include <utility>

namespace ui {

std::unique_ptr<TComponent> CreateComponent(TForm& owner, const std::wstring& name,
                                            const std::wstring& className) {
  using TMaker = std::function<std::unique_ptr<TComponent>()>;
  const std::pair<std::wstring_view, TMaker> makers[] = {
      {L"TPanel", [&] { return std::make_unique<TPanel>(owner, name, className); }},
      {L"TGroupBox", [&] { return std::make_unique<TGroupBox>(owner, name, className); }},
      {L"TPageControl", [&] { return std::make_unique<TPageControl>(owner, name, className); }},
      {L"TTabSheet", [&] { return std::make_unique<TTabSheet>(owner, name, className); }},
      {L"TToolBar", [&] { return std::make_unique<TToolBar>(owner, name, className); }},
      {L"TToolButton", [&] { return std::make_unique<TToolButton>(owner, name, className); }},
      {L"TCheckBox", [&] { return std::make_unique<TCheckBox>(owner, name, className, false); }},
      {L"TCheckBoxW", [&] { return std::make_unique<TCheckBox>(owner, name, className, true); }},
      {L"TRadioButton", [&] { return std::make_unique<TRadioButton>(owner, name, className, false); }},
      {L"TRadioButtonW", [&] { return std::make_unique<TRadioButton>(owner, name, className, true); }},
      {L"TButton", [&] { return std::make_unique<TButton>(owner, name, className, false); }},
      {L"TButtonW", [&] { return std::make_unique<TButton>(owner, name, className, true); }},
      {L"TMemo", [&] { return std::make_unique<TMemo>(owner, name, className, false); }},
      {L"TMemoW", [&] { return std::make_unique<TMemo>(owner, name, className, true); }},
      {L"TLabeledEdit", [&] { return std::make_unique<TLabeledEdit>(owner, name, className); }},
      {L"TUpDown", [&] { return std::make_unique<TUpDown>(owner, name, className); }},
      {L"TListBox", [&] { return std::make_unique<TListBox>(owner, name, className); }},
      {L"TColorBox", [&] { return std::make_unique<TColorBox>(owner, name, className); }},
      {L"TPaintBox", [&] { return std::make_unique<TPaintBox>(owner, name, className); }},
      {L"TTimer", [&] { return std::make_unique<TTimer>(owner, name, className); }},
      {L"TImageList", [&] { return std::make_unique<TImageList>(owner, name, className); }},
  };
  for (const auto& [cls, make] : makers) {
    if (SameName(cls, className)) return make();
  }
  return nullptr;
}

}  // namespace ui
