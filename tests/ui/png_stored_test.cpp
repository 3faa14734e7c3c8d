// The reader of uncompressed PNG pictures: every row filter, and the PNG files it must
// leave to the full decoder.
#include "ui/png_stored.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "png_writer.h"

namespace ui {
namespace {

using testing::Bytes;
using testing::PutChunk;

// The rows of RGBA pixels, row y filtered with filters[y % size].
Bytes Filtered(const std::vector<Bytes>& rows, const std::vector<std::uint8_t>& filters) {
  // Each output row is the filter type byte followed by every byte of the row minus its
  // prediction. Neighbours are taken per channel, so "left" is the same channel one RGBA pixel (4
  // bytes) back. Neighbours past the left edge or above the top row count as 0. The uint8_t cast
  // wraps the difference modulo 256, as the format expects.
  Bytes out;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    // Filters repeat down the picture. With {0, 1, 2, 3, 4} and 10 rows, row 7 takes filters[7 %
    // 5] = 2, the byte above.
    const std::uint8_t filter = filters[y % filters.size()];
    out.push_back(filter);
    for (std::size_t i = 0; i < rows[y].size(); ++i) {
      const int left = i >= 4 ? rows[y][i - 4] : 0;
      const int up = y > 0 ? rows[y - 1][i] : 0;
      const int upLeft = y > 0 && i >= 4 ? rows[y - 1][i - 4] : 0;
      // Filter 3 rounds its average down: left 200 and up 101 predict 150. Any type above 4
      // predicts 0, so a row of type 5 holds plain bytes under a type byte the reader does not
      // know.
      const int predicted = filter == 1   ? left
                            : filter == 2 ? up
                            : filter == 3 ? (left + up) / 2
                            : filter == 4 ? testing::PaethPredictor(left, up, upLeft)
                                          : 0;
      out.push_back(static_cast<std::uint8_t>(rows[y][i] - predicted));
    }
  }
  return out;
}

// The defaults give a valid 3x4, 8-bit RGBA, non-interlaced picture with no row filter. Each case
// overrides only what it tests. Depth, ColourType and Interlace reach only the header; the pixel
// data is always written as 8-bit RGBA.
struct TPngParts {
  std::uint32_t Width = 3, Height = 4;
  std::uint8_t Depth = 8, ColourType = 6, Interlace = 0;
  std::vector<std::uint8_t> Filters = {0};
  // The most bytes in one stored block. With 7 and a 16x16 picture, the filtered data is 16 rows
  // of 1 + 64 = 65 bytes, 1040 in all, written as 148 full blocks and one of 4 bytes.
  std::size_t BlockSize = 65535;
  std::function<void(Bytes& zlib)> Spoil = nullptr;  // changes the zlib stream before it is stored
};

// Pixel (x, y) channel c of the test pictures: varied enough that every filter predicts
// something different.
std::uint8_t Channel(std::uint32_t x, std::uint32_t y, int c) {
  // Worked value: Channel(1, 2, 0) = 53 + 194 + 0 + (2 % 7) * 31 = 309, which the cast wraps to
  // 53.
  return static_cast<std::uint8_t>(x * 53 + y * 97 + static_cast<std::uint32_t>(c) * 71 + (x * y) % 7 * 31);
}

Bytes MakePng(const TPngParts& parts) {
  std::vector<Bytes> rows(parts.Height);
  for (std::uint32_t y = 0; y < parts.Height; ++y)
    for (std::uint32_t x = 0; x < parts.Width; ++x)
      for (int c = 0; c < 4; ++c) rows[y].push_back(Channel(x, y, c));
  // Spoil sees the whole zlib stream before it is split into chunks, so its offsets count from the
  // zlib header. z[0] and z[1] are CMF and FLG, and z[2] is the first block's header byte. z[3..4]
  // hold LEN and z[5..6] hold NLEN, and the last four bytes are the Adler-32.
  Bytes z = testing::StoredZlib(Filtered(rows, parts.Filters), {.BlockSize = parts.BlockSize});
  if (parts.Spoil) parts.Spoil(z);
  Bytes png(std::begin(testing::kPngSignature), std::end(testing::kPngSignature));
  PutChunk(png, "IHDR",
           testing::HeaderData(parts.Width, parts.Height, parts.Depth, parts.ColourType, parts.Interlace));
  // An ancillary chunk between the header and the image data, which the reader has to step over.
  PutChunk(png, "tEXt", Bytes{'a', 0, 'b'});
  // Split over two image data chunks, as the format allows.
  PutChunk(png, "IDAT", Bytes(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2)));
  // For the default picture the stream is 2 + 5 + 52 + 4 = 63 bytes, so the split at 31 falls
  // inside the stored block's data.
  PutChunk(png, "IDAT", Bytes(z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2), z.end()));
  PutChunk(png, "IEND", {});
  return png;
}

