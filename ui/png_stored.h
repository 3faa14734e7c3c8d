#pragma once
// PNG pictures whose image data is stored without compression, as the program's own
// pictures are (tools/make-icons.py writes them so): they are read here in a few
// microseconds each, where the system's decoder takes about a millisecond a picture
// and much more for its first one, which a window showing dozens of them pays at start.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ui {

struct TStoredPng {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Argb;  // row by row from the top, alpha not premultiplied
};

// The picture when the bytes are a PNG of 8-bit RGBA, not interlaced, whose zlib stream
// holds only stored blocks; nothing for any other PNG (left to a full decoder) and for
// bytes that are damaged or end early. Chunk checksums are not checked.
std::optional<TStoredPng> DecodeStoredPng(std::span<const std::uint8_t> bytes);

// The width and height that a PNG file's header gives, for any PNG, without decoding it;
// none for bytes that do not begin as a PNG file.
std::optional<std::pair<int, int>> PngSize(std::span<const std::uint8_t> bytes);

}  // namespace ui
