#pragma once
// The process-wide sensor manager. Backends register sensor sources before
// the manager is activated; activation asks each source for its sensors.

#include <functional>
#include <memory>
#include <vector>

#include "sensors/sensor.h"

namespace sensors {

using TSensorArray = std::vector<TCustomSensor*>;

// What a backend offers: the sensors of one kind of device.
class ISensorSource {
public:
  virtual ~ISensorSource() = default;
  // Called once, at activation; the manager takes ownership of the sensors.
  virtual std::vector<std::unique_ptr<TCustomSensor>> Enumerate() = 0;
};

class TSensorManager {
public:
  // The one manager of the process, made on the first request and never
  // freed, as the program neither deactivates nor frees it: the sensors that
  // windows and components hold stay valid to the very end, past the
  // destruction of statics. (Capture devices, unlike sensors, are destroyed
  // at program end: see media::TCaptureDeviceManager.)
  static TSensorManager& Current();

  // Lists every sensor of every registered source; does nothing when active.
  void Activate();
  bool Active() const { return FActive; }

  int Count() const { return static_cast<int>(FSensors.size()); }
  TCustomSensor* Sensors(int index) const { return FSensors.at(static_cast<std::size_t>(index)).get(); }
  // A new array of the sensors of that category, in the manager's order.
  TSensorArray GetSensorsByCategory(TSensorCategory category) const;

  // Sources are asked in the order they were added.
  void AddSource(std::unique_ptr<ISensorSource> source);
  // Adds a sensor found after activation; it stays until the process ends.
  TCustomSensor* AddSensor(std::unique_ptr<TCustomSensor> sensor);

  // For tests (through rtl::ResetProcessState): forgets every source and
  // sensor and deactivates.
  void ResetForTesting();

private:
  TSensorManager() = default;
  bool FActive = false;
  std::vector<std::unique_ptr<ISensorSource>> FSources;
  std::vector<std::unique_ptr<TCustomSensor>> FSensors;
};

}  // namespace sensors
