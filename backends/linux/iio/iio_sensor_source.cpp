/*
 * Lists the IIO device directories under the sysfs root, keeps the "iio:deviceN" entries sorted by
 * N, and builds one sensor for each whose channel layout has a category. Each device's attribute
 * file names go through ChannelsOf and LayoutOf. Environmental devices get a
 * TIioEnvironmentalSensor holding that layout, others a TIioSensor of their category; both carry
 * the directory and the driver name read at listing time.
 */
#include "backends/linux/iio/iio_sensor_source.h"

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <optional>
#include <string_view>
#include <utility>

#include "backends/linux/iio/iio_attribute.h"
#include "backends/linux/iio/iio_channels.h"
#include "backends/linux/iio/iio_sensors.h"

namespace iio {

namespace {

// Names in a directory; empty when it cannot be opened.
std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    // readdir also returns "." and "..", which are neither devices nor attributes.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// N of "iio:deviceN"; triggers and other entries have none.
std::optional<unsigned> DeviceNumberOf(std::string_view name) {
  constexpr std::string_view prefix = "iio:device";
  // "iio:device" with nothing after it is no device, nor is an entry such as "trigger0".
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  name.remove_prefix(prefix.size());
  unsigned number = 0;
  auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
  // Trailing text ("iio:device3x") or a number beyond unsigned rejects the entry.
  if (ec != std::errc() || ptr != name.data() + name.size()) return std::nullopt;
  return number;
}

std::unique_ptr<sensors::TCustomSensor> SensorFor(const std::string& directory) {
  TDeviceLayout layout = LayoutOf(ChannelsOf(EntriesOf(directory)));
  if (!layout.Category) return nullptr;
  TAttributeText name = ReadAttributeText(directory + "/name");
  TIioDevice device(directory,
                    name.Status == TAttributeStatus::Ok ? std::string(TrimAttributeText(name.Text)) : std::string());
  if (*layout.Category == sensors::TSensorCategory::Environmental)
    return std::make_unique<TIioEnvironmentalSensor>(std::move(device), layout);
  return std::make_unique<TIioSensor>(*layout.Category, std::move(device));
}

}  // namespace

std::vector<std::unique_ptr<sensors::TCustomSensor>> TIioSensorSource::Enumerate() {
  const std::string devicesDir = FRoot + "/bus/iio/devices";
  std::vector<std::pair<unsigned, std::string>> devices;
  for (std::string& entry : EntriesOf(devicesDir))
    if (std::optional<unsigned> number = DeviceNumberOf(entry)) devices.emplace_back(*number, std::move(entry));
  // Pairs sort by number first, so iio:device10 comes after iio:device2, unlike name order.
  std::sort(devices.begin(), devices.end());

  std::vector<std::unique_ptr<sensors::TCustomSensor>> result;
  for (const auto& [number, entry] : devices)
    if (auto sensor = SensorFor(devicesDir + "/" + entry)) result.push_back(std::move(sensor));
  return result;
}

void RegisterIioSensorSource(const std::string& sysfsRoot) {
  // The manager takes ownership of the source through the unique_ptr.
  sensors::TSensorManager::Current().AddSource(std::make_unique<TIioSensorSource>(sysfsRoot));
}

}  // namespace iio
