#pragma once
// Numeric sysfs attributes of IIO devices. The kernel writes them as a
// decimal integer or a fixed-point decimal ("-12", "0.000976562") followed
// by a newline; anything else is treated as unreadable rather than guessed.

#include <optional>
#include <string>
#include <string_view>

namespace iio {

enum class TAttributeStatus {
  Ok,
  // No such file: the attribute is optional, or the device has gone.
  Missing,
  // Present but unreadable, empty, malformed or not a finite number.
  Invalid,
};

struct TAttributeValue {
  TAttributeStatus Status = TAttributeStatus::Missing;
  double Value = 0;
};

// The text without the newline the kernel ends it with (and other
// surrounding white space).
std::string_view TrimAttributeText(std::string_view text);

// The number that an attribute's text holds, surrounding white space
// allowed; nullopt for anything else (including "inf", "nan", exponents).
std::optional<double> ParseAttributeText(std::string_view text);

struct TAttributeText {
  TAttributeStatus Status = TAttributeStatus::Missing;
  std::string Text;
};

// Reads the whole file; attributes are short, so a long one counts as
// malformed. Never throws.
TAttributeText ReadAttributeText(const std::string& path);

TAttributeValue ReadAttribute(const std::string& path);

}  // namespace iio
