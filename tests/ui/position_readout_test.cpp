/*
 * Checks the three position labels the main form writes when the location sensor reports. Each
 * case switches GPS on, sends a position through a simulated sensor and runs the queued events
 * before reading the labels. Latitude and longitude show two decimals with a full stop, a
 * hemisphere word, and the DecimalToDMSText of the magnitude. Altitude shows two decimals and
 * metres. Further tests cover NaN input, an error while reading the altitude, repeated positions,
 * switching off and on, and a missing sensor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/ui/window_harness.h"

namespace {

using headless::TSimulatedLocationSensor;
using uitest::TWindowHarness;

// One position and the exact text each of the three labels must show.
struct TPositionCase {
  const char* Name;
  double Latitude, Longitude, Altitude;
  const char* LatitudeText;
  const char* LongitudeText;
  const char* AltitudeText;
};

// ctest names each case after how it prints: by its name, not its bytes.
void PrintTo(const TPositionCase& c, std::ostream* out) { *out << c.Name; }

class PositionReadout : public ::testing::TestWithParam<TPositionCase> {};

TEST_P(PositionReadout, WritesTheThreeLabelsWithAFullStop) {
  const TPositionCase& c = GetParam();
  TWindowHarness h;
  auto* gps = h.Sensors->Add<TSimulatedLocationSensor>();
  // Sets a comma decimal separator. The full stops in the labels, and the comma still in place
  // afterwards, show the handler neither uses nor leaves behind the global setting.
  rtl::FormatSettings.DecimalSeparator = U',';  // a French desktop
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swGPS);
    ASSERT_TRUE(h.Form->LocationSensor->Active());
    gps->Report(c.Latitude, c.Longitude, c.Altitude);
    // Runs the queued report so the handler has written the labels before they are read.
    h.Platform.Loop().RunQueued();
    EXPECT_EQ(h.Form->lblLatitude->Text(), c.LatitudeText);
    EXPECT_EQ(h.Form->lblLongitude->Text(), c.LongitudeText);
    EXPECT_EQ(h.Form->lblAltitude->Text(), c.AltitudeText);
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, U',');
  });
}

// Zero counts as Sud and Ouest: 0 and NaN both give those words, and every positive row gives Nord
// or Est. 0.125 shows as 0.13, and 0.125 × 60 = 7.5 minutes gives 07'30"0. A NaN altitude prints
// NAN, and −0.004 prints 0.00 with no minus sign.
INSTANTIATE_TEST_SUITE_P(
    Positions, PositionReadout,
    ::testing::Values(
        TPositionCase{"Paris", 48.8566, 2.3522, 35, "Latitude :  48.86 Nord \r\n     en DMS : 48°51'23\"760",
                      "Longitude :  2.35 Est\r\n     en DMS : 2°21'07\"919", "Altitude :  35.00 m"},
        TPositionCase{"Sydney", -33.8688, 151.2093, 58.5, "Latitude :  33.87 Sud \r\n     en DMS : 33°52'07\"680",
                      "Longitude :  151.21 Est\r\n     en DMS : 151°12'33\"480", "Altitude :  58.50 m"},
        TPositionCase{"Rio", -22.9068, -43.1729, -2.25, "Latitude :  22.91 Sud \r\n     en DMS : 22°54'24\"480",
                      "Longitude :  43.17 Ouest\r\n     en DMS : 43°10'22\"439", "Altitude :  -2.25 m"},
        TPositionCase{"EquatorAndMeridian", 0, 0, 0, "Latitude :  0.00 Sud \r\n     en DMS : 0°00'00\"0",
                      "Longitude :  0.00 Ouest\r\n     en DMS : 0°00'00\"0", "Altitude :  0.00 m"},
        TPositionCase{"HalfWayAndHigh", 0.125, -0.125, 1234.5678, "Latitude :  0.13 Nord \r\n     en DMS : 0°07'30\"0",
                      "Longitude :  0.13 Ouest\r\n     en DMS : 0°07'30\"0", "Altitude :  1234.57 m"},
        TPositionCase{"NoAltitude", 10, 20, NAN, "Latitude :  10.00 Nord \r\n     en DMS : 10°00'00\"0",
                      "Longitude :  20.00 Est\r\n     en DMS : 20°00'00\"0", "Altitude :  NAN m"},
        TPositionCase{"TinyNegativeAltitude", 1, 1, -0.004, "Latitude :  1.00 Nord \r\n     en DMS : 1°00'00\"0",
                      "Longitude :  1.00 Est\r\n     en DMS : 1°00'00\"0", "Altitude :  0.00 m"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A platform never reports a position that is not a number, but the handler
// must still give a defined text for one.
TEST(PositionReadoutHandler, NotANumberCountsAsSouthAndWest) {
  TWindowHarness h;
  auto* gps = h.Sensors->Add<TSimulatedLocationSensor>();
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swGPS);
    gps->ReportNow(1, 1, 0);
    // Calls the handler directly with NaN for latitude and longitude. Both take Sud and Ouest, and
    // the angle text is NAN.
    h.Form->LocationSensorLocationChanged(h.Form, {}, {NAN, NAN});
    EXPECT_EQ(h.Form->lblLatitude->Text(), "Latitude :  NAN Sud \r\n     en DMS : NAN");
    EXPECT_EQ(h.Form->lblLongitude->Text(), "Longitude :  NAN Ouest\r\n     en DMS : NAN");
  });
}

TEST(PositionReadoutHandler, AnErrorReadingTheAltitudeRestoresTheSeparator) {
  TWindowHarness h;
  auto* gps = h.Sensors->Add<TSimulatedLocationSensor>();
  rtl::FormatSettings.DecimalSeparator = U',';
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swGPS);
    h.Form->lblAltitude->SetText("ancienne altitude");
    // The altitude read throws. Latitude and longitude are still written, and the old altitude
    // text is cleared. The separator is back to the comma, and the loop shows the message once,
    // with a full stop.
    gps->SetAltitudeFailure([] { throw rtl::Exception("Altitude illisible"); });
    gps->Report(48.8566, 2.3522, 35);
    h.Platform.Loop().RunQueued();
    EXPECT_EQ(h.Form->lblLatitude->Text(), "Latitude :  48.86 Nord \r\n     en DMS : 48°51'23\"760");
    EXPECT_EQ(h.Form->lblLongitude->Text(), "Longitude :  2.35 Est\r\n     en DMS : 2°21'07\"919");
    EXPECT_EQ(h.Form->lblAltitude->Text(), "");
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, U',');
    // The loop showed the error and went on.
    ASSERT_EQ(h.Platform.ModalLog().size(), 1u);
    EXPECT_EQ(h.Platform.ModalLog()[0].Text, "Altitude illisible.");
  });
}

TEST(PositionReadoutSwitch, RepeatedPositionsRaiseNothingAndOffKeepsTheTexts) {
  TWindowHarness h;
  auto* gps = h.Sensors->Add<TSimulatedLocationSensor>();
  h.Run([&](headless::THeadlessWindow& window) {
    // One click starts the sensor exactly once.
    TWindowHarness::ClickOn(window, *h.Form->swGPS);
    EXPECT_EQ(gps->Calls.Starts, 1);
    gps->Report(48.8566, 2.3522, 35);
    h.Platform.Loop().RunQueued();
    h.Form->lblAltitude->SetText("marque");
    gps->Report(48.8566, 2.3522, 35);  // the same position: no event, texts untouched
    h.Platform.Loop().RunQueued();
    EXPECT_EQ(h.Form->lblAltitude->Text(), "marque");
    gps->Report(48.8566, 2.3522, 99);  // the altitude alone changed: a new position
    h.Platform.Loop().RunQueued();
    EXPECT_EQ(h.Form->lblAltitude->Text(), "Altitude :  99.00 m");
    h.Form->lblAltitude->SetText("marque");

    // Switching off stops the sensor once. Later reports change no label, and the last texts stay.
    TWindowHarness::ClickOn(window, *h.Form->swGPS);
    EXPECT_FALSE(h.Form->LocationSensor->Active());
    EXPECT_EQ(gps->Calls.Stops, 1);
    gps->Report(10, 10, 10);
    h.Platform.Loop().RunQueued();
    EXPECT_EQ(h.Form->lblAltitude->Text(), "marque");
    EXPECT_EQ(h.Form->lblLatitude->Text(), "Latitude :  48.86 Nord \r\n     en DMS : 48°51'23\"760");

    TWindowHarness::ClickOn(window, *h.Form->swGPS);  // on again: the next report rewrites all three
    gps->Report(48.8566, 2.3522, 35);
    h.Platform.Loop().RunQueued();
    EXPECT_EQ(h.Form->lblAltitude->Text(), "Altitude :  35.00 m");
  });
}

TEST(PositionReadoutSwitch, WithoutALocationSensorNothingHappens) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swGPS);
    EXPECT_TRUE(h.Form->swGPS->IsChecked());
    EXPECT_TRUE(h.Form->LocationSensor->Active());
    // With no sensor the component still reports Active, with a null Sensor. Five seconds later no
    // label is written and no dialog has been shown.
    EXPECT_EQ(h.Form->LocationSensor->Sensor(), nullptr);
    h.Platform.Loop().AdvanceTime(5000);
    EXPECT_EQ(h.Form->lblLatitude->Text(), "");
    EXPECT_TRUE(h.Platform.ModalLog().empty());
  });
}

}  // namespace
