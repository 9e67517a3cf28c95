/*
 * Turns a device's attribute names into channels, then into a layout and values. ChannelsOf
 * extracts ids from in_..._input and in_..._raw names, parses each into type, index and modifier,
 * and deduplicates through an ordered map, so its output is sorted by id. LayoutOf picks a
 * category by testing channel types in a fixed priority and, for an environmental device, chooses
 * the ambient channel of each quantity. ReadChannelValue prefers the processed file and otherwise
 * combines raw with offset and scale, taking each from the channel's own attribute before its
 * type's shared one.
 */
#include "backends/linux/iio/iio_channels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>

#include "backends/linux/iio/iio_attribute.h"

namespace iio {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The part of an attribute name between "in_" and "_input" or "_raw".
std::optional<std::string_view> ChannelIdOf(std::string_view name) {
  constexpr std::string_view prefix = "in_";
  // Example: "in_temp_input" loses "in_" here and "_input" below, leaving the id "temp".
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  for (std::string_view suffix : {std::string_view("_input"), std::string_view("_raw")})
    if (name.size() > suffix.size() && name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
  return std::nullopt;
}

// Examples: "temp0" gives Type "temp", Index 0; "accel_x" gives Type "accel", Index -1, Modifier
// "x"; "voltage0-voltage1" leaves "-voltage1", so Plain is false.
std::optional<TChannel> ParseChannel(std::string_view id) {
  TChannel channel;
  channel.Id = id;
  std::size_t i = 0;
  while (i < id.size() && IsLower(id[i])) ++i;
  // An id that does not start with a lowercase letter, such as "0temp", is no channel.
  if (i == 0) return std::nullopt;
  channel.Type = id.substr(0, i);
  std::size_t digits = i;
  while (digits < id.size() && IsDigit(id[digits])) ++digits;
  if (digits > i) {
    auto [ptr, ec] = std::from_chars(id.data() + i, id.data() + digits, channel.Index);
    // An index too large for int leaves Index at -1 and marks the channel not plain.
    if (ec != std::errc() || ptr != id.data() + digits) channel.Plain = false;
  }
  std::string_view rest = id.substr(digits);
  if (rest.empty()) return channel;
  // A modifier is '_' followed by at least one lowercase letter or digit; any other remainder
  // keeps the channel but marks it not plain.
  bool modifier = rest.size() > 1 && rest.front() == '_' &&
                  std::all_of(rest.begin() + 1, rest.end(), [](char c) { return IsLower(c) || IsDigit(c); });
  if (modifier)
    channel.Modifier = rest.substr(1);
  else
    channel.Plain = false;
  return channel;
}

bool HasType(const std::vector<TChannel>& channels, std::initializer_list<std::string_view> types) {
  return std::any_of(channels.begin(), channels.end(), [&](const TChannel& c) {
    return std::find(types.begin(), types.end(), c.Type) != types.end();
  });
}

// The channel that reads the surroundings: an unnumbered one first, then the
// lowest index; "ambient" counts, other modifiers ("object" of an infrared
// thermometer) measure something else.
std::optional<TChannel> AmbientChannel(const std::vector<TChannel>& channels, std::string_view type) {
  std::optional<TChannel> best;
  // Lowest index first, then unmodified before "ambient": temp (-1, false) wins over temp_ambient
  // (-1, true), which wins over temp0 (0, false).
  auto key = [](const TChannel& c) { return std::make_tuple(c.Index, !c.Modifier.empty()); };
  for (const TChannel& c : channels) {
    if (c.Type != type || !c.Plain || !(c.Modifier.empty() || c.Modifier == "ambient")) continue;
    // Strict comparison keeps the first of equal keys, which in ChannelsOf's order is the lower
    // id.
    if (!best || key(c) < key(*best)) best = c;
  }
  return best;
}

// Own attribute first, then the one shared by the channel's type.
std::optional<double> Parameter(const std::string& base, const TChannel& channel, const char* info, double missing) {
  TAttributeValue own = ReadAttribute(base + channel.Id + "_" + info);
  if (own.Status == TAttributeStatus::Ok) return own.Value;
  // An own attribute that exists but cannot be parsed makes the whole value unreadable instead of
  // falling back to the shared one.
  if (own.Status == TAttributeStatus::Invalid) return std::nullopt;
  // When the id is the bare type ("temp"), the shared attribute is the same file, so it is not
  // read twice.
  if (channel.Id == channel.Type) return missing;
  TAttributeValue shared = ReadAttribute(base + channel.Type + "_" + info);
  if (shared.Status == TAttributeStatus::Ok) return shared.Value;
  if (shared.Status == TAttributeStatus::Invalid) return std::nullopt;
  return missing;
}

}  // namespace

std::vector<TChannel> ChannelsOf(const std::vector<std::string>& attributeNames) {
  // The transparent comparator lets contains take the string_view without building a string.
  std::map<std::string, TChannel, std::less<>> byId;
  for (const std::string& name : attributeNames) {
    std::optional<std::string_view> id = ChannelIdOf(name);
    // A channel with both _input and _raw files yields its id twice; the second is skipped.
    if (!id || byId.contains(*id)) continue;
    if (std::optional<TChannel> channel = ParseChannel(*id)) byId.emplace(channel->Id, std::move(*channel));
  }
  std::vector<TChannel> result;
  for (auto& [id, channel] : byId) result.push_back(std::move(channel));
  return result;
}

TDeviceLayout LayoutOf(const std::vector<TChannel>& channels) {
  using sensors::TSensorCategory;
  TDeviceLayout layout;
  layout.Pressure = AmbientChannel(channels, "pressure");
  layout.Humidity = AmbientChannel(channels, "humidityrelative");
  // Pressure and humidity are tested before any other type, so a chip that also has accel channels
  // is still environmental.
  if (layout.Pressure || layout.Humidity) {
    layout.Category = TSensorCategory::Environmental;
    layout.Temperature = AmbientChannel(channels, "temp");
    return layout;
  }
  // A temperature beside these channels is the chip's own, not the air's.
  if (HasType(channels, {"accel", "anglvel", "gravity"}))
    layout.Category = TSensorCategory::Motion;
  else if (HasType(channels, {"magn", "rot", "incli"}))
    layout.Category = TSensorCategory::Orientation;
  else if (HasType(channels, {"illuminance", "intensity"}))
    layout.Category = TSensorCategory::Light;
  else if (HasType(channels, {"voltage", "current"}))
    layout.Category = TSensorCategory::Electrical;
  else if ((layout.Temperature = AmbientChannel(channels, "temp")))
    layout.Category = TSensorCategory::Environmental;
  return layout;
}

double ReadChannelValue(const std::string& deviceDir, const TChannel& channel) {
  const std::string base = deviceDir + "/in_";
  TAttributeValue input = ReadAttribute(base + channel.Id + "_input");
  if (input.Status == TAttributeStatus::Ok) return input.Value;
  if (input.Status == TAttributeStatus::Invalid) return NaN;
  TAttributeValue raw = ReadAttribute(base + channel.Id + "_raw");
  if (raw.Status != TAttributeStatus::Ok) return NaN;
  std::optional<double> offset = Parameter(base, channel, "offset", 0);
  std::optional<double> scale = Parameter(base, channel, "scale", 1);
  if (!offset || !scale) return NaN;
  // Example: raw 1000, offset -500, scale 0.5 give (1000 - 500) × 0.5 = 250.
  double value = (raw.Value + *offset) * *scale;
  // A product that overflows to infinity reads as NaN, like any other unreadable value.
  return std::isfinite(value) ? value : NaN;
}

}  // namespace iio
