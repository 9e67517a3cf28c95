#pragma once
// Sensors over IIO devices. Each reading goes to the device's files again
// (nothing is cached, no thread runs), so a device that goes away reads NaN
// and reads numbers again once it is back under the same number and name.

#include <string>

#include "backends/linux/iio/iio_channels.h"
#include "sensors/environmental_sensor.h"

namespace iio {

// Where a sensor's device lives and what it was called when listed.
class TIioDevice {
public:
  TIioDevice(std::string directory, std::string name) : FDirectory(std::move(directory)), FName(std::move(name)) {}

  // The device's sysfs directory, e.g. /sys/bus/iio/devices/iio:device0.
  const std::string& Directory() const { return FDirectory; }
  // The driver's name for the chip ("bme280"); empty when it had none.
  const std::string& Name() const { return FName; }
  // Whether the directory holds the same device as when it was listed: a
  // number that the kernel gave to another chip meanwhile does not count.
  bool Present() const;
  // The channel's value in the IIO unit; NaN when the device is not present.
  double Read(const TChannel& channel) const;

private:
  std::string FDirectory;
  std::string FName;
};

// Reports Removed while its device is away.
class TIioSensor : public sensors::TCustomSensor {
public:
  TIioSensor(sensors::TSensorCategory category, TIioDevice device)
      : TCustomSensor(category), FDevice(std::move(device)) {}
  const TIioDevice& Device() const { return FDevice; }
  sensors::TSensorState State() const override;

private:
  TIioDevice FDevice;
};

// Temperature in degrees Celsius, pressure in hectopascals, relative
// humidity in percent; NaN for a quantity the device lacks or cannot give.
class TIioEnvironmentalSensor : public sensors::TCustomEnvironmentalSensor {
public:
  TIioEnvironmentalSensor(TIioDevice device, const TDeviceLayout& layout);
  const TIioDevice& Device() const { return FDevice; }
  sensors::TSensorState State() const override;

  TProperties AvailableProperties() const override { return FProperties; }
  double Temperature() const override;
  double Pressure() const override;
  double Humidity() const override;

private:
  double Read(const std::optional<TChannel>& channel, double toUnit) const;

  TIioDevice FDevice;
  TDeviceLayout FLayout;
  TProperties FProperties;
};

}  // namespace iio
