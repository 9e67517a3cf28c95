// Runs under umockdev-wrapper: the source reads "/sys" as a program on a
// real machine would, and umockdev serves its testbed instead.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <umockdev.h>

#include "backends/linux/iio/iio_sensor_source.h"
#include "backends/linux/iio/iio_sensors.h"

namespace {

using sensors::TCustomEnvironmentalSensor;
using sensors::TSensorCategory;
using TProperty = TCustomEnvironmentalSensor::TProperty;

// Builds a umockdev testbed with two IIO devices. device0 is added from name and value pairs so a
// test can remove and re-add it. device1 comes from a text description.
class IioUnderUmockdev : public ::testing::Test {
protected:
  // The testbed is created before the skip check, so TearDown always has an object to unref, even
  // when the test is skipped outside the wrapper.
  void SetUp() override {
    FTestbed = umockdev_testbed_new();
    if (!umockdev_in_mock_environment()) GTEST_SKIP() << "needs umockdev-wrapper";
    AddBme280();
    GError* error = nullptr;
    // The text gives the sysfs path (P), a udev property (E) and attributes (A). The device number
    // 1 places it after device0 in enumeration.
    bool added = umockdev_testbed_add_from_string(FTestbed,
                                                  "P: /devices/platform/i2c-1/1-0068/iio:device1\n"
                                                  "E: SUBSYSTEM=iio\n"
                                                  "A: name=mpu6050\\n\n"
                                                  "A: in_accel_x_raw=-120\\n\n"
                                                  "A: in_accel_scale=0.000598\\n\n"
                                                  "A: in_temp_raw=-1200\\n\n",
                                                  &error);
    // Reports the library's message before the assertion stops the test, and frees the GError it
    // allocated.
    if (error) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
    ASSERT_TRUE(added);
  }
  void TearDown() override { g_object_unref(FTestbed); }

  // Adds device0 at the same path each time it is called. The attribute pairs end with nullptr,
  // followed by an empty property list that also ends with nullptr.
  void AddBme280() {
    // Pressure is given as a raw value with a scale instead of an input file, so the source's
    // raw-times-scale path is exercised.
    gchar* path = umockdev_testbed_add_device(FTestbed, "iio", "iio:device0", nullptr,
                                              "name", "bme280\n",
                                              "in_temp_input", "21500\n",
                                              "in_pressure_raw", "25331\n",
                                              "in_pressure_scale", "0.004\n",
                                              "in_humidityrelative_input", "45000\n",
                                              nullptr, nullptr);
    // Copies the returned path before g_free. Later calls need it to change attributes or remove
    // the device.
    FBme280Path = path;
    g_free(path);
  }

  UMockdevTestbed* FTestbed = nullptr;
  std::string FBme280Path;
};

// Reads "/sys" as a real program would. Pressure works out as 25331 × 0.004 = 101.324, times 10 =
// 1013.24. Temperature 21500 reads 21.5 and humidity 45000 reads 45.0.
TEST_F(IioUnderUmockdev, ReadsTheMockedDevicesThroughSys) {
  auto list = iio::TIioSensorSource("/sys").Enumerate();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->Category(), TSensorCategory::Motion);
  auto* bme = dynamic_cast<iio::TIioEnvironmentalSensor*>(list[0].get());
  ASSERT_NE(bme, nullptr);
  EXPECT_EQ(bme->Device().Name(), "bme280");
  EXPECT_EQ(bme->AvailableProperties(),
            (TCustomEnvironmentalSensor::TProperties{TProperty::Temperature, TProperty::Pressure, TProperty::Humidity}));
  EXPECT_DOUBLE_EQ(bme->Temperature(), 21.5);
  EXPECT_DOUBLE_EQ(bme->Pressure(), 1013.24);
  EXPECT_DOUBLE_EQ(bme->Humidity(), 45.0);

  // After the file changes, the same sensor object reads -4.25, so values come from the file on
  // each read, not from a copy taken at enumeration.
  umockdev_testbed_set_attribute(FTestbed, FBme280Path.c_str(), "in_temp_input", "-4250\n");
  EXPECT_DOUBLE_EQ(bme->Temperature(), -4.25);
}

// Removing the device makes reads NaN and the state Removed. Re-adding it at the same path lets
// the same sensor object read values again.
TEST_F(IioUnderUmockdev, RemovedDeviceReadsNaNUntilItIsBack) {
  auto list = iio::TIioSensorSource("/sys").Enumerate();
  ASSERT_FALSE(list.empty());
  auto& bme = dynamic_cast<TCustomEnvironmentalSensor&>(*list[0]);
  umockdev_testbed_remove_device(FTestbed, FBme280Path.c_str());
  EXPECT_TRUE(std::isnan(bme.Temperature()));
  EXPECT_EQ(bme.State(), sensors::TSensorState::Removed);
  AddBme280();
  EXPECT_DOUBLE_EQ(bme.Temperature(), 21.5);
}

}  // namespace
