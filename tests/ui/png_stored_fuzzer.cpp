// Two checks per input. The bytes as they are, as a skin's picture may hold them: the
// reader gives a picture whose pixels match its size, or nothing, and reads nothing
// outside the bytes. Then a stored PNG that the bytes describe (size, row filters, pixel
// bytes, how the stream is cut into blocks and chunks, and at times one way of spoiling
// it), written with right checksums: the reader must give exactly the pixels that a
// plain decoding of the rows written here gives, or nothing for a spoilt file or an
// unknown filter. Mutated bytes of a real file rarely get past its checksums, so without
// the second check the row filters would hardly ever run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "png_writer.h"
#include "ui/png_stored.h"

namespace {

using ui::testing::Bytes;

// The fuzz bytes read one at a time: the first few as settings (zero once they run
// out), the rest over and over as the rows' bytes.
class TPlanBytes {
 public:
  explicit TPlanBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t Setting() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  std::uint8_t RowByte() {
    if (at_ >= bytes_.size()) return 0;
    const std::uint8_t b = bytes_[at_ + next_];
    next_ = (next_ + 1) % (bytes_.size() - at_);
    return b;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0, next_ = 0;
};

// Ways of spoiling the file, each of which the reader must refuse.
enum class TDamage : std::uint8_t {
  None,
  DictionaryFlag,    // the zlib header asks for a preset dictionary
  CompressedBlock,   // a block of another type than stored
  WrongLengthCheck,  // a block's length and its complement disagree
  NoFinalBlock,      // the last block is not marked as the last
  WrongChecksum,     // the Adler-32 of the data
  CutShort,          // the zlib stream ends early
  RowsShort,         // a byte less than the rows need
  RowsLong,          // a byte more
};
constexpr std::uint8_t kDamageCount = 9;

struct TPlan {
  std::uint32_t Width = 1, Height = 1;
  Bytes Rows;  // per row its filter byte, then the filtered bytes of its pixels
  ui::testing::TZlibForm Zlib;
  std::size_t ChunkSize = 0;  // of the image data chunks; 0 for a single one
  bool TextChunks = false;    // ancillary chunks before and between the image data
  TDamage Damage = TDamage::None;
  std::uint8_t Where = 0;  // which block, bit or length the damage takes
};

constexpr std::uint8_t kZlibHeaders[][2] = {
    {0x78, 0x01}, {0x78, 0x5E}, {0x78, 0x9C}, {0x78, 0xDA}, {0x48, 0x0D}};

TPlan PlanFrom(std::span<const std::uint8_t> data) {
  TPlan plan;
  TPlanBytes in(data);
  plan.Width = 1 + in.Setting() % 24u;
  plan.Height = 1 + in.Setting() % 24u;
  const std::uint8_t blockSize = in.Setting();
  plan.Zlib.BlockSize = blockSize == 0 ? 65535 : blockSize;
  plan.ChunkSize = in.Setting();
  const std::uint8_t flags = in.Setting();
  const auto& header = kZlibHeaders[flags % std::size(kZlibHeaders)];
  plan.Zlib.Cmf = header[0];
  plan.Zlib.Flg = header[1];
  plan.Zlib.EmptyBlockFirst = (flags & 0x08) != 0;
  plan.TextChunks = (flags & 0x10) != 0;
  const bool anyFilterByte = (flags & 0x20) != 0;  // else only the five known filters
  // Half of the plans are left whole.
  const std::uint8_t damage = in.Setting() % (2 * kDamageCount);
  plan.Damage = static_cast<TDamage>(damage < kDamageCount ? 0 : damage - kDamageCount);
  plan.Where = in.Setting();
  plan.Rows.reserve(plan.Height * (plan.Width * 4 + 1));
  for (std::uint32_t y = 0; y < plan.Height; ++y) {
    const std::uint8_t filter = in.RowByte();
    plan.Rows.push_back(anyFilterByte ? filter : filter % 5);
    for (std::uint32_t i = 0; i < plan.Width * 4; ++i) plan.Rows.push_back(in.RowByte());
  }
  return plan;
}

// Where each stored block's header starts.
std::vector<std::size_t> BlockHeaders(const Bytes& z) {
  std::vector<std::size_t> headers;
  for (std::size_t at = 2; at + 5 <= z.size(); at += 5 + (z[at + 1] | std::size_t{z[at + 2]} << 8)) {
    headers.push_back(at);
    if (z[at] & 1) break;
  }
  return headers;
}

Bytes ZlibOf(const TPlan& plan) {
  Bytes rows = plan.Rows;
  if (plan.Damage == TDamage::RowsShort) rows.pop_back();
  if (plan.Damage == TDamage::RowsLong) rows.push_back(plan.Where);
  Bytes z = ui::testing::StoredZlib(rows, plan.Zlib);
  const std::vector<std::size_t> headers = BlockHeaders(z);
  const std::size_t block = headers[plan.Where % headers.size()];
  const auto bit = static_cast<std::uint8_t>(1u << (plan.Where % 8));
  switch (plan.Damage) {
    case TDamage::DictionaryFlag:
      z[1] |= 0x20;
      break;
    case TDamage::CompressedBlock:
      z[block] |= plan.Where % 2 ? 0x02 : 0x04;
      break;
    case TDamage::WrongLengthCheck:
      z[block + 3 + plan.Where / 8 % 2] ^= bit;
      break;
    case TDamage::NoFinalBlock:
      z[headers.back()] &= 0xFE;
      break;
    case TDamage::WrongChecksum:
      z[z.size() - 1 - plan.Where / 8 % 4] ^= bit;
      break;
    case TDamage::CutShort:
      z.resize(z.size() - 1 - plan.Where % (z.size() - 1));
      break;
    default:
      break;
  }
  return z;
}

Bytes PngOf(const TPlan& plan) {
  using ui::testing::PutChunk;
  const Bytes z = ZlibOf(plan);
  const Bytes text = {'k', 0, 'v'};
  const std::size_t chunk = plan.ChunkSize == 0 ? z.size() : plan.ChunkSize;
  const std::size_t chunks = (z.size() + chunk - 1) / chunk;
  Bytes png(std::begin(ui::testing::kPngSignature), std::end(ui::testing::kPngSignature));
  png.reserve(png.size() + 25 + z.size() + chunks * 12 + (plan.TextChunks ? chunks * 15 : 0) + 12);
  PutChunk(png, "IHDR", ui::testing::HeaderData(plan.Width, plan.Height));
  if (plan.TextChunks) PutChunk(png, "tEXt", text);
  for (std::size_t at = 0; at < z.size(); at += chunk) {
    if (plan.TextChunks && at > 0) PutChunk(png, "tEXt", text);
    PutChunk(png, "IDAT", std::span(z).subspan(at, std::min(chunk, z.size() - at)));
  }
  PutChunk(png, "IEND", {});
  return png;
}

// The rows undone pixel by pixel from a row of zeros above the first, as the format
// describes it; nothing for a spoilt file and when a row names an unknown filter.
std::optional<std::vector<std::uint32_t>> PlainDecoding(const TPlan& plan) {
  if (plan.Damage != TDamage::None) return std::nullopt;
  const std::size_t stride = plan.Width * 4;
  std::vector<int> above(stride, 0), current(stride, 0);
  std::vector<std::uint32_t> argb;
  argb.reserve(plan.Width * plan.Height);
  for (std::uint32_t y = 0; y < plan.Height; ++y) {
    const std::uint8_t* row = plan.Rows.data() + y * (stride + 1);
    const int filter = row[0];
    if (filter > 4) return std::nullopt;
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= 4 ? current[x - 4] : 0;
      const int b = above[x];
      const int c = x >= 4 ? above[x - 4] : 0;
      const int predictions[] = {0, a, b, (a + b) / 2, ui::testing::PaethPredictor(a, b, c)};
      current[x] = (row[1 + x] + predictions[filter]) % 256;
    }
    for (std::size_t x = 0; x < stride; x += 4) {
      const auto channel = [&](std::size_t k) { return static_cast<std::uint32_t>(current[x + k]); };
      argb.push_back(channel(3) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2));
    }
    above.swap(current);
  }
  return argb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::span(data, size);
  if (const auto picture = ui::DecodeStoredPng(bytes);
      picture && picture->Argb.size() !=
                     static_cast<std::size_t>(picture->Width) * static_cast<std::size_t>(picture->Height))
    std::abort();

  const TPlan plan = PlanFrom(bytes);
  const auto expected = PlainDecoding(plan);
  const auto picture = ui::DecodeStoredPng(PngOf(plan));
  if (picture.has_value() != expected.has_value()) std::abort();
  if (picture && (picture->Width != static_cast<int>(plan.Width) ||
                  picture->Height != static_cast<int>(plan.Height) || picture->Argb != *expected))
    std::abort();
  return 0;
}
