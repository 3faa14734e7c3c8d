// The public calls of an update: Begin, Update and Get (End is in section_writer.cpp).
#include <new>
#include <string_view>

#include "builder/resupdate/child_index.h"

namespace resupdate {
namespace {

// A module up to this size is read rather than mapped: for a small one, mapping and
// letting go of the view cost more than the copy.
constexpr std::size_t kReadModulesUpTo = 1 << 20;

}  // namespace

common::File OpenFileWide(const wchar_t* FileName, bool ReadWrite, bool Create) {
  return common::File::Open(FileName, ReadWrite ? common::FileAccess::ReadWrite : common::FileAccess::Read,
                            ReadWrite ? common::kShareNone : (common::kShareRead | common::kShareWrite),
                            Create ? common::FileCreation::CreateAlways : common::FileCreation::OpenExisting);
}

TResUpdateHandle* BeginResourceUpdate(const wchar_t* FileName, ResBool DeleteExisting) {
  std::uint32_t error = common::kErrorSuccess;
  try {
    if (FileName == nullptr) {
      common::SetLastError(common::kErrorInvalidParameter);
      return nullptr;
    }
    auto h = std::make_unique<TResUpdateHandle>();
    // The name is resolved now, so that End writes this module wherever the current folder
    // has moved by then. The claim keeps other updates out until End has put the new
    // content in place, also in the moment when the module itself is no longer held.
    if (h->Replacement.Inspect(FileName) && h->Replacement.Claim())
      h->FileHandle = OpenFileWide(h->Replacement.TargetPath().c_str(), true, false);
    // What a killed in-place replacement of the module saved goes back before its bytes
    // are read.
    if (h->FileHandle && !common::RemoveLeftoverReplacements(h->Replacement.TargetPath(), &h->FileHandle)) {
      const std::uint32_t failure = common::GetLastError();
      h->FileHandle = common::File();
      common::SetLastError(failure);
    }
    if (h->FileHandle) RemoveLeftoverSpillFiles(common::TempFolder());
    if (h->FileHandle) h->View = common::FileView::Load(h->FileHandle, kReadModulesUpTo);
    if (!h->View) {
      error = common::GetLastError();
    } else if (h->View.size() > 0x7FFFFFFF) {
      // Offsets inside a module are 32-bit and the file is rewritten whole.
      error = common::kErrorFileTooLarge;
    } else {
      error = LocateResourceSection(h->Module(), h->NtHeaders, h->ResourceSection, h->DebugDirectory);
    }
    if (error == common::kErrorSuccess) {
      h->Root = std::make_unique<TResItem>();
      h->Root->IsDir = true;
      if (DeleteExisting == kResFalse) {
        const SectionInfo s = ReadSectionInfo(h->Module(), h->NtHeaders, h->ResourceSection);
        error = ReadResourceTree(h->Module().Part(s.PointerToRawData, s.SizeOfRawData), s.VirtualAddress,
                                 *h->Root);
      }
    }
    if (error == common::kErrorSuccess) return h.release();
    h.reset();
  } catch (const std::bad_alloc&) {
    error = common::kErrorNotEnoughMemory;
  } catch (const pe::OutsideTheBytes&) {
    error = common::kErrorBadExeFormat;
  } catch (...) {
    error = common::kErrorGenFailure;
  }
  common::SetLastError(error);
  return nullptr;
}

ResBool UpdateResourceEntry(TResUpdateHandle* Handle, const wchar_t* ResType, const wchar_t* ResName,
                            std::uint16_t Language, const void* Buffer, std::uint32_t Size) {
  if (Handle == nullptr) return kResTrue;
  for (const wchar_t* typeOrName : {ResType, ResName}) {
    if (IsResourceIdArg(typeOrName)) continue;
    // An empty name would be taken for a numeric entry; the section stores a name's length
    // in 16 bits, so a longer one could never be written.
    const std::size_t length = std::wstring_view(typeOrName).size();
    if (length == 0 || length > kMaxNameLength) {
      common::SetLastError(length == 0 ? common::kErrorInvalidParameter : common::kErrorInvalidData);
      return kResFalse;
    }
  }
  try {
    const TResKey type = KeyOf(ResType), name = KeyOf(ResName);
    const Lookup at = FindEntry(*Handle, type, name, Language);
    if (Buffer == nullptr) {
      DeleteEntry(*Handle, at, name, Language);
      return kResTrue;
    }
    return AddOrReplace(*Handle, at, type, name, Language, Buffer, Size) ? kResTrue : kResFalse;
  } catch (const std::bad_alloc&) {
    common::SetLastError(common::kErrorNotEnoughMemory);
  } catch (...) {
    common::SetLastError(common::kErrorGenFailure);
  }
  return kResFalse;
}

ResBool GetResourceEntry(TResUpdateHandle* Handle, const wchar_t* ResType, const wchar_t* ResName,
                         std::uint16_t Language, const void** Buffer, std::uint32_t* Size) {
  if (Buffer) *Buffer = nullptr;
  if (Size) *Size = 0;
  if (Handle == nullptr) return kResFalse;
  try {
    const Lookup at = FindEntry(*Handle, KeyOf(ResType), KeyOf(ResName), Language);
    if (!Holds(at.language)) return kResFalse;
    if (Buffer) *Buffer = (*at.language)->MappedData;
    if (Size) *Size = (*at.language)->Size;
    return kResTrue;
  } catch (const std::bad_alloc&) {
    common::SetLastError(common::kErrorNotEnoughMemory);
    return kResFalse;
  }
}

TResItem* RootOf(TResUpdateHandle* Handle) { return Handle ? Handle->Root.get() : nullptr; }

std::uint32_t AlignUp(std::uint32_t Value, std::uint32_t Alignment) {
  return static_cast<std::uint32_t>(AlignUp64(Value, Alignment));
}

std::uint64_t AlignUp64(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

}  // namespace resupdate
