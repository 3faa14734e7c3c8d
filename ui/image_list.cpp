// Image lists of PNG pictures.
#include "ui/image_list.h"

#include "ui/loader.h"
#include "ui/png_stored.h"
#include "ui/resources.h"

namespace ui {

// ---------------------------------------------------------------------------------
// TImageList

TImageList::TImageList(THost& host, std::wstring name, std::wstring className)
    : TComponent(host, std::move(name), std::move(className)) {}

// Reads one image-list property from the window description and returns false for a name it does
// not know, so the caller can try other readers. Pictures replaces any earlier list and keeps each
// name's line, so that CreateHandle can report a bad picture at its own item.
bool TImageList::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Width")) {
    width_ = loader.Int(p);
  } else if (SameName(n, L"Height")) {
    height_ = loader.Int(p);
  } else if (SameName(n, L"Pictures")) {
    // Fail always throws, so the loop below never runs over a value that is not an item list.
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
    // Only cd32Bit (index 0) is accepted. cdDeviceDependent is recognised but rejected, and any
    // other identifier fails inside Choice.
    if (loader.Choice(p, {L"cd32Bit", L"cdDeviceDependent"}) != 0) {
      loader.Fail(p.Line, "image lists hold 32-bit pictures");
    }
  } else if (SameName(n, L"Left") || SameName(n, L"Top")) {
    // Read only to check that it is an integer; the value is dropped.
    loader.Int(p);  // where the designer showed it
  } else {
    return false;
  }
  return true;
}

// Runs after all properties are read. It checks the size and each picture's header against the
// list's size, failing at the picture's own line, and leaves pictures_ with one empty slot per
// resource for Picture to fill.
void TImageList::CreateHandle(TLoader& loader) {
  if (width_ <= 0 || height_ <= 0) loader.Fail(0, MessageText(Name()) + ": image size must be positive");
  // Each picture is checked now, from its header; it is decoded on first use.
  for (std::size_t i = 0; i < names_.size(); ++i) {
    std::wstring resource;
    // Only ASCII a-z are upper-cased; every other character is kept, e.g. "open_file" becomes the
    // resource "OPEN_FILE".
    for (const wchar_t c : names_[i])
      resource += (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    const auto bytes = FindResourceBytes(Host().ResourceModule(), resource, L"PNG");
    if (!bytes) loader.Fail(nameLines_[i], "no PNG resource " + MessageText(resource));
    const auto size = PngSize(*bytes);
    if (!size) loader.Fail(nameLines_[i], MessageText(resource) + ": not a PNG picture");
    // For example, a 24x24 picture in a list of the default 16x16 fails here, before anything is
    // decoded.
    if (size->first != width_ || size->second != height_) {
      loader.Fail(nameLines_[i], MessageText(resource) + " is " + std::to_string(size->first) + "x" +
                                     std::to_string(size->second) + ", the list holds " +
                                     std::to_string(width_) + "x" + std::to_string(height_));
    }
    resources_.push_back(std::move(resource));
  }
  pictures_.resize(resources_.size());
}

// at() throws out_of_range for a bad index before resources_ is indexed. A failed decode leaves
// the slot empty, so the next call tries again, and the decoded size is checked once more here.
const TPicture& TImageList::Picture(int index) const {
  std::optional<TPicture>& picture = pictures_.at(static_cast<std::size_t>(index));
  if (picture) return *picture;
  const std::wstring& resource = resources_[static_cast<std::size_t>(index)];
  const auto bytes = FindResourceBytes(Host().ResourceModule(), resource, L"PNG");
  if (!bytes) throw std::runtime_error("no PNG resource " + MessageText(resource));
  TPicture decoded;
  try {
    decoded = TPicture::FromPng(*bytes);
  } catch (const std::exception& e) {
    throw std::runtime_error(MessageText(resource) + ": " + e.what());
  }
  if (decoded.Width() != width_ || decoded.Height() != height_) {
    throw std::runtime_error(MessageText(resource) + " is " + std::to_string(decoded.Width()) + "x" +
                             std::to_string(decoded.Height()) + ", the list " + MessageText(Name()) +
                             " holds " + std::to_string(width_) + "x" + std::to_string(height_));
  }
  // emplace returns the cached picture. Only CreateHandle resizes pictures_, so the reference
  // stays valid while the list lives.
  return picture.emplace(std::move(decoded));
}

HIMAGELIST TImageList::Handle() const {
  if (handle_) return handle_.get();
  // The list is built in a local owner, so a throw partway through destroys it and leaves handle_
  // empty for a later retry. Its initial capacity is Count(), and it grows by 4.
  TImageListHandle made(ImageList_Create(width_, height_, ILC_COLOR32, Count(), 4));
  if (!made) throw std::runtime_error("cannot create the image list " + MessageText(Name()));
  for (int i = 0; i < Count(); ++i) {
    // ImageList_Add copies the bitmap into the list, so each DIB is released at the end of its
    // iteration. No mask is passed, so transparency comes from the pictures' own alpha.
    const TBitmapHandle dib = Picture(i).CreateDib();
    if (ImageList_Add(made.get(), dib.get(), nullptr) < 0)
      throw std::runtime_error("cannot add a picture to " + MessageText(Name()));
  }
  handle_ = std::move(made);
  return handle_.get();
}

void TImageList::Draw(HDC dc, int x, int y, int index) const {
  // The first Draw builds the whole list through Handle, decoding every picture, and so may throw.
  ImageList_Draw(Handle(), index, dc, x, y, ILD_TRANSPARENT);
}

}  // namespace ui
