/*
 * Checks that the IIO sensor source turns each device directory of a generated sysfs tree into one
 * sensor, with a category chosen from its attribute file names. Each classification case builds a
 * TSysfsTree, enumerates a TIioSensorSource rooted there, flattens the result into TListed entries
 * and compares the whole list. The list is compared in order. The other tests cover a missing
 * root, directory entries that are not devices, reading a property the device lacks, and
 * registration into the global sensor manager.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/linux/iio/iio_sensor_source.h"
#include "backends/linux/iio/iio_sensors.h"
#include "sensors/sensor_manager.h"
#include "sysfs_tree.h"

namespace {

using iio_test::TAttributes;
using iio_test::TSysfsTree;
using sensors::TCustomEnvironmentalSensor;
using sensors::TSensorCategory;
using TProperty = TCustomEnvironmentalSensor::TProperty;
using TProperties = TCustomEnvironmentalSensor::TProperties;

// One device to create. Number becomes the N of iio:deviceN, and Files are attribute names that
// all get the same content, so only the names can drive classification.
struct TDevice {
  int Number;
  std::string Name;
  std::vector<std::string> Files;
};

// Flattened view of one enumerated sensor, compared with the defaulted equality so that name,
// category and property set must all match.
struct TListed {
  std::string Name;
  TSensorCategory Category;
  TProperties Properties;  // environmental sensors only

  bool operator==(const TListed&) const = default;
};

// Found by gtest through argument lookup, so a failed comparison prints name, category number and
// property bits instead of raw bytes.
void PrintTo(const TListed& l, std::ostream* os) {
  *os << l.Name << "/" << static_cast<int>(l.Category) << "/" << static_cast<int>(l.Properties.Bits());
}

struct TClassificationCase {
  const char* What;
  std::vector<TDevice> Devices;
  std::vector<TListed> Expected;
};

// File sets shared by several cases. The accelerometer set also has temperature files, and its
// case expects Motion, so temperature channels beside motion channels do not make a device
// environmental.
const std::vector<std::string> Bme280Files{"in_temp_input", "in_pressure_input", "in_humidityrelative_input",
                                           "in_temp_oversampling_ratio", "in_humidityrelative_oversampling_ratio"};
const std::vector<std::string> Bmp280Files{"in_temp_input", "in_pressure_input", "in_pressure_oversampling_ratio"};
const std::vector<std::string> AccelFiles{"in_accel_x_raw", "in_accel_y_raw", "in_accel_z_raw", "in_accel_scale",
                                          "in_temp_raw", "in_temp_offset", "in_temp_scale"};

// Expected property sets: temperature, pressure and humidity; temperature and pressure;
// temperature alone.
const TProperties TPH{TProperty::Temperature, TProperty::Pressure, TProperty::Humidity};
const TProperties TP{TProperty::Temperature, TProperty::Pressure};
const TProperties T{TProperty::Temperature};

// Each case gives a description, the devices to create and the expected list in enumeration order.
// In the last case the devices are created as 10, 2, 0, 1 and must come back numerically, not in
// string order, where iio:device10 would sort before iio:device2.
const TClassificationCase ClassificationCases[] = {
    {"BME280 reports temperature pressure and humidity",
     {{0, "bme280", Bme280Files}},
     {{"bme280", TSensorCategory::Environmental, TPH}}},
    {"BMP280 has no humidity",
     {{0, "bmp280", Bmp280Files}},
     {{"bmp280", TSensorCategory::Environmental, TP}}},
    {"humidity alone makes an environmental sensor",
     {{0, "hdc100x", {"in_humidityrelative_raw", "in_humidityrelative_scale"}}},
     {{"hdc100x", TSensorCategory::Environmental, {TProperty::Humidity}}}},
    {"temperature alone is the air temperature",
     {{0, "tmp117", {"in_temp_raw", "in_temp_scale"}}},
     {{"tmp117", TSensorCategory::Environmental, T}}},
    {"accelerometer with a die temperature is motion",
     {{0, "mpu6050", AccelFiles}},
     {{"mpu6050", TSensorCategory::Motion, {}}}},
    {"gyroscope is motion",
     {{0, "l3g4200d", {"in_anglvel_x_raw", "in_anglvel_y_raw", "in_anglvel_z_raw", "in_temp_raw"}}},
     {{"l3g4200d", TSensorCategory::Motion, {}}}},
    {"magnetometer is orientation",
     {{0, "ak8975", {"in_magn_x_raw", "in_magn_y_raw", "in_magn_z_raw", "in_temp_input"}}},
     {{"ak8975", TSensorCategory::Orientation, {}}}},
    {"light sensor",
     {{0, "tsl2591", {"in_illuminance_input", "in_intensity_both_raw", "in_intensity_ir_raw"}}},
     {{"tsl2591", TSensorCategory::Light, {}}}},
    {"ADC with voltages and its own temperature is electrical",
     {{0, "ads1015", {"in_voltage0_raw", "in_voltage1_raw", "in_voltage0-voltage1_raw", "in_voltage_scale",
                      "in_temp_raw"}}},
     {{"ads1015", TSensorCategory::Electrical, {}}}},
    {"power monitor with current is electrical",
     {{0, "ina219", {"in_current3_input", "in_power2_input"}}},
     {{"ina219", TSensorCategory::Electrical, {}}}},
    {"devices of no known kind are left out",
     {{0, "vcnl4000-prox", {"in_proximity_raw"}},
      {1, "sgp30", {"in_concentration_voc_tvoc_input"}},
      {2, "empty", {"sampling_frequency", "in_temp_scale"}},
      {3, "mlx90614-object-only", {"in_temp_object_raw", "in_temp_scale"}}},
     {}},
    {"ordered by device number, iio:device10 after iio:device2",
     {{10, "ten", Bmp280Files}, {2, "two", AccelFiles}, {0, "zero", Bme280Files}, {1, "one", Bmp280Files}},
     {{"zero", TSensorCategory::Environmental, TPH},
      {"one", TSensorCategory::Environmental, TP},
      {"two", TSensorCategory::Motion, {}},
      {"ten", TSensorCategory::Environmental, TP}}},
};

// Enumerates the source at root and flattens each sensor. The category must agree with the
// concrete type: the environmental type must report Environmental, and the plain IIO type must
// not.
std::vector<TListed> Listed(const std::string& root) {
  std::vector<TListed> listed;
  for (auto& sensor : iio::TIioSensorSource(root).Enumerate()) {
    // The category comes from the sensor itself. Name and Properties are filled only once the
    // concrete type is known.
    TListed l{"", sensor->Category(), {}};
    // A sensor of neither type keeps an empty name, so it cannot match any expected entry.
    if (auto* env = dynamic_cast<iio::TIioEnvironmentalSensor*>(sensor.get())) {
      EXPECT_EQ(sensor->Category(), TSensorCategory::Environmental);
      l.Name = env->Device().Name();
      l.Properties = env->AvailableProperties();
    } else if (auto* other = dynamic_cast<iio::TIioSensor*>(sensor.get())) {
      EXPECT_NE(sensor->Category(), TSensorCategory::Environmental);
      l.Name = other->Device().Name();
    }
    listed.push_back(l);
  }
  return listed;
}

// Prints only the description when gtest lists a case.
void PrintTo(const TClassificationCase& c, std::ostream* os) { *os << c.What; }

class IioClassification : public ::testing::TestWithParam<TClassificationCase> {};

// Builds the case's devices in a fresh tree and compares the full enumerated list with the
// expected one, so both count and order are checked.
TEST_P(IioClassification, ListsOneSensorPerDeviceOfItsCategory) {
  const TClassificationCase& c = GetParam();
  TSysfsTree tree;
  for (const TDevice& device : c.Devices) {
    TAttributes attributes;
    // Every attribute holds "1\n". The content does not matter for classification.
    for (const std::string& file : device.Files) attributes[file] = "1\n";
    tree.AddDevice(device.Number, device.Name, attributes);
  }
  EXPECT_EQ(Listed(tree.Root()), c.Expected);
}

// Test names are built from the description's letters and digits only. For example "BMP280 has no
// humidity" becomes "BMP280hasnohumidity". Names therefore stay valid as long as the descriptions
// differ after spaces and punctuation are dropped.
INSTANTIATE_TEST_SUITE_P(Devices, IioClassification, ::testing::ValuesIn(ClassificationCases),
                         [](const ::testing::TestParamInfo<TClassificationCase>& info) {
                           std::string name;
                           // Each character is cast to unsigned char because std::isalnum is
                           // undefined for negative char values.
                           for (const char* p = info.param.What; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A tree without bus/iio/devices, and a root that does not exist at all, both give an empty list
// rather than an error.
TEST(IioSource, WithoutIioSupportListsNothing) {
  TSysfsTree tree;
  EXPECT_TRUE(Listed(tree.Root()).empty());
  EXPECT_TRUE(Listed(tree.Root() + "/no/such/dir").empty());
}

// Directories named like devices but without a plain device number after the prefix must be
// skipped: a trigger, a bare prefix, a trailing letter, a minus sign, and a number beyond int
// range.
TEST(IioSource, EntriesThatAreNotDevicesAreIgnored) {
  TSysfsTree tree;
  tree.AddDevice(0, "bmp280", {{"in_temp_input", "1\n"}});
  for (const char* entry : {"trigger0", "iio:device", "iio:device1a", "iio:device-1", "iio:device99999999999"})
    std::filesystem::create_directories(tree.DevicesDir() / entry);
  // Only device 0 is listed. It has just a temperature input, so its property set is T.
  EXPECT_EQ(Listed(tree.Root()), (std::vector<TListed>{{"bmp280", TSensorCategory::Environmental, T}}));
}

// Humidity is absent, so it reads NaN. Pressure input 100 reads 1000.0, a factor of 10 between the
// file's value and the reported pressure.
TEST(IioSource, PropertyTheDeviceLacksReadsNaN) {
  TSysfsTree tree;
  tree.AddDevice(0, "bmp280", {{"in_temp_input", "20000\n"}, {"in_pressure_input", "100\n"}});
  auto list = iio::TIioSensorSource(tree.Root()).Enumerate();
  ASSERT_EQ(list.size(), 1u);
  // A reference dynamic_cast throws std::bad_cast if the sensor is not environmental, which fails
  // the test.
  auto& sensor = dynamic_cast<TCustomEnvironmentalSensor&>(*list[0]);
  EXPECT_TRUE(std::isnan(sensor.Humidity()));
  EXPECT_DOUBLE_EQ(sensor.Pressure(), 1000.0);
}

// The manager is a process-wide singleton. It is reset before and after so that registrations do
// not leak between tests.
TEST(IioSource, RegisteredSourceFeedsTheManager) {
  auto& manager = sensors::TSensorManager::Current();
  manager.ResetForTesting();
  TSysfsTree tree;
  tree.AddDevice(0, "mpu6050", {{"in_accel_x_raw", "1\n"}, {"in_temp_raw", "1\n"}});
  tree.AddDevice(1, "bme280", {{"in_temp_input", "21500\n"}, {"in_humidityrelative_input", "40000\n"}});
  // Registration comes before Activate. The device with accelerometer and temperature files lands
  // in Motion, and the one with temperature and humidity lands in Environmental.
  iio::RegisterIioSensorSource(tree.Root());
  manager.Activate();
  sensors::TSensorArray environmental = manager.GetSensorsByCategory(TSensorCategory::Environmental);
  ASSERT_EQ(environmental.size(), 1u);
  // The static_cast relies on the category query returning only environmental sensors. A
  // temperature input of 21500 reads 21.5, that is divided by 1000.
  EXPECT_DOUBLE_EQ(static_cast<TCustomEnvironmentalSensor*>(environmental[0])->Temperature(), 21.5);
  EXPECT_EQ(manager.GetSensorsByCategory(TSensorCategory::Motion).size(), 1u);
  manager.ResetForTesting();
}

}  // namespace
