// Any bytes, as a skin's picture may hold: the reader gives a picture whose pixels match
// its size, or nothing, and reads nothing outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/png_stored.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto picture = ui::DecodeStoredPng(std::span(data, size));
  if (picture && picture->Argb.size() !=
                     static_cast<std::size_t>(picture->Width) * static_cast<std::size_t>(picture->Height))
    std::abort();
  return 0;
}
