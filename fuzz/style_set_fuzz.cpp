// Fuzzes the style-set reader: any text either reads into a style set or is
// refused with EReadError; nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fmx/style_set.h"
#include "rtl/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return -1;
  try {
    const fmx::TStyleSet set = fmx::TStyleSet::Read({reinterpret_cast<const char*>(data), size}, "fuzz");
    for (const auto& [name, element] : set.Elements())
      if (set.Find(name) != &element) __builtin_trap();
  } catch (const rtl::EReadError&) {
  }
  return 0;
}
