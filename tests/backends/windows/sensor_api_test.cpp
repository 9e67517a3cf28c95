/*
 * Tests the Sensor API source against a fake sensor manager, going through the process-wide sensor
 * manager as the program does. The fixture resets that singleton around each test and hands the
 * source a factory returning the fake. Activating the manager enumerates the fake's sensors into
 * categories. Starting a sensor registers a sink that the fake's reports drive, and stopping it
 * clears the sink. The tests cover which categories are mapped, unit conversion, non-finite
 * values, a sensor leaving while in use, and machines with no sensor service.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "backends/windows/sensorapi/sensor_api_sensors.h"
#include "backends/windows/sensorapi/sensor_api_source.h"
#include "sensors/environmental_sensor.h"
#include "sensors/sensor_manager.h"
#include "tests/backends/windows/fake_sensors.h"
#include "tests/backends/windows/test_loop.h"

namespace {

using sensor_api::TSensorApiSource;
using sensors::TCustomEnvironmentalSensor;
using sensors::TSensorCategory;
using sensors::TSensorState;
using TProperty = TCustomEnvironmentalSensor::TProperty;
using wintest::TFakeSensor;
using wintest::TFakeSensorManager;

const PROPERTYKEY& kTemperature = SENSOR_DATA_TYPE_TEMPERATURE_CELSIUS;
const PROPERTYKEY& kPressure = SENSOR_DATA_TYPE_ATMOSPHERIC_PRESSURE_BAR;
const PROPERTYKEY& kHumidity = SENSOR_DATA_TYPE_RELATIVE_HUMIDITY_PERCENT;

// The process-wide manager over the adapter and a fake sensor service.
class SensorApi : public ::testing::Test {
protected:
  void SetUp() override {
    // The manager is a process-wide singleton, so it is reset here and in TearDown to keep sources
    // and sensors from leaking between tests.
    sensors::TSensorManager::Current().ResetForTesting();
    // Attach takes over the new object's first reference. FakeManager keeps a raw pointer to the
    // test-only members; it stays valid while Fake holds that reference.
    Fake = wincom::TComPtr<ISensorManager>::Attach(new TFakeSensorManager);
    FakeManager = static_cast<TFakeSensorManager*>(Fake.Get());
  }
  void TearDown() override { sensors::TSensorManager::Current().ResetForTesting(); }

  sensors::TSensorManager& Activate() {
    auto& manager = sensors::TSensorManager::Current();
    // The factory follows the COM out-parameter rule: the caller owns the returned reference, so
    // it is AddRef'd and Fake keeps its own.
    manager.AddSource(std::make_unique<TSensorApiSource>([this](ISensorManager** out) {
      *out = Fake.Get();
      Fake->AddRef();
      return S_OK;
    }));
    manager.Activate();
    return manager;
  }
  TCustomEnvironmentalSensor* Environmental(int index = 0) {
    auto found = sensors::TSensorManager::Current().GetSensorsByCategory(TSensorCategory::Environmental);
    // at throws if fewer sensors were listed than index asks for. dynamic_cast yields null if the
    // listed sensor is not the custom environmental type.
    return dynamic_cast<TCustomEnvironmentalSensor*>(found.at(static_cast<std::size_t>(index)));
  }

  wintest::TTestLoop Loop;
  wincom::TComPtr<ISensorManager> Fake;
  TFakeSensorManager* FakeManager = nullptr;
};

// Five fake sensors give four listed ones. The "other" category is dropped, and the rest keep the
// fake's order: Light, Environmental, Motion, Environmental.
TEST_F(SensorApi, ListsEverySensorUnderTheFrameworksCategoryInTheManagersOrder) {
  FakeManager->Add(SENSOR_CATEGORY_LIGHT, {});
  FakeManager->Add(SENSOR_CATEGORY_OTHER, {});
  FakeManager->Add(SENSOR_CATEGORY_ENVIRONMENTAL, {kTemperature, kPressure, kHumidity});
  FakeManager->Add(SENSOR_CATEGORY_MOTION, {});
  FakeManager->Add(SENSOR_CATEGORY_ENVIRONMENTAL, {SENSOR_DATA_TYPE_WIND_SPEED_METERS_PER_SECOND});
  auto& manager = Activate();

  ASSERT_EQ(manager.Count(), 4);
  EXPECT_EQ(manager.Sensors(0)->Category(), TSensorCategory::Light);
  EXPECT_EQ(manager.Sensors(1)->Category(), TSensorCategory::Environmental);
  EXPECT_EQ(manager.Sensors(2)->Category(), TSensorCategory::Motion);
  EXPECT_EQ(Environmental(0)->AvailableProperties(),
            (TCustomEnvironmentalSensor::TProperties{TProperty::Temperature, TProperty::Pressure, TProperty::Humidity}));
  EXPECT_EQ(Environmental(1)->AvailableProperties(), (TCustomEnvironmentalSensor::TProperties{TProperty::WindSpeed}));
  // Enumerating and activating asks the fake for no permission.
  EXPECT_EQ(FakeManager->PermissionRequests, 0);
}

// Each case pairs a category GUID with the TSensorCategory value it should map to. A result that
// tests false means the category is not mapped.
TEST(SensorApiCategories, MapsTheNineCategoriesAndNoOther) {
  const struct {
    const GUID* Id;
    int Category;  // -1: not listed
  } cases[] = {{&SENSOR_CATEGORY_LOCATION, 0},   {&SENSOR_CATEGORY_ENVIRONMENTAL, 1}, {&SENSOR_CATEGORY_MOTION, 2},
               {&SENSOR_CATEGORY_ORIENTATION, 3}, {&SENSOR_CATEGORY_MECHANICAL, 4},   {&SENSOR_CATEGORY_ELECTRICAL, 5},
               {&SENSOR_CATEGORY_BIOMETRIC, 6},  {&SENSOR_CATEGORY_LIGHT, 7},         {&SENSOR_CATEGORY_SCANNER, 8},
               {&SENSOR_CATEGORY_OTHER, -1},     {&SENSOR_CATEGORY_UNSUPPORTED, -1},  {&GUID_NULL, -1}};
  for (const auto& c : cases) {
    const auto category = sensor_api::CategoryOf(*c.Id);
    if (c.Category < 0)
      EXPECT_FALSE(category);
    else
      EXPECT_EQ(category, static_cast<TSensorCategory>(c.Category));
  }
}

TEST_F(SensorApi, ReadingsComeFromTheLatestReportWithThePressureInHectopascals) {
  TFakeSensor* bme280 = FakeManager->Add(SENSOR_CATEGORY_ENVIRONMENTAL, {kTemperature, kPressure, kHumidity},
                                         {{kTemperature, 21.5}, {kPressure, 1.01325}, {kHumidity, 45}});
  Activate();
  TCustomEnvironmentalSensor* sensor = Environmental();
  sensor->Start();
  // Start registers the adapter's sink with the fake sensor.
  EXPECT_TRUE(bme280->HasSink());
  // The report current at the start is the first reading.
  EXPECT_DOUBLE_EQ(sensor->Temperature(), 21.5);
  EXPECT_DOUBLE_EQ(sensor->Pressure(), 1013.25);
  EXPECT_DOUBLE_EQ(sensor->Humidity(), 45);

  bme280->Report({{kTemperature, -3.456}, {kPressure, 0.9875}, {kHumidity, 7}});
  EXPECT_DOUBLE_EQ(sensor->Temperature(), -3.456);
  EXPECT_DOUBLE_EQ(sensor->Pressure(), 987.5);
  EXPECT_DOUBLE_EQ(sensor->Humidity(), 7);
  // A report with the temperature alone leaves the other two as they were.
  bme280->Report({{kTemperature, 4}});
  EXPECT_DOUBLE_EQ(sensor->Temperature(), 4);
  EXPECT_DOUBLE_EQ(sensor->Pressure(), 987.5);

  sensor->Stop();
  EXPECT_FALSE(bme280->HasSink());
  // Stop clears the sink once, and the fake counts that call.
  EXPECT_EQ(bme280->SinksCleared, 1);
}

// A sensor with no report yet reads NaN. NaN and either infinity in a report also read NaN.
TEST_F(SensorApi, ASensorThatReportsNaNOrNothingReadsNaN) {
  TFakeSensor* broken = FakeManager->Add(SENSOR_CATEGORY_ENVIRONMENTAL, {kTemperature, kPressure, kHumidity});
  Activate();
  TCustomEnvironmentalSensor* sensor = Environmental();
  sensor->Start();
  EXPECT_TRUE(std::isnan(sensor->Temperature()));
  broken->Report({{kTemperature, NAN}, {kPressure, INFINITY}, {kHumidity, -INFINITY}});
  EXPECT_TRUE(std::isnan(sensor->Temperature()));
  EXPECT_TRUE(std::isnan(sensor->Pressure()));
  EXPECT_TRUE(std::isnan(sensor->Humidity()));
}

TEST_F(SensorApi, ASensorThatLeavesWhileInUseReadsNaNFromThenOn) {
  TFakeSensor* bme280 = FakeManager->Add(SENSOR_CATEGORY_ENVIRONMENTAL, {kTemperature, kPressure, kHumidity},
                                         {{kTemperature, 21.5}, {kPressure, 1.01325}, {kHumidity, 45}});
  Activate();
  TCustomEnvironmentalSensor* sensor = Environmental();
  sensor->Start();
  // The sink is kept so it can still be called after the sensor has left.
  auto sink = bme280->Sink();
  bme280->Leave();
  EXPECT_TRUE(std::isnan(sensor->Temperature()));
  EXPECT_TRUE(std::isnan(sensor->Pressure()));
  EXPECT_TRUE(std::isnan(sensor->Humidity()));
  EXPECT_EQ(sensor->State(), TSensorState::Removed);
  // A report that was on its way when it left changes nothing.
  auto late = wincom::TComPtr<ISensorDataReport>::Attach(new wintest::TFakeDataReport({{kTemperature, 30}}));
  // The late report arrives from another thread, as the service's would. join makes sure it has
  // been delivered before the check.
  std::thread([&] { sink->OnDataUpdated(bme280, late.Get()); }).join();
  EXPECT_TRUE(std::isnan(sensor->Temperature()));
  sensor->Stop();
}

TEST_F(SensorApi, AMachineWithoutSensorsOffersNone) {
  EXPECT_EQ(Activate().Count(), 0);
}

// A factory that fails with REGDB_E_CLASSNOTREG and a null manager makes Enumerate return an empty
// list instead of failing.
TEST(SensorApiSource, OffersNothingWhereTheClassIsNotRegistered) {
  TSensorApiSource source([](ISensorManager** out) {
    *out = nullptr;
    return REGDB_E_CLASSNOTREG;
  });
  EXPECT_TRUE(source.Enumerate().empty());
}

// Under wine, as on a system without the Sensor API: no sensor, no error.
TEST(SensorApiSource, TheSystemServiceListsWhatItHas) {
  // The default constructor uses the system's own service. Only the absence of an exception is
  // checked, since the sensors found vary by machine.
  TSensorApiSource source;
  EXPECT_NO_THROW(source.Enumerate());
}

}  // namespace
