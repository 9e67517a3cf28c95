// Fuzzes the IIO attribute parser with whatever a sysfs file may hold: a
// value it accepts is finite and is what the text says, to the precision of
// a double.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/linux/iio/iio_attribute.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view trimmed = iio::TrimAttributeText(text);
  if (!trimmed.empty() && (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size()))
    std::abort();
  const auto value = iio::ParseAttributeText(text);
  if (!value) return 0;
  if (!std::isfinite(*value)) std::abort();
  // Accepted text is a plain decimal: strtod reads the same number from it.
  const std::string copy(trimmed);
  char* end = nullptr;
  const double again = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !(std::fabs(again - *value) <= std::fabs(again) * 1e-12)) std::abort();
  return 0;
}
