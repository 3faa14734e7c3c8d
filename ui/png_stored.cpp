/*
 * Decodes only PNGs of 8-bit RGBA, not interlaced, whose zlib data consists of stored
 * (uncompressed) deflate blocks, and returns nullopt for anything else so a full decoder can take
 * over. DecodeStoredPng walks the chunks, takes the size from IHDR and joins every IDAT.
 * StoredBlocks then unwraps the zlib stream and checks its Adler-32, Unfilter undoes the row
 * filters in place, and the RGBA bytes are repacked as 0xAARRGGBB. PngSize reads only the
 * fixed-position IHDR fields.
 */
#include "ui/png_stored.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace ui {
namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kMaxSide = 16384;
constexpr std::size_t kBytesPerPixel = 4;

// Reads four bytes as a most-significant-first integer, the order of every PNG field and of the
// zlib trailer. The caller must ensure at + 4 <= size.
std::uint32_t BigEndian(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
         b[at + 3];
}

// An exact, case-sensitive match; a length mismatch gives false.
bool IsType(std::span<const std::uint8_t> type, std::string_view name) {
  return std::equal(type.begin(), type.end(), name.begin(), name.end(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

bool StartsAsPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= std::size(kSignature) &&
         std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

// Adler-32 as zlib defines it: a starts at 1 and b sums the running a, both modulo 65521. For the
// single byte 97, a = 98 and b = 98, giving 0x00620062.
std::uint32_t Adler32(std::span<const std::uint8_t> data) {
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// The zlib stream's data when every block is stored; nothing otherwise.
std::optional<std::vector<std::uint8_t>> StoredBlocks(std::span<const std::uint8_t> z) {
  // In the zlib header, the low nibble of CMF must be 8 (deflate), CMF*256+FLG must be a multiple
  // of 31, and the preset-dictionary bit 0x20 must be clear. The common 0x78 0x01 passes: 0x7801 =
  // 30721 = 31 * 991.
  if (z.size() < 2 || (z[0] & 0x0F) != 8 || (z[0] * 256 + z[1]) % 31 != 0 || (z[1] & 0x20) != 0)
    return std::nullopt;
  std::vector<std::uint8_t> data;
  std::size_t at = 2;
  for (bool last = false; !last;) {
    // A stored block ends on a byte boundary, so in a stream of them each header
    // starts one: BFINAL in bit 0, the block type in bits 1 and 2.
    if (at + 5 > z.size() || (z[at] & 0x06) != 0) return std::nullopt;
    last = (z[at] & 0x01) != 0;
    // LEN and NLEN are little-endian, unlike the trailer, and NLEN must be LEN's ones' complement;
    // LEN 0x0005 needs NLEN 0xFAFA.
    const std::size_t length = z[at + 1] | std::size_t{z[at + 2]} << 8;
    const std::size_t check = z[at + 3] | std::size_t{z[at + 4]} << 8;
    at += 5;
    // Comparing against z.size() - at cannot overflow, because at <= z.size() after the check
    // above.
    if ((length ^ 0xFFFF) != check || length > z.size() - at) return std::nullopt;
    data.insert(data.end(), z.begin() + static_cast<std::ptrdiff_t>(at),
                z.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  // The big-endian Adler-32 of the inflated data follows the last block; any bytes after it are
  // ignored.
  if (at + 4 > z.size() || BigEndian(z, at) != Adler32(data)) return std::nullopt;
  return data;
}

// Picks the neighbour closest to left + up - upLeft, with ties going to left, then up. For left
// 10, up 20 and upLeft 15, p = 15 and the distances are 5, 5 and 0, so upLeft wins.
std::uint8_t Paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
  return static_cast<std::uint8_t>(pb <= pc ? up : upLeft);
}

// Undoes each row's filter in place; false for an unknown filter.
bool Unfilter(std::vector<std::uint8_t>& raw, int width, int height) {
  // Each row is one filter byte followed by stride bytes, so the row above starts stride + 1 bytes
  // back. Rows are undone top to bottom and left to right, so the left and above values are
  // already decoded when they are used.
  const std::size_t stride = static_cast<std::size_t>(width) * kBytesPerPixel;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
    const std::uint8_t filter = row[0];
    std::uint8_t* px = row + 1;
    const std::uint8_t* up = y > 0 ? px - (stride + 1) : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      // Neighbours are the same channel one pixel (4 bytes) away, and count as 0 beyond the left
      // edge or above the first row.
      const int left = i >= kBytesPerPixel ? px[i - kBytesPerPixel] : 0;
      const int above = up ? up[i] : 0;
      const int upLeft = up && i >= kBytesPerPixel ? up[i - kBytesPerPixel] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          predicted = left;
          break;
        case 2:
          predicted = above;
          break;
        case 3:
          // The sum is floored: 3 and 6 predict 4.
          predicted = (left + above) / 2;
          break;
        case 4:
          predicted = Paeth(left, above, upLeft);
          break;
        default:
          return false;
      }
      // The cast wraps the sum modulo 256, as PNG filters require.
      px[i] = static_cast<std::uint8_t>(px[i] + predicted);
    }
  }
  return true;
}

}  // namespace

std::optional<TStoredPng> DecodeStoredPng(std::span<const std::uint8_t> bytes) {
  if (!StartsAsPng(bytes)) return std::nullopt;
  TStoredPng picture;
  std::vector<std::uint8_t> compressed;
  bool header = false, ended = false;
  // Each chunk is a length, a type, the data and a CRC, so it takes 12 bytes plus its length.
  // Running out of bytes before IEND yields nothing.
  for (std::size_t at = std::size(kSignature); !ended;) {
    if (at + 12 > bytes.size()) return std::nullopt;
    const std::size_t length = BigEndian(bytes, at);
    // Written as a subtraction so that a huge length cannot overflow; at + 12 <= size was checked
    // just above.
    if (length > bytes.size() - at - 12) return std::nullopt;
    const auto type = bytes.subspan(at + 4, 4);
    const auto data = bytes.subspan(at + 8, length);
    if (!header) {
      // IHDR comes first: 8 bits a channel, colour type 6 (RGBA), no interlace.
      if (!IsType(type, "IHDR") || length != 13 || data[8] != 8 || data[9] != 6 || data[10] != 0 ||
          data[11] != 0 || data[12] != 0)
        return std::nullopt;
      const std::uint32_t width = BigEndian(data, 0), height = BigEndian(data, 4);
      if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
      picture.Width = static_cast<int>(width);
      picture.Height = static_cast<int>(height);
      header = true;
    } else if (IsType(type, "IDAT")) {
      compressed.insert(compressed.end(), data.begin(), data.end());
    } else if (IsType(type, "IEND")) {
      ended = true;
    }
    at += 12 + length;
  }
  std::optional<std::vector<std::uint8_t>> raw = StoredBlocks(compressed);
  const std::size_t stride = static_cast<std::size_t>(picture.Width) * kBytesPerPixel;
  // Each row must be exactly one filter byte plus width * 4 bytes; a 2x2 picture needs 2 * (8 + 1)
  // = 18. This size check also keeps Unfilter's row pointers in bounds.
  if (!raw || raw->size() != static_cast<std::size_t>(picture.Height) * (stride + 1) ||
      !Unfilter(*raw, picture.Width, picture.Height))
    return std::nullopt;
  picture.Argb.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
  for (int y = 0; y < picture.Height; ++y) {
    // The + 1 skips the filter byte, and the bytes R, G, B, A become 0xAARRGGBB.
    const std::uint8_t* px = raw->data() + static_cast<std::size_t>(y) * (stride + 1) + 1;
    for (int x = 0; x < picture.Width; ++x, px += kBytesPerPixel) {
      picture.Argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width) +
                   static_cast<std::size_t>(x)] =
          std::uint32_t{px[3]} << 24 | std::uint32_t{px[0]} << 16 | std::uint32_t{px[1]} << 8 | px[2];
    }
  }
  return picture;
}

// Only the header is read, so this gives a size even for PNGs that DecodeStoredPng refuses.
std::optional<std::pair<int, int>> PngSize(std::span<const std::uint8_t> bytes) {
  // The signature, then IHDR's length (13) and type, then its width and height.
  if (bytes.size() < 24 || !StartsAsPng(bytes) || BigEndian(bytes, 8) != 13 ||
      !IsType(bytes.subspan(12, 4), "IHDR"))
    return std::nullopt;
  return std::pair{static_cast<int>(BigEndian(bytes, 16)), static_cast<int>(BigEndian(bytes, 20))};
}

}  // namespace ui
