/*
 * Implements the IIO sensors by going to the device's files on every call. Presence is checked
 * again each time by comparing the name file with the name recorded at listing, and state follows
 * presence. Environmental readings turn the IIO unit into the framework's by a fixed factor, and
 * the available properties are set once in the constructor from the channels the layout found.
 */
#include "backends/linux/iio/iio_sensors.h"

#include <cmath>
#include <limits>
#include <unistd.h>

#include "backends/linux/iio/iio_attribute.h"

namespace iio {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// From the IIO units: milli-degrees Celsius, kilopascals, milli-percent.
constexpr double CelsiusPerMilliDegree = 0.001;
// Example: 101.325 kPa reads as 1013.25 hPa.
constexpr double HectopascalsPerKilopascal = 10;
constexpr double PercentPerMilliPercent = 0.001;

sensors::TSensorState StateOf(const TIioDevice& device) {
  return device.Present() ? sensors::TSensorState::Ready : sensors::TSensorState::Removed;
}

}  // namespace

bool TIioDevice::Present() const {
  // With no recorded name, only the directory's existence can be checked.
  if (FName.empty()) return ::access(FDirectory.c_str(), F_OK) == 0;
  TAttributeText name = ReadAttributeText(FDirectory + "/name");
  // Another chip given the same number has a different name, so it counts as absent and reads NaN.
  return name.Status == TAttributeStatus::Ok && TrimAttributeText(name.Text) == FName;
}

double TIioDevice::Read(const TChannel& channel) const {
  return Present() ? ReadChannelValue(FDirectory, channel) : NaN;
}

sensors::TSensorState TIioSensor::State() const { return StateOf(FDevice); }

TIioEnvironmentalSensor::TIioEnvironmentalSensor(TIioDevice device, const TDeviceLayout& layout)
    : FDevice(std::move(device)), FLayout(layout) {
  if (FLayout.Temperature) FProperties.Include(TProperty::Temperature);
  if (FLayout.Pressure) FProperties.Include(TProperty::Pressure);
  if (FLayout.Humidity) FProperties.Include(TProperty::Humidity);
}

sensors::TSensorState TIioEnvironmentalSensor::State() const { return StateOf(FDevice); }

double TIioEnvironmentalSensor::Temperature() const { return Read(FLayout.Temperature, CelsiusPerMilliDegree); }
double TIioEnvironmentalSensor::Pressure() const { return Read(FLayout.Pressure, HectopascalsPerKilopascal); }
double TIioEnvironmentalSensor::Humidity() const { return Read(FLayout.Humidity, PercentPerMilliPercent); }

double TIioEnvironmentalSensor::Read(const std::optional<TChannel>& channel, double toUnit) const {
  if (!channel) return NaN;
  // NaN from an absent device stays NaN after scaling; the check also turns an overflow to
  // infinity into NaN.
  double value = FDevice.Read(*channel) * toUnit;
  return std::isfinite(value) ? value : NaN;
}

}  // namespace iio
