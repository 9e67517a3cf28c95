#pragma once
// Sensors as the sensor manager lists them. The manager owns every sensor
// object until the process ends, so a reference to one never dangles, even
// after the device behind it has gone (the sensor then reports an error
// state and NaN readings).

#include <cstdint>

#include "rtl/classes.h"

namespace sensors {

enum class TSensorCategory : std::uint8_t {
  Location = 0,
  Environmental = 1,
  Motion = 2,
  Orientation = 3,
  Mechanical = 4,
  Electrical = 5,
  Biometric = 6,
  Light = 7,
  Scanner = 8,
};
constexpr int SensorCategoryCount = 9;

// A set of categories, bit n standing for ordinal n.
using TSensorCategories = std::uint16_t;
constexpr TSensorCategories CategoryBit(TSensorCategory c) {
  return static_cast<TSensorCategories>(1u << static_cast<unsigned>(c));
}

enum class TSensorState { Added, Removed, Initializing, Ready, NoData, AccessDenied, Error };

class TCustomSensor : public rtl::TObject {
public:
  TSensorCategory Category() const { return FCategory; }
  bool Started() const { return FStarted; }
  // Starts the sensor; does nothing on a sensor already started.
  void Start();
  // Stops the sensor; does nothing on a sensor not started.
  void Stop();
  virtual TSensorState State() const { return TSensorState::Ready; }

protected:
  explicit TCustomSensor(TSensorCategory category) : FCategory(category) {}
  virtual void DoStart() {}
  virtual void DoStop() {}

private:
  TSensorCategory FCategory;
  bool FStarted = false;
};

}  // namespace sensors
