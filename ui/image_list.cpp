// Image lists of PNG pictures.
#include "ui/image_list.h"

#include "ui/form.h"
#include "ui/loader.h"
#include "ui/resources.h"

namespace ui {

// ---------------------------------------------------------------------------------
// TImageList

TImageList::TImageList(TForm& owner, std::wstring name, std::wstring className)
    : TComponent(owner, std::move(name), std::move(className)) {}

bool TImageList::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Width")) {
    width_ = loader.Int(p);
  } else if (SameName(n, L"Height")) {
    height_ = loader.Int(p);
  } else if (SameName(n, L"Pictures")) {
    if (p.Value.Kind != TFormValue::TKind::Items) loader.Fail(p.Line, "Pictures must be an item list");
    names_.clear();
    nameLines_.clear();
    for (const TFormItem& item : p.Value.Items) {
      if (item.Properties.size() != 1 || !SameName(item.Properties[0].Name, L"Name")) {
        loader.Fail(item.Line, "a picture item holds exactly its Name");
      }
      names_.push_back(loader.String(item.Properties[0]));
      nameLines_.push_back(item.Line);
    }
  } else if (SameName(n, L"ColorDepth")) {
    if (loader.Choice(p, {L"cd32Bit", L"cdDeviceDependent"}) != 0) {
      loader.Fail(p.Line, "image lists hold 32-bit pictures");
    }
  } else if (SameName(n, L"Left") || SameName(n, L"Top")) {
    loader.Int(p);  // where the designer showed it
  } else {
    return false;
  }
  return true;
}

void TImageList::CreateHandle(TLoader& loader) {
  if (width_ <= 0 || height_ <= 0) loader.Fail(0, MessageText(Name()) + ": image size must be positive");
  handle_.reset(ImageList_Create(width_, height_, ILC_COLOR32, static_cast<int>(names_.size()), 4));
  if (!handle_) throw std::runtime_error("cannot create the image list " + MessageText(Name()));
  for (std::size_t i = 0; i < names_.size(); ++i) {
    std::wstring resource;
    for (const wchar_t c : names_[i])
      resource += (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    const auto bytes = FindResourceBytes(Owner().ResourceModule(), resource, L"PNG");
    if (!bytes) loader.Fail(nameLines_[i], "no PNG resource " + MessageText(resource));
    TPicture picture;
    try {
      picture = TPicture::FromPng(*bytes);
    } catch (const std::exception& e) {
      loader.Fail(nameLines_[i], MessageText(resource) + ": " + e.what());
    }
    if (picture.Width() != width_ || picture.Height() != height_) {
      loader.Fail(nameLines_[i], MessageText(resource) + " is " + std::to_string(picture.Width()) + "x" +
                                     std::to_string(picture.Height()) + ", the list holds " +
                                     std::to_string(width_) + "x" + std::to_string(height_));
    }
    const TBitmapHandle dib = picture.CreateDib();
    if (ImageList_Add(handle_.get(), dib.get(), nullptr) < 0) {
      throw std::runtime_error("cannot add a picture to " + MessageText(Name()));
    }
    pictures_.push_back(std::move(picture));
  }
}

void TImageList::Draw(HDC dc, int x, int y, int index) const {
  ImageList_Draw(handle_.get(), index, dc, x, y, ILD_TRANSPARENT);
}

}  // namespace ui