// Each case is encoded, decoded and compared pixel by pixel against Channel.
TEST(StoredPng, EveryRowFilterGivesThePixelsBack) {
  const struct {
    const char* What;
    TPngParts Parts;
  } cases[] = {
      {"no filter", {}},
      {"each filter in turn", {.Width = 5, .Height = 10, .Filters = {0, 1, 2, 3, 4}}},
      {"paeth on every row", {.Width = 7, .Height = 6, .Filters = {4}}},
      {"many small blocks", {.Width = 16, .Height = 16, .Filters = {1, 3}, .BlockSize = 7}},
      {"one pixel", {.Width = 1, .Height = 1, .Filters = {4}}},
  };
  for (const auto& c : cases) {
    const std::optional<TStoredPng> picture = DecodeStoredPng(MakePng(c.Parts));
    ASSERT_TRUE(picture) << c.What;
    EXPECT_EQ(picture->Width, static_cast<int>(c.Parts.Width)) << c.What;
    EXPECT_EQ(picture->Height, static_cast<int>(c.Parts.Height)) << c.What;
    ASSERT_EQ(picture->Argb.size(), std::size_t{c.Parts.Width} * c.Parts.Height) << c.What;
    for (std::uint32_t y = 0; y < c.Parts.Height; ++y) {
      for (std::uint32_t x = 0; x < c.Parts.Width; ++x) {
        // The reader's word is 0xAARRGGBB: alpha (channel 3) in the top byte, then red, green and
        // blue (channels 0, 1, 2).
        const std::uint32_t expected = std::uint32_t{Channel(x, y, 3)} << 24 |
                                       std::uint32_t{Channel(x, y, 0)} << 16 |
                                       std::uint32_t{Channel(x, y, 1)} << 8 | Channel(x, y, 2);
        ASSERT_EQ(picture->Argb[y * c.Parts.Width + x], expected) << c.What << " at " << x << ", " << y;
      }
    }
  }
}

// Every case must yield no picture rather than wrong pixels.
TEST(StoredPng, OtherAndDamagedFilesAreLeftToTheFullDecoder) {
  const struct {
    const char* What;
    TPngParts Parts;
  } cases[] = {
      {"RGB without alpha", {.ColourType = 2}},
      {"16 bits a channel", {.Depth = 16}},
      {"interlaced", {.Interlace = 1}},
      {"an unknown row filter", {.Filters = {5}}},
      {"a compressed block", {.Spoil = [](Bytes& z) { z[2] |= 0x02; }}},
      {"a wrong length check", {.Spoil = [](Bytes& z) { z[5] ^= 0x01; }}},
      {"a wrong data checksum", {.Spoil = [](Bytes& z) { z.back() ^= 0x01; }}},
      {"a preset dictionary", {.Spoil = [](Bytes& z) { z[1] = 0x20; }}},
      {"data cut short", {.Spoil = [](Bytes& z) { z.resize(z.size() - 9); }}},
      {"a size of zero", {.Width = 0}},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeStoredPng(MakePng(c.Parts))) << c.What;

  const Bytes good = MakePng({});
  ASSERT_TRUE(DecodeStoredPng(good));
  // The cuts land on an empty input, inside the 8-byte signature, and inside IHDR's data (which
  // starts at 16). The last cut drops the 12-byte IEND chunk and the final byte of the second
  // IDAT's CRC.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{20}, good.size() - 13})
    EXPECT_FALSE(DecodeStoredPng(std::span(good).first(cut))) << "cut at " << cut;
}

}  // namespace
}  // namespace ui
