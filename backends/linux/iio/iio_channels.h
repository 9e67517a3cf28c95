#pragma once
// What an IIO device measures, told from the names of its attributes
// (in_<type>[<index>][_<modifier>]_{input,raw}), and how one channel's value
// is worked out from its attributes.

#include <optional>
#include <string>
#include <vector>

#include "sensors/sensor.h"

namespace iio {

// One input channel of a device, named as in its attribute files.
struct TChannel {
  std::string Id;        // "temp", "temp0", "temp_ambient", "accel_x"
  std::string Type;      // "temp", "accel", "humidityrelative"
  int Index = -1;        // -1 when the name has none
  std::string Modifier;  // "ambient", "x"; empty when the name has none
  bool Plain = true;     // false for differential pairs and other shapes
};

// The input channels among a device's attribute names, each once, in name
// order. A channel counts when it has a processed (_input) or raw (_raw)
// value.
std::vector<TChannel> ChannelsOf(const std::vector<std::string>& attributeNames);

// How the source presents a device.
struct TDeviceLayout {
  // Empty for a device that the sensor framework has no category for.
  std::optional<sensors::TSensorCategory> Category;
  // For an environmental device, the channel of each quantity it reports.
  std::optional<TChannel> Temperature;
  std::optional<TChannel> Pressure;
  std::optional<TChannel> Humidity;
};

TDeviceLayout LayoutOf(const std::vector<TChannel>& channels);

// The channel's value in the unit of the IIO ABI: the processed attribute
// when present, else (raw + offset) × scale, offset and scale taken from the
// channel's own attribute or else the one its type shares (missing: 0 and
// 1). NaN when the value cannot be read.
double ReadChannelValue(const std::string& deviceDir, const TChannel& channel);

}  // namespace iio
