// EndResourceUpdate: lays the tree out as a new resource section and writes the module
// with it.
//
// The new module is written beside the old one and then takes its place (see
// common::FileReplacement), so whatever fails on the way (a full disk, an unreadable spill
// file, a refused rename) leaves the old file exactly as it was, and the module keeps its
// attributes, links and names. Every resource's bytes are copied once, straight into
// their place in the new file, and the checksum is summed while the bytes go out.
#include <new>

#include "builder/resupdate/module_writing.h"

namespace resupdate {
namespace {

bool PutLeaf(ModuleWriter& writer, TResItem& leaf) {
  bool ok;
  if (leaf.MappedData != nullptr)
    ok = writer.Put(leaf.MappedData, leaf.Size);
  else if (leaf.SpillFile)
    ok = writer.PutFromFile(leaf.SpillFile->File, leaf.SpillOffset, leaf.Size);
  else
    ok = writer.Put(leaf.Data.data(), leaf.Data.size());
  return ok && writer.PutZeros(AlignUp64(leaf.Size, 4) - leaf.Size);
}

// The new module, laid out before anything is written.
struct ModulePlan {
  SectionImage image;
  Move move{};
  std::uint64_t fileSize = 0;
};

// Lays the new module out; false with the last error set when it cannot be written.
bool PlanNewModule(TResUpdateHandle& h, ModulePlan& plan) {
  const pe::ByteRange file = h.Module();
  const std::uint64_t fileSize = file.size();
  const SectionInfo s = ReadSectionInfo(file, h.NtHeaders, h.ResourceSection);
  const std::uint32_t fileAlignment = file.Get32(h.NtHeaders + pe::kFileAlignment);

  if (!BuildResourceImage(s.VirtualAddress, *h.Root, plan.image)) return false;
  Move& m = plan.move;
  m.sectionIndex = h.ResourceSection;
  m.rva = s.VirtualAddress;
  m.rawStart = s.PointerToRawData;
  m.tailStart = s.PointerToRawData + s.SizeOfRawData;
  const std::uint64_t newRaw = AlignUp64(plan.image.size, fileAlignment);
  plan.fileSize = fileSize - s.SizeOfRawData + newRaw;
  if (newRaw > 0xFFFFFFFF || plan.fileSize > kMaxModuleSize) {
    common::SetLastError(common::kErrorFileTooLarge);
    return false;
  }
  m.newSize = static_cast<std::uint32_t>(plan.image.size);
  m.newRawSize = static_cast<std::uint32_t>(newRaw);
  m.rawDelta = static_cast<std::int64_t>(newRaw) - s.SizeOfRawData;
  const std::uint32_t error =
      PlanAddressLayout(file, h.NtHeaders, h.ResourceSection, plan.image.size, m.addresses);
  if (error != common::kErrorSuccess) {
    common::SetLastError(error);
    return false;
  }
  return true;
}

// Writes the planned module to `out`; false with the last error set on any failure.
bool WriteNewModule(TResUpdateHandle& h, const ModulePlan& plan, common::File& out) {
  const pe::ByteRange file = h.Module();
  const std::uint64_t fileSize = file.size();
  const std::uint32_t sections = file.Get16(h.NtHeaders + pe::kNumberOfSections);
  const Move& m = plan.move;
  const std::uint32_t tableEnd = SectionHeaderOffset(h.NtHeaders, sections);
  std::vector<std::uint8_t> headers(file.At(0, tableEnd), file.At(0, tableEnd) + tableEnd);
  FixHeaders(headers, h.NtHeaders, sections, m);

  ModuleWriter writer(out, plan.fileSize, h.NtHeaders + pe::kCheckSum,
                      DebugPatches(file, h.DebugDirectory, m));
  bool ok = writer.Put(headers.data(), headers.size()) &&
            writer.Put(file.At(tableEnd, m.rawStart - tableEnd), m.rawStart - tableEnd) &&
            writer.Put(plan.image.directory.data(), plan.image.directory.size());
  for (std::size_t i = 0; ok && i < plan.image.leaves.size(); ++i)
    ok = PutLeaf(writer, *plan.image.leaves[i]);
  return ok && writer.PutZeros(m.newRawSize - plan.image.size) &&
         writer.Put(file.At(m.tailStart, fileSize - m.tailStart), fileSize - m.tailStart) && writer.Finish();
}

}  // namespace

ResBool EndResourceUpdate(TResUpdateHandle* Handle, ResBool Discard) {
  if (Handle == nullptr) return kResTrue;
  std::unique_ptr<TResUpdateHandle> h(Handle);
  if (Discard != kResFalse) return kResTrue;

  std::uint32_t error = common::kErrorSuccess;
  try {
    common::FileReplacement& replacement = h->Replacement;
    ModulePlan plan;
    if (PlanNewModule(*h, plan) && replacement.Begin(&h->FileHandle) &&
        WriteNewModule(*h, plan, replacement.Output())) {
      h->View.Unmap();
      // Only a complete module that is on the disk takes the name. The module stays locked
      // until then: another update that began in between would read the old content and
      // write it back.
      if (replacement.Commit(true, &h->FileHandle)) return kResTrue;
    }
    error = common::GetLastError();
  } catch (const std::bad_alloc&) {
    error = common::kErrorNotEnoughMemory;
  } catch (const FieldOutOfRange&) {
    error = common::kErrorBadExeFormat;
  } catch (const pe::OutsideTheBytes&) {
    error = common::kErrorBadExeFormat;
  } catch (...) {
    error = common::kErrorGenFailure;
  }
  h.reset();
  common::SetLastError(error == common::kErrorSuccess ? common::kErrorGenFailure : error);
  return kResFalse;
}

}  // namespace resupdate
