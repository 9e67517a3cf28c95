/*
 * Tests reading temperature, pressure and humidity from IIO devices laid out in a temporary sysfs
 * tree. Each case writes a device's attribute files, enumerates the device through
 * TIioSensorSource, may change the files afterwards, then reads one property, expecting degrees
 * Celsius, hectopascals or percent, or NaN. Further tests cover an attribute that is a directory,
 * and a device that is removed, added back, or replaced by another chip under the same number.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "backends/linux/iio/iio_sensor_source.h"
#include "backends/linux/iio/iio_sensors.h"
#include "sysfs_tree.h"

namespace {

using iio_test::TAttributes;
using iio_test::TSysfsTree;
using sensors::TCustomEnvironmentalSensor;
using TProperty = TCustomEnvironmentalSensor::TProperty;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Maps a property to its accessor; any other property reads NaN.
double ReadProperty(const TCustomEnvironmentalSensor& sensor, TProperty property) {
  switch (property) {
    case TProperty::Temperature: return sensor.Temperature();
    case TProperty::Pressure: return sensor.Pressure();
    case TProperty::Humidity: return sensor.Humidity();
    default: return NaN;
  }
}

struct TReadingCase {
  const char* What;
  // Files present when the device is enumerated, which decide the properties the sensor offers.
  TAttributes AtListing;
  TAttributes Afterwards;  // changes made once the sensor exists
  TProperty Property;
  double Expected;  // NaN: the reading must be NaN
};

// Temperature and humidity come in thousandths and pressure in kilopascals: 23456 gives 23.456,
// 101.325 kPa gives 1013.25 hPa. Raw values are (raw + offset) * scale before that: 2345 * 10 =
// 23450 gives 23.45, (1000 - 500) * 40.5 = 20250 gives 20.25, 25000 * 0.004 = 100 kPa gives 1000.
// A missing offset counts as 0 and a missing scale as 1, but a malformed one gives NaN. Text that
// is not a whole finite number reads NaN.
const TReadingCase ReadingCases[] = {
    {"processed temperature in milli-degrees", {{"in_temp_input", "23456\n"}}, {}, TProperty::Temperature, 23.456},
    {"processed pressure in kilopascals", {{"in_pressure_input", "101.325\n"}}, {}, TProperty::Pressure, 1013.25},
    {"processed humidity in milli-percent", {{"in_humidityrelative_input", "45678\n"}}, {}, TProperty::Humidity, 45.678},
    {"raw times scale", {{"in_temp_raw", "2345\n"}, {"in_temp_scale", "10\n"}}, {}, TProperty::Temperature, 23.45},
    {"raw plus offset times scale",
     {{"in_temp_raw", "1000\n"}, {"in_temp_offset", "-500\n"}, {"in_temp_scale", "40.5\n"}}, {},
     TProperty::Temperature, 20.25},
    {"raw pressure with a fractional scale",
     {{"in_pressure_raw", "25000\n"}, {"in_pressure_scale", "0.004\n"}}, {}, TProperty::Pressure, 1000.0},
    {"raw without offset or scale is already in the unit",
     {{"in_humidityrelative_raw", "50000\n"}}, {}, TProperty::Humidity, 50.0},
    {"processed preferred over raw",
     {{"in_temp_input", "21000\n"}, {"in_temp_raw", "1\n"}, {"in_temp_scale", "1\n"}}, {}, TProperty::Temperature, 21.0},
    {"negative temperature", {{"in_temp_input", "-12500\n"}}, {}, TProperty::Temperature, -12.5},
    {"no trailing newline", {{"in_temp_input", "23456"}}, {}, TProperty::Temperature, 23.456},
    {"indexed channel with the scale its type shares",
     {{"in_temp0_raw", "200\n"}, {"in_temp_scale", "100\n"}}, {}, TProperty::Temperature, 20.0},
    {"lowest index among several channels",
     {{"in_temp1_input", "30000\n"}, {"in_temp0_input", "20000\n"}}, {}, TProperty::Temperature, 20.0},
    {"ambient channel of an infrared thermometer",
     {{"in_temp_ambient_input", "19000\n"}, {"in_temp_object_input", "36600\n"}}, {}, TProperty::Temperature, 19.0},
    {"garbage", {{"in_temp_input", "abc\n"}}, {}, TProperty::Temperature, NaN},
    {"number followed by letters", {{"in_temp_input", "12abc\n"}}, {}, TProperty::Temperature, NaN},
    {"infinity as text", {{"in_temp_input", "inf\n"}}, {}, TProperty::Temperature, NaN},
    {"negative infinity as text", {{"in_temp_input", "-inf\n"}}, {}, TProperty::Temperature, NaN},
    {"nan as text", {{"in_pressure_input", "nan\n"}}, {}, TProperty::Pressure, NaN},
    {"exponent out of range", {{"in_temp_input", "1e999\n"}}, {}, TProperty::Temperature, NaN},
    {"text far too long", {{"in_temp_input", std::string(200, '9') + "\n"}}, {}, TProperty::Temperature, NaN},
    {"empty file", {{"in_temp_input", ""}}, {}, TProperty::Temperature, NaN},
    {"newline only", {{"in_humidityrelative_input", "\n"}}, {}, TProperty::Humidity, NaN},
    {"malformed scale is not taken as one",
     {{"in_temp_raw", "2345\n"}, {"in_temp_scale", "x\n"}}, {}, TProperty::Temperature, NaN},
    {"malformed offset is not taken as zero",
     {{"in_temp_raw", "2345\n"}, {"in_temp_offset", "\n"}}, {}, TProperty::Temperature, NaN},
    {"processed file vanished", {{"in_temp_input", "23456\n"}}, {{"in_temp_input", std::nullopt}},
     TProperty::Temperature, NaN},
    {"processed file vanished, raw left",
     {{"in_temp_input", "23456\n"}, {"in_temp_raw", "2000\n"}, {"in_temp_scale", "10\n"}},
     {{"in_temp_input", std::nullopt}}, TProperty::Temperature, 20.0},
    {"value changed since listing", {{"in_pressure_input", "101.325\n"}}, {{"in_pressure_input", "99.9\n"}},
     TProperty::Pressure, 999.0},
};

// Lets GoogleTest name a failing case by its description.
void PrintTo(const TReadingCase& c, std::ostream* os) { *os << c.What; }

class IioReading : public ::testing::TestWithParam<TReadingCase> {};

TEST_P(IioReading, GivesTheValueInCelsiusHectopascalsPercentOrNaN) {
  const TReadingCase& c = GetParam();
  TSysfsTree tree;
  tree.AddDevice(0, "chip", c.AtListing);
  auto list = iio::TIioSensorSource(tree.Root()).Enumerate();
  ASSERT_EQ(list.size(), 1u);
  auto* sensor = dynamic_cast<TCustomEnvironmentalSensor*>(list[0].get());
  ASSERT_NE(sensor, nullptr);
  // The property must be offered from the files present at listing.
  ASSERT_TRUE(sensor->AvailableProperties().Contains(c.Property));
  // Changes applied after enumeration show that each read goes to the files as they are at that
  // moment, as in 99.9 kPa reading 999.0.
  tree.Set(0, c.Afterwards);
  double value = ReadProperty(*sensor, c.Property);
  if (std::isnan(c.Expected))
    EXPECT_TRUE(std::isnan(value)) << value;
  else
    EXPECT_NEAR(value, c.Expected, 1e-9);
}

// Test names keep only the letters and digits of each description, so "raw times scale" becomes
// "rawtimesscale".
INSTANTIATE_TEST_SUITE_P(Attributes, IioReading, ::testing::ValuesIn(ReadingCases),
                         [](const ::testing::TestParamInfo<TReadingCase>& info) {
                           std::string name;
                           for (const char* p = info.param.What; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A directory named in_temp_input reads NaN instead of falling back to in_temp_raw, whose value 1
// would read 0.001.
TEST(IioReadingDirectory, AnAttributeThatIsADirectoryReadsNaN) {
  TSysfsTree tree;
  tree.AddDevice(0, "chip", {{"in_temp_raw", "1\n"}});
  std::filesystem::create_directory(tree.DeviceDir(0) / "in_temp_input");
  auto list = iio::TIioSensorSource(tree.Root()).Enumerate();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(std::isnan(dynamic_cast<TCustomEnvironmentalSensor&>(*list[0]).Temperature()));
}

class IioDeviceLifetime : public ::testing::Test {
protected:
  void SetUp() override {
    FTree.AddDevice(3, "bme280", Bme280);
    auto list = iio::TIioSensorSource(FTree.Root()).Enumerate();
    ASSERT_EQ(list.size(), 1u);
    // The sensor is taken out of the list and held by its concrete type, which has State, Start
    // and Stop.
    FSensor.reset(dynamic_cast<iio::TIioEnvironmentalSensor*>(list[0].release()));
    ASSERT_NE(FSensor, nullptr);
  }

  // 21.5 degrees, 1013.25 hPa and 45 percent once read.
  const TAttributes Bme280{{"in_temp_input", "21500\n"},
                           {"in_pressure_input", "101.325\n"},
                           {"in_humidityrelative_input", "45000\n"}};
  TSysfsTree FTree;
  std::unique_ptr<iio::TIioEnvironmentalSensor> FSensor;
};

TEST_F(IioDeviceLifetime, RemovedDeviceReadsNaNAndReadsNumbersOnceBack) {
  EXPECT_EQ(FSensor->State(), sensors::TSensorState::Ready);
  // A removed device reads NaN for every property; once the same chip is back under the same
  // number, the sensor is Ready again and reads its numbers.
  FTree.RemoveDevice(3);
  EXPECT_EQ(FSensor->State(), sensors::TSensorState::Removed);
  EXPECT_TRUE(std::isnan(FSensor->Temperature()));
  EXPECT_TRUE(std::isnan(FSensor->Pressure()));
  EXPECT_TRUE(std::isnan(FSensor->Humidity()));

  FTree.AddDevice(3, "bme280", Bme280);
  EXPECT_EQ(FSensor->State(), sensors::TSensorState::Ready);
  EXPECT_DOUBLE_EQ(FSensor->Temperature(), 21.5);
  EXPECT_DOUBLE_EQ(FSensor->Pressure(), 1013.25);
  EXPECT_DOUBLE_EQ(FSensor->Humidity(), 45.0);
}

TEST_F(IioDeviceLifetime, AnotherChipUnderTheSameNumberIsNotRead) {
  FTree.RemoveDevice(3);
  // A different chip under number 3 leaves the sensor Removed, so its 40 degrees are not read.
  FTree.AddDevice(3, "mpu6050", {{"in_temp_input", "40000\n"}, {"in_accel_x_raw", "12\n"}});
  EXPECT_EQ(FSensor->State(), sensors::TSensorState::Removed);
  EXPECT_TRUE(std::isnan(FSensor->Temperature()));
}

TEST_F(IioDeviceLifetime, StartAndStopNeedNothingFromTheDevice) {
  FTree.RemoveDevice(3);
  // Start and Stop only change Started, even with the device gone.
  FSensor->Start();
  EXPECT_TRUE(FSensor->Started());
  FSensor->Stop();
  EXPECT_FALSE(FSensor->Started());
}

}  // namespace
