/*
 * Turns the parsed values of a window description into typed values for the components reading
 * their properties. Each reader checks the value's kind and, on a mismatch, calls Fail, which
 * throws FormTextError with the property's line and a message naming the current component and
 * property. The loader also holds the scale factor and pixels per inch, looks up the form's event
 * handlers and components by name, and runs queued fixups. ReadCommonProperty reads the fields
 * every control shares.
 */
#include "ui/loader.h"

#include "ui/component.h"
#include "ui/form.h"

namespace ui {

TLoader::TLoader(TForm& form, std::int32_t pixelsPerInch, const THandlerBindings& handlers)
    : form_(form), pixelsPerInch_(pixelsPerInch), handlers_(handlers) {}

void TLoader::SetScale(std::int32_t m, std::int32_t d) {
  scaleM_ = m;
  scaleD_ = d;
}

// Stored heights are for 96 pixels per inch and are rounded with halves away from zero: -11 at 144
// gives -16.5, so -17.
std::int32_t TLoader::FontHeight(std::int32_t storedHeight) const {
  return pixelsPerInch_ == 96 ? storedHeight : MulDivRound(storedHeight, pixelsPerInch_, 96);
}

// Gives "?" when no component is being read; an unnamed component shows its class name in
// parentheses, e.g. "(TLabel)".
std::string TLoader::CurrentName() const {
  if (!current_) return "?";
  std::string name = MessageText(current_->Name());
  if (name.empty()) name = "(" + MessageText(current_->ClassName()) + ")";
  return name;
}

// Fail always throws, so the readers below that end in Fail need no return after it.
void TLoader::Fail(int line, const std::string& message) const { throw FormTextError(line, message); }

namespace {

const char* KindName(TFormValue::TKind kind) {
  switch (kind) {
    case TFormValue::TKind::Integer:
      return "an integer";
    case TFormValue::TKind::Identifier:
      return "an identifier";
    case TFormValue::TKind::String:
      return "a string";
    case TFormValue::TKind::Set:
      return "a set";
    case TFormValue::TKind::List:
      return "a list";
    case TFormValue::TKind::Items:
      return "an item list";
  }
  // Reached only for a kind value outside the listed enumerators.
  return "a value";
}

}  // namespace

std::int32_t TLoader::Int(const TFormProperty& p) const {
  if (p.Value.Kind != TFormValue::TKind::Integer) {
    Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": expected an integer, found " +
                     KindName(p.Value.Kind));
  }
  return p.Value.Integer;
}

bool TLoader::Bool(const TFormProperty& p) const {
  if (p.Value.Kind == TFormValue::TKind::Identifier) {
    // Matched through SameName; any other identifier, and any value that is not an identifier,
    // fails.
    if (SameName(p.Value.Text, L"True")) return true;
    if (SameName(p.Value.Text, L"False")) return false;
  }
  Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": expected True or False");
}

std::wstring TLoader::String(const TFormProperty& p) const {
  if (p.Value.Kind != TFormValue::TKind::String) {
    Fail(p.Line,
         CurrentName() + "." + MessageText(p.Name) + ": expected a string, found " + KindName(p.Value.Kind));
  }
  return p.Value.Text;
}

std::wstring TLoader::Identifier(const TFormProperty& p) const {
  if (p.Value.Kind != TFormValue::TKind::Identifier) {
    Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": expected an identifier, found " +
                     KindName(p.Value.Kind));
  }
  return p.Value.Text;
}

// Returns the position in `names`, so callers cast it to an enum declared in the same order; for
// example, "lbOwnerDrawVariable" among the four list-box styles gives 2.
int TLoader::Choice(const TFormProperty& p, std::initializer_list<std::wstring_view> names) const {
  const std::wstring value = Identifier(p);
  int index = 0;
  for (const std::wstring_view n : names) {
    if (SameName(n, value)) return index;
    ++index;
  }
  Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": unknown value " + MessageText(value));
}

