#pragma once
// Numbers in the property values that the sensor and location services
// hand out: drivers choose the numeric type, so every one is accepted.

#include <propidl.h>

#include <optional>

namespace wincom {

// The value as a double; NaN for a number that is not finite or a value
// that is no number at all.
double NumberOf(const PROPVARIANT& value);

// The number stored under key in a report (anything with a
// GetValue-like member of that shape); nothing when the report lacks it.
template <class Report, class Getter>
std::optional<double> NumberIn(Report* report, Getter get, const PROPERTYKEY& key) {
  PROPVARIANT value;
  PropVariantInit(&value);
  if (FAILED((report->*get)(key, &value))) return std::nullopt;
  const double number = NumberOf(value);
  PropVariantClear(&value);
  return number;
}

}  // namespace wincom
