#pragma once
// Sensors whose readings the test sets: the reference implementation of the
// sensor sources, with counters of what the program asked of them.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "sensors/environmental_sensor.h"
#include "sensors/location_sensor.h"
#include "sensors/sensor_manager.h"

namespace headless {

struct TSensorCalls {
  int Starts = 0;  // Start calls that started the sensor
  int Stops = 0;   // Stop calls that stopped it
  int Reads = 0;   // readings taken
  // Called on each start and stop, for tests that check when they happen.
  std::function<void()> OnStart;
  std::function<void()> OnStop;

  void Started() {
    ++Starts;
    if (OnStart) OnStart();
  }
  void Stopped() {
    ++Stops;
    if (OnStop) OnStop();
  }
};

class TSimulatedSensor : public sensors::TCustomSensor {
public:
  explicit TSimulatedSensor(sensors::TSensorCategory category) : TCustomSensor(category) {}
  TSensorCalls Calls;

protected:
  void DoStart() override { Calls.Started(); }
  void DoStop() override { Calls.Stopped(); }
};

class TSimulatedEnvironmentalSensor : public sensors::TCustomEnvironmentalSensor {
public:
  explicit TSimulatedEnvironmentalSensor(TProperties properties) : FProperties(properties) {}

  TProperties AvailableProperties() const override { return FProperties; }
  double Temperature() const override { return Read(FTemperature); }
  double Pressure() const override { return Read(FPressure); }
  double Humidity() const override { return Read(FHumidity); }
  void Set(double temperature, double pressure, double humidity) {
    FTemperature = temperature;
    FPressure = pressure;
    FHumidity = humidity;
  }
  TSensorCalls& Calls() const { return FCalls; }

protected:
  void DoStart() override { FCalls.Started(); }
  void DoStop() override { FCalls.Stopped(); }

private:
  double Read(double value) const {
    ++FCalls.Reads;
    return value;
  }
  TProperties FProperties;
  double FTemperature = NAN, FPressure = NAN, FHumidity = NAN;
  mutable TSensorCalls FCalls;
};

class TSimulatedLocationSensor : public sensors::TCustomLocationSensor {
public:
  // Reports a position as a platform would: on the loop, later.
  void Report(double latitude, double longitude, double altitude);
  // Reports at once, on the calling thread (which must be the loop's).
  void ReportNow(double latitude, double longitude, double altitude) { ReportLocation(latitude, longitude, altitude); }
  double Altitude() const override;
  // Makes reading the altitude raise, as a failing platform might.
  void SetAltitudeFailure(std::function<void()> raise) { FAltitudeFailure = std::move(raise); }
  TSensorCalls Calls;

protected:
  void DoStart() override {
    Calls.Started();
    ForgetLocation();
  }
  void DoStop() override { Calls.Stopped(); }

private:
  std::function<void()> FAltitudeFailure;
};

// Hands the manager the sensors the test made, in order.
class TSimulatedSensorSource : public sensors::ISensorSource {
public:
  // Makes enumeration raise, as a broken sensor service might.
  void SetFailure(std::function<void()> raise) { FFailure = std::move(raise); }

  template <class S, class... A>
  S* Add(A&&... args) {
    auto sensor = std::make_unique<S>(std::forward<A>(args)...);
    S* raw = sensor.get();
    FSensors.push_back(std::move(sensor));
    return raw;
  }
  std::vector<std::unique_ptr<sensors::TCustomSensor>> Enumerate() override {
    if (FFailure) FFailure();
    return std::move(FSensors);
  }

private:
  std::function<void()> FFailure;
  std::vector<std::unique_ptr<sensors::TCustomSensor>> FSensors;
};

}  // namespace headless
