#pragma once
// Sensors of ambient conditions.

#include <cstdint>

#include "sensors/sensor.h"

namespace sensors {

class TCustomEnvironmentalSensor : public TCustomSensor {
public:
  enum class TProperty : std::uint8_t { Temperature = 0, Pressure = 1, Humidity = 2, WindDirection = 3, WindSpeed = 4 };
  static constexpr int PropertyCount = 5;

  // A set of properties, bit n standing for ordinal n.
  class TProperties {
  public:
    constexpr TProperties() = default;
    constexpr TProperties(std::initializer_list<TProperty> properties) {
      for (TProperty p : properties) FBits = static_cast<std::uint8_t>(FBits | Bit(p));
    }
    constexpr bool Contains(TProperty p) const { return (FBits & Bit(p)) != 0; }
    constexpr void Include(TProperty p) { FBits = static_cast<std::uint8_t>(FBits | Bit(p)); }
    constexpr std::uint8_t Bits() const { return FBits; }
    constexpr bool operator==(const TProperties&) const = default;

  private:
    static constexpr std::uint8_t Bit(TProperty p) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(p)); }
    std::uint8_t FBits = 0;
  };

  virtual TProperties AvailableProperties() const = 0;
  // Air temperature in degrees Celsius; NaN when it cannot be read.
  virtual double Temperature() const = 0;
  // Atmospheric pressure in hectopascals; NaN when it cannot be read.
  virtual double Pressure() const = 0;
  // Relative humidity in percent; NaN when it cannot be read.
  virtual double Humidity() const = 0;

protected:
  TCustomEnvironmentalSensor() : TCustomSensor(TSensorCategory::Environmental) {}
};

}  // namespace sensors
