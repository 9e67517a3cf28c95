/*
 * Checks the program's exit with live Windows sensor adapters. A location source and a Sensor API
 * source are fed by fakes, while a thread keeps calling their sinks every millisecond. Inside
 * RunProgram, the location component and the first environmental sensor are started, and the body
 * waits until one location event arrives. After the program returns, both sinks must be
 * unregistered and the sensor stopped. No further events may be counted while the loop runs on for
 * 50 ms. Only then is the calling thread stopped and everything reset.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "backends/windows/location/location_api_source.h"
#include "backends/windows/sensorapi/sensor_api_source.h"
#include "rtl/program.h"
#include "sensors/environmental_sensor.h"
#include "sensors/location_component.h"
#include "sensors/sensor_manager.h"
#include "tests/backends/windows/fake_location.h"
#include "tests/backends/windows/fake_sensors.h"
#include "tests/backends/windows/test_loop.h"

namespace {

// The program ends with the GPS and the weather sensors on, while the
// services keep calling from their threads: once the message loop is over,
// both sinks are given back before the window goes, and nothing that they
// still post reaches the program.
TEST(WindowsSensorsAtExit, NoEventReachesTheProgramAfterTheLoopEnds) {
  wintest::TTestLoop loop;
  auto& manager = sensors::TSensorManager::Current();
  // The singleton manager is reset first, so sources from earlier tests do not take part.
  manager.ResetForTesting();
  auto location = wincom::TComPtr<ILocation>::Attach(new wintest::TFakeLocation);
  auto* fakeLocation = static_cast<wintest::TFakeLocation*>(location.Get());
  auto sensorManager = wincom::TComPtr<ISensorManager>::Attach(new wintest::TFakeSensorManager);
  auto* bme280 = static_cast<wintest::TFakeSensorManager*>(sensorManager.Get())
                     ->Add(SENSOR_CATEGORY_ENVIRONMENTAL, {SENSOR_DATA_TYPE_TEMPERATURE_CELSIUS},
                           {{SENSOR_DATA_TYPE_TEMPERATURE_CELSIUS, 12}});
  // Each factory assigns the fake and AddRefs it in one expression, handing the caller its own
  // reference.
  manager.AddSource(std::make_unique<location_api::TLocationApiSource>([&](ILocation** out) {
    (*out = location.Get())->AddRef();
    return S_OK;
  }));
  manager.AddSource(std::make_unique<sensor_api::TSensorApiSource>([&](ISensorManager** out) {
    (*out = sensorManager.Get())->AddRef();
    return S_OK;
  }));

  std::atomic<bool> hammering{true};
  std::thread services([&] {
    auto report = wincom::TComPtr<ILocationReport>::Attach(new wintest::TFakeLatLongReport(48.8566, 2.3522, 35));
    auto data = wincom::TComPtr<ISensorDataReport>::Attach(
        new wintest::TFakeDataReport({{SENSOR_DATA_TYPE_TEMPERATURE_CELSIUS, 20}}));
    // The calls go on whether or not the program still listens. Each sink is fetched fresh, so
    // nothing is called once it is unregistered.
    for (int i = 0; hammering; ++i) {
      if (auto sink = fakeLocation->Sink()) sink->OnLocationChanged(IID_ILatLongReport, report.Get());
      if (auto sink = bme280->Sink()) sink->OnDataUpdated(bme280, data.Get());
      Sleep(1);
    }
  });

  sensors::TLocationSensor component(nullptr);
  int events = 0;
  component.SetOnLocationChanged([&](rtl::TObject*, const auto&, const auto&) { ++events; });
  sensors::TCustomSensor* weather = nullptr;
  const int exitCode = rtl::RunProgram([&] {
    component.SetActive(true);
    manager.Activate();
    weather = manager.GetSensorsByCategory(sensors::TSensorCategory::Environmental).at(0);
    weather->Start();
    // A failed ASSERT only returns from this lambda, so RunProgram still ends normally.
    ASSERT_TRUE(loop.WaitFor([&] { return events > 0; }));
  });
  rtl::SetProgramEventsEnded(false);
  EXPECT_EQ(exitCode, 0);

  EXPECT_FALSE(fakeLocation->HasSink());
  EXPECT_EQ(fakeLocation->Unregistrations, 1);
  EXPECT_FALSE(bme280->HasSink());
  EXPECT_FALSE(weather->Started());
  const int eventsAtEnd = events;
  // The predicate never holds, so the queue is run for the full 50 ms. Any event posted after the
  // end would be run and counted here.
  loop.WaitFor([] { return false; }, 50);
  EXPECT_EQ(events, eventsAtEnd);

  // The thread dereferences fakeLocation and bme280, so it is stopped and joined before the
  // component is deactivated and the manager reset.
  hammering = false;
  services.join();
  component.SetActive(false);
  manager.ResetForTesting();
}

}  // namespace
