#pragma once
// Writing PNG files whose image data is stored without compression, for the tests and
// the fuzzer of the stored-PNG reader. Written from the file format alone: nothing here
// comes from the reader, so that a fault there cannot hide behind the same fault here.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace ui::testing {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

inline void PutBig(Bytes& out, std::uint32_t v) {
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The chunk checksum: CRC-32 (polynomial 0xEDB88320) over the type and the data.
inline std::uint32_t ChunkCrc(std::span<const std::uint8_t> typeAndData) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : typeAndData) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

inline void PutChunk(Bytes& out, std::string_view type, std::span<const std::uint8_t> data) {
  PutBig(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBig(out, ChunkCrc(std::span(out).subspan(typeAt)));
}

// IHDR's data: the size, then depth, colour type, compression, filter method, interlace.
inline Bytes HeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t depth = 8,
                        std::uint8_t colourType = 6, std::uint8_t interlace = 0) {
  Bytes header;
  PutBig(header, width);
  PutBig(header, height);
  header.insert(header.end(), {depth, colourType, 0, 0, interlace});
  return header;
}

inline std::uint32_t Adler32(std::span<const std::uint8_t> data) {
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

struct TZlibForm {
  std::uint8_t Cmf = 0x78, Flg = 0x01;  // any pair with CM 8, no dictionary, a multiple of 31
  std::size_t BlockSize = 65535;        // at most this many bytes a stored block
  bool EmptyBlockFirst = false;         // a stored block of no bytes before the data
};

// The data as a zlib stream of stored blocks.
inline Bytes StoredZlib(std::span<const std::uint8_t> data, const TZlibForm& form = {}) {
  Bytes z = {form.Cmf, form.Flg};
  z.reserve(data.size() + (data.size() / form.BlockSize + 2) * 5 + 6);
  const auto block = [&z](std::span<const std::uint8_t> bytes, bool last) {
    z.push_back(last ? 1 : 0);
    for (const std::size_t v : {bytes.size(), bytes.size() ^ 0xFFFF}) {
      z.push_back(static_cast<std::uint8_t>(v & 0xFF));
      z.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
    }
    z.insert(z.end(), bytes.begin(), bytes.end());
  };
  if (form.EmptyBlockFirst) block({}, data.empty());
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(form.BlockSize, data.size() - at);
    block(data.subspan(at, n), at + n == data.size());
    at += n;
  } while (at < data.size());
  PutBig(z, Adler32(data));
  return z;
}

// The predictor of filter 4, as the format defines it: of left (a), above (b) and upper
// left (c), the one nearest to a + b - c, ties going to a, then b.
inline int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

}  // namespace ui::testing
