// Any bytes: the parser returns a description or throws FormTextError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/form_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    ui::ParseFormText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const ui::FormTextError&) {
  }
  return 0;
}
