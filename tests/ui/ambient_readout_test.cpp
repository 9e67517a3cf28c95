/*
 * Checks how the main form picks environmental sensors from the harness's simulated sensors and
 * how it shows their readings. The discovery tests look at which sensor each of
 * FSensorTemperature, FSensorPression and FSensorHumidite holds, and how often each is started and
 * stopped. The readout tests turn swMeteo on, advance the simulated loop and compare label texts.
 * Those texts use FormatSettings.DecimalSeparator, two decimals and rounding half away from zero.
 * Each held quantity is read once per one-second tick while the switch is on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/ui/window_harness.h"

namespace {

using headless::TSimulatedEnvironmentalSensor;
using headless::TSimulatedSensor;
using sensors::TCustomEnvironmentalSensor;
using sensors::TSensorCategory;
using uitest::TWindowHarness;
using TProp = TCustomEnvironmentalSensor::TProperty;
using TProps = TCustomEnvironmentalSensor::TProperties;

// One sensor offering all three quantities the form shows.
const TProps AllThree{TProp::Temperature, TProp::Pressure, TProp::Humidity};

// With no sensor, three seconds with the switch on still leave the label empty.
TEST(SensorDiscovery, AMachineWithoutSensorsHoldsNothing) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    EXPECT_EQ(h.Form->FSensorTemperature, nullptr);
    EXPECT_EQ(h.Form->FSensorPression, nullptr);
    EXPECT_EQ(h.Form->FSensorHumidite, nullptr);
    TWindowHarness::ClickOn(window, *h.Form->swMeteo);
    h.Platform.Loop().AdvanceTime(3000);
    EXPECT_EQ(h.Form->lblTemperature->Text(), "");
  });
}

// Light, motion and wind sensors offer none of temperature, pressure or humidity, so none is held
// or started.
TEST(SensorDiscovery, SensorsOfOtherCategoriesAreNeverStarted) {
  TWindowHarness h;
  auto* light = h.Sensors->Add<TSimulatedSensor>(TSensorCategory::Light);
  auto* motion = h.Sensors->Add<TSimulatedSensor>(TSensorCategory::Motion);
  auto* wind = h.Sensors->Add<TSimulatedEnvironmentalSensor>(TProps{TProp::WindSpeed, TProp::WindDirection});
  h.Run([&](headless::THeadlessWindow&) {
    EXPECT_EQ(h.Form->FSensorTemperature, nullptr);
    EXPECT_EQ(h.Form->FSensorPression, nullptr);
    EXPECT_EQ(h.Form->FSensorHumidite, nullptr);
  });
  EXPECT_EQ(light->Calls.Starts, 0);
  EXPECT_EQ(motion->Calls.Starts, 0);
  EXPECT_EQ(wind->Calls().Starts, 0);
}

// Starting is per sensor, not per field, so one sensor held three times gets one start and one
// stop at close.
TEST(SensorDiscovery, OneSensorWithAllThreeIsHeldThriceAndStartedOnce) {
  TWindowHarness h;
  auto* air = h.Sensors->Add<TSimulatedEnvironmentalSensor>(AllThree);
  h.Run([&](headless::THeadlessWindow&) {
    EXPECT_EQ(h.Form->FSensorTemperature, air);
    EXPECT_EQ(h.Form->FSensorPression, air);
    EXPECT_EQ(h.Form->FSensorHumidite, air);
    EXPECT_TRUE(air->Started());
    EXPECT_EQ(air->Calls().Starts, 1);
  });
  EXPECT_FALSE(air->Started());
  EXPECT_EQ(air->Calls().Stops, 1);
}

// The later sensor overwrites the field. The earlier one has already been started, but no field
// holds it at close, so it is never stopped.
TEST(SensorDiscovery, TheLastSensorInTheManagersOrderWins) {
  TWindowHarness h;
  auto* a = h.Sensors->Add<TSimulatedEnvironmentalSensor>(TProps{TProp::Temperature});
  auto* b = h.Sensors->Add<TSimulatedEnvironmentalSensor>(TProps{TProp::Temperature});
  h.Run([&](headless::THeadlessWindow&) {
    EXPECT_EQ(h.Form->FSensorTemperature, b);
    EXPECT_TRUE(a->Started());
    EXPECT_TRUE(b->Started());
  });
  EXPECT_EQ(a->Calls().Stops, 0);  // displaced, so never stopped
  EXPECT_EQ(b->Calls().Stops, 1);
}

// a holds temperature and b humidity. They stop in the fields' order, temperature before humidity,
// not in the order they were added.
TEST(SensorDiscovery, EachQuantityKeepsItsOwnSensorAndTheyStopInFieldOrder) {
  TWindowHarness h;
  std::vector<std::string> stops;
  auto* a = h.Sensors->Add<TSimulatedEnvironmentalSensor>(TProps{TProp::Temperature, TProp::Humidity});
  auto* b = h.Sensors->Add<TSimulatedEnvironmentalSensor>(TProps{TProp::Humidity});
  a->Calls().OnStop = [&] { stops.push_back("A"); };
  b->Calls().OnStop = [&] { stops.push_back("B"); };
  h.Run([&](headless::THeadlessWindow&) {
    EXPECT_EQ(h.Form->FSensorTemperature, a);
    EXPECT_EQ(h.Form->FSensorPression, nullptr);
    EXPECT_EQ(h.Form->FSensorHumidite, b);
  });
  EXPECT_EQ(stops, (std::vector<std::string>{"A", "B"}));
}

struct TReadoutCase {
  const char* Name;
  char32_t Separator;
  double Temperature, Pressure, Humidity;
  const char* TemperatureText;
  const char* PressureText;
  const char* HumidityText;
};

// ctest names each case after how it prints: by its name, not its bytes.
void PrintTo(const TReadoutCase& c, std::ostream* out) { *out << c.Name; }

class AmbientReadout : public ::testing::TestWithParam<TReadoutCase> {};

// Nothing is read until the first full second; 999 ms leave the label empty, and 1 ms more brings
// the first tick.
TEST_P(AmbientReadout, ShowsTheReadingsInTheUsersSeparatorOnEachTick) {
  const TReadoutCase& c = GetParam();
  TWindowHarness h;
  auto* air = h.Sensors->Add<TSimulatedEnvironmentalSensor>(AllThree);
  air->Set(c.Temperature, c.Pressure, c.Humidity);
  rtl::FormatSettings.DecimalSeparator = c.Separator;
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swMeteo);
    h.Platform.Loop().AdvanceTime(999);
    EXPECT_EQ(h.Form->lblTemperature->Text(), "");  // nothing before one second
    h.Platform.Loop().AdvanceTime(1);
    EXPECT_EQ(h.Form->lblTemperature->Text(), c.TemperatureText);
    EXPECT_EQ(h.Form->lblPression->Text(), c.PressureText);
    EXPECT_EQ(h.Form->lblHumidite->Text(), c.HumidityText);
  });
}

// -0.004 gives 0,00 without a minus, 0.125 ties go away from zero, and NaN or infinite readings
// print NAN and INF. The last argument names each instance by its Name field.
INSTANTIATE_TEST_SUITE_P(
    Readings, AmbientReadout,
    ::testing::Values(
        TReadoutCase{"Comma", U',', 21.5, 1013.25, 45, "Température: 21,50 °C", "Pression: 1013,25 hPa",
                     "Humidité: 45,00%"},
        TReadoutCase{"FullStop", U'.', 21.5, 1013.25, 45, "Température: 21.50 °C", "Pression: 1013.25 hPa",
                     "Humidité: 45.00%"},
        TReadoutCase{"NegativeAndSmall", U',', -3.456, -0.004, 7, "Température: -3,46 °C", "Pression: 0,00 hPa",
                     "Humidité: 7,00%"},
        TReadoutCase{"TiesAwayFromZero", U'.', 21.125, 0.125, -0.125, "Température: 21.13 °C", "Pression: 0.13 hPa",
                     "Humidité: -0.13%"},
        TReadoutCase{"DeviceGone", U'.', NAN, INFINITY, -INFINITY, "Température: NAN °C", "Pression: INF hPa",
                     "Humidité: -INF%"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Quantities no sensor holds are never written and stay empty.
TEST(AmbientReadoutSwitch, OnlyHeldQuantitiesAreWrittenAndOffKeepsTheTexts) {
  TWindowHarness h;
  auto* thermometer = h.Sensors->Add<TSimulatedEnvironmentalSensor>(TProps{TProp::Temperature});
  thermometer->Set(10, NAN, NAN);
  h.Run([&](headless::THeadlessWindow& window) {
    auto& loop = h.Platform.Loop();
    TWindowHarness::ClickOn(window, *h.Form->swMeteo);
    loop.AdvanceTime(2000);
    // Two seconds give two ticks, and so two reads.
    EXPECT_EQ(thermometer->Calls().Reads, 2);  // once a tick
    EXPECT_EQ(h.Form->lblTemperature->Text(), "Température: 10.00 °C");
    EXPECT_EQ(h.Form->lblPression->Text(), "");
    EXPECT_EQ(h.Form->lblHumidite->Text(), "");

    // Off stops the reads and leaves the last texts in place.
    TWindowHarness::ClickOn(window, *h.Form->swMeteo);
    thermometer->Set(11, NAN, NAN);
    loop.AdvanceTime(5000);
    EXPECT_EQ(thermometer->Calls().Reads, 2);
    EXPECT_EQ(h.Form->lblTemperature->Text(), "Température: 10.00 °C");

    // Turning on again waits a full second before reading.
    TWindowHarness::ClickOn(window, *h.Form->swMeteo);  // on again: a second later, not at once
    EXPECT_EQ(h.Form->lblTemperature->Text(), "Température: 10.00 °C");
    loop.AdvanceTime(1000);
    EXPECT_EQ(h.Form->lblTemperature->Text(), "Température: 11.00 °C");
  });
}

// One sensor held in three fields is read three times a tick, once for each quantity.
TEST(AmbientReadoutSwitch, OneSensorForAllThreeIsReadOncePerQuantityAndTick) {
  TWindowHarness h;
  auto* air = h.Sensors->Add<TSimulatedEnvironmentalSensor>(AllThree);
  air->Set(1, 2, 3);
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swMeteo);
    h.Platform.Loop().AdvanceTime(1000);
    EXPECT_EQ(air->Calls().Reads, 3);
  });
}

}  // namespace
