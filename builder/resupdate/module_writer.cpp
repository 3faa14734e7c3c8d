// Writing the new module in one pass.
#include <algorithm>
#include <cstring>

#include "builder/resupdate/module_writing.h"

namespace resupdate {

using pe::Put32;

ModuleWriter::ModuleWriter(common::File& out, std::uint64_t fileSize, std::uint64_t checksumAt,
                           std::vector<Patch> patches)
    : out_(out), fileSize_(fileSize), checksumAt_(checksumAt), patches_(std::move(patches)) {
  // The buffer holds at most 1 MiB, so a module no larger than that stays whole in it until
  // Finish.
  buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kBufferSize)));
}

bool ModuleWriter::Put(const std::uint8_t* p, std::uint64_t n) {
  while (n > 0) {
    // Flushing only when more bytes must go in keeps a buffer filled exactly to its end unwritten,
    // so such a module still takes Finish's single-write path.
    if (used_ == buffer_.size() && !FlushBuffer()) return false;
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size() - used_));
    std::memcpy(buffer_.data() + used_, p, chunk);
    used_ += chunk;
    p += chunk;
    n -= chunk;
  }
  return true;
}

bool ModuleWriter::PutZeros(std::uint64_t n) {
  while (n > 0) {
    if (used_ == buffer_.size() && !FlushBuffer()) return false;
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size() - used_));
    std::memset(buffer_.data() + used_, 0, chunk);
    used_ += chunk;
    n -= chunk;
  }
  return true;
}

bool ModuleWriter::PutFromFile(common::File& in, std::uint64_t offset, std::uint64_t n) {
  if (!in.Seek(offset)) return false;
  while (n > 0) {
    if (used_ == buffer_.size() && !FlushBuffer()) return false;
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size() - used_));
    // Reading straight into the buffer puts copied bytes through the same patching and summing as
    // the rest.
    if (!in.ReadExact(buffer_.data() + used_, chunk)) return false;
    used_ += chunk;
    n -= chunk;
  }
  return true;
}

bool ModuleWriter::Finish() {
  // Nothing written yet: the field is still zero while summed, then gets the checksum before the
  // one write.
  if (flushed_ == 0) {
    SumBuffer();
    Put32(buffer_.data() + checksumAt_, Checksum());
    return WriteBuffer();
  }
  std::uint8_t checksum[4];
  if (!FlushBuffer()) return false;
  // The sum already covered a zero field, so the checksum is written over it afterwards.
  Put32(checksum, Checksum());
  return out_.Seek(checksumAt_) && out_.Write(checksum, 4);
}

void ModuleWriter::SumBuffer() {
  const std::uint64_t end = flushed_ + used_;
  for (const Patch& patch : patches_) {
    for (std::uint64_t k = 0; k < 4; ++k) {
      const std::uint64_t at = patch.offset + k;
      // A patch may straddle two buffers: at offset 1048574 with a 1 MiB buffer, bytes 0 and 1 go
      // in the first, bytes 2 and 3 in the next.
      if (at >= flushed_ && at < end)
        buffer_[at - flushed_] = static_cast<std::uint8_t>(patch.value >> (8 * k));
    }
  }
  // Summing after patching makes the checksum cover the patched values.
  sum_.Add(buffer_.data(), used_);
}

bool ModuleWriter::WriteBuffer() {
  if (!out_.Write(buffer_.data(), used_)) return false;
  flushed_ += used_;
  used_ = 0;
  return true;
}

bool ModuleWriter::FlushBuffer() {
  if (used_ == 0) return true;
  SumBuffer();
  return WriteBuffer();
}

}  // namespace resupdate