std::vector<std::wstring> TLoader::Set(const TFormProperty& p,
                                       std::initializer_list<std::wstring_view> allowed) const {
  if (p.Value.Kind != TFormValue::TKind::Set) {
    Fail(p.Line,
         CurrentName() + "." + MessageText(p.Name) + ": expected a set, found " + KindName(p.Value.Kind));
  }
  // Every member must be allowed and an empty set passes; the names come back as written, so
  // callers test them with SetHas, which also compares through SameName.
  for (const std::wstring& member : p.Value.Names) {
    bool known = false;
    for (const std::wstring_view a : allowed) known = known || SameName(a, member);
    if (!known)
      Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": unknown member " + MessageText(member));
  }
  return p.Value.Names;
}

bool TLoader::SetHas(const std::vector<std::wstring>& set, std::wstring_view name) const {
  for (const std::wstring& member : set) {
    if (SameName(member, name)) return true;
  }
  return false;
}

TColor TLoader::Color(const TFormProperty& p) const {
  // An integer is taken as the colour as it stands; an identifier must be one ColorFromIdentifier
  // knows.
  if (p.Value.Kind == TFormValue::TKind::Integer) return p.Value.Integer;
  if (p.Value.Kind == TFormValue::TKind::Identifier) {
    if (const auto c = ColorFromIdentifier(p.Value.Text)) return *c;
  }
  Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": expected a colour");
}

std::vector<std::wstring> TLoader::Strings(const TFormProperty& p) const {
  if (p.Value.Kind != TFormValue::TKind::List) {
    // A bad entry fails at the property's line, since entries carry no line of their own; an empty
    // list gives an empty vector.
    Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": expected a list of strings");
  }
  std::vector<std::wstring> out;
  for (const TFormValue& v : p.Value.Values) {
    if (v.Kind != TFormValue::TKind::String) {
      Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": expected a list of strings");
    }
    out.push_back(v.Text);
  }
  return out;
}

std::vector<std::int32_t> TLoader::Integers(const TFormProperty& p) const {
  if (p.Value.Kind != TFormValue::TKind::List) {
    Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": expected a list of integers");
  }
  std::vector<std::int32_t> out;
  for (const TFormValue& v : p.Value.Values) {
    if (v.Kind != TFormValue::TKind::Integer) {
      Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": expected a list of integers");
    }
    out.push_back(v.Integer);
  }
  return out;
}

const TEventHandler& TLoader::FindHandler(const TFormProperty& p) const {
  const std::wstring name = Identifier(p);
  // The first handler whose name matches through SameName wins.
  for (const auto& [handlerName, handler] : handlers_) {
    if (SameName(handlerName, name)) return handler;
  }
  Fail(p.Line, CurrentName() + "." + MessageText(p.Name) + ": the form has no handler " + MessageText(name));
}

TComponent* TLoader::FindComponent(std::wstring_view name) const { return form_.FindComponent(name); }

void TLoader::RunFixups() {
  // Fixups run in the order queued, and the queue is cleared so a second call does not repeat
  // them.
  for (const auto& fixup : fixups_) fixup();
  fixups_.clear();
}

// Returns false for names it does not read, so the caller can go on to its own properties.
bool ReadCommonProperty(const TFormProperty& p, TLoader& loader, const TCommonFields& f) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Left")) {
    f.Design.Left = loader.Int(p);
  } else if (SameName(n, L"Top")) {
    f.Design.Top = loader.Int(p);
  } else if (SameName(n, L"Width")) {
    f.Design.Width = loader.Int(p);
  } else if (SameName(n, L"Height")) {
    f.Design.Height = loader.Int(p);
  } else if (SameName(n, L"Visible")) {
    f.Visible = loader.Bool(p);
  } else if (SameName(n, L"Enabled")) {
    f.Enabled = loader.Bool(p);
  } else if (SameName(n, L"Hint")) {
    f.Hint = loader.String(p);
  } else if (SameName(n, L"ShowHint")) {
    f.ShowHint = loader.Bool(p);
  } else if (SameName(n, L"ParentShowHint")) {
    // True leaves ShowHint unset, to follow the parent. False keeps an explicit ShowHint or sets
    // false when there is none. Order matters: ShowHint = True followed by ParentShowHint = True
    // drops the True.
    if (loader.Bool(p)) {
      f.ShowHint.reset();
    } else if (!f.ShowHint) {
      f.ShowHint = false;
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace ui
