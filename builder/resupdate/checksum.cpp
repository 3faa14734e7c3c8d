// The PE image checksum.
#include <bit>
#include <cstring>

#include "builder/resupdate/module_writing.h"

namespace resupdate {

using pe::Put32;

static_assert(std::endian::native == std::endian::little, "the checksum sums little-endian words in place");

// Sums bytes as little-endian 16-bit words; an odd byte left from one call becomes the high half
// of a word with the next call's first byte, so split calls sum as one.
void ChecksumSum::Add(const std::uint8_t* p, std::size_t n) {
  if (n == 0) return;
  if (odd_) {
    sum_ += std::uint64_t{*p} << 8;
    ++p;
    --n;
    odd_ = false;
  }
  while (n >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    // Adding the two 32-bit halves gives the same folded result as adding their four words one by
    // one.
    sum_ += (v & 0xFFFFFFFF) + (v >> 32);
    p += 8;
    n -= 8;
    Fold32();
  }
  while (n >= 2) {
    sum_ += static_cast<std::uint32_t>(p[0] | (p[1] << 8));
    p += 2;
    n -= 2;
  }
  if (n == 1) {
    sum_ += *p;
    odd_ = true;
  }
}

std::uint32_t ChecksumSum::Folded() const {
  std::uint64_t s = sum_;
  while (s >> 16) s = (s & 0xFFFF) + (s >> 16);
  return static_cast<std::uint32_t>(s);
}

void ChecksumSum::Fold32() {
  // Folding once bit 62 or above is set keeps the 64-bit sum from overflowing.
  if (sum_ >> 62) sum_ = (sum_ & 0xFFFFFFFF) + (sum_ >> 32);
}

void UpdatePeChecksum(std::uint8_t* View, std::uint32_t FileSize) {
  const auto nt = GetNtHeaders(pe::ByteRange(View, FileSize));
  if (!nt || std::uint64_t{*nt} + pe::kCheckSum + 4 > FileSize) return;
  Put32(View + *nt + pe::kCheckSum, 0);
  ChecksumSum sum;
  sum.Add(View, FileSize);
  Put32(View + *nt + pe::kCheckSum, sum.Folded() + FileSize);
}

}  // namespace resupdate
