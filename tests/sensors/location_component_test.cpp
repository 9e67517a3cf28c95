/*
 * Drives sensors::TLocationSensor through a fake location sensor that a fake source hands to the
 * process-wide TSensorManager. Enumerate keeps a raw pointer to the sensor it builds, so the test
 * can call Report after the manager has taken ownership. Activating the component starts the
 * sensor, and reports pass through ReportLocation. There they are checked for a place on Earth and
 * a sensible altitude, and OnLocationChanged is raised only when latitude, longitude or altitude
 * changes. The manager is reset before and after each fixture test because its sources outlive a
 * test; FreshProcess checks what ResetProcessState clears.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rtl/format.h"
#include "rtl/program.h"
#include "sensors/location_component.h"
#include "sensors/sensor_manager.h"

namespace {

using sensors::TLocationCoord2D;

// Report exposes the protected ReportLocation, and the counters record how often the component
// started and stopped the sensor.
class TFakeLocationSensor : public sensors::TCustomLocationSensor {
public:
  void Report(double lat, double lon, double alt) { ReportLocation(lat, lon, alt); }
  int Starts = 0, Stops = 0;

protected:
  // Forgetting the position on each start makes the first report after a restart an event even
  // when the place is unchanged.
  void DoStart() override { ++Starts; ForgetLocation(); }
  void DoStop() override { ++Stops; }
};

class TFakeSource : public sensors::ISensorSource {
public:
  explicit TFakeSource(TFakeLocationSensor** out) : FOut(out) {}
  // Each call builds a new sensor and overwrites *FOut, so the test's pointer always names the
  // latest one; the caller takes ownership through the unique_ptr.
  std::vector<std::unique_ptr<sensors::TCustomSensor>> Enumerate() override {
    std::vector<std::unique_ptr<sensors::TCustomSensor>> list;
    auto sensor = std::make_unique<TFakeLocationSensor>();
    *FOut = sensor.get();
    list.push_back(std::move(sensor));
    return list;
  }

private:
  TFakeLocationSensor** FOut;
};

class LocationComponent : public ::testing::Test {
protected:
  void SetUp() override { sensors::TSensorManager::Current().ResetForTesting(); }
  void TearDown() override { sensors::TSensorManager::Current().ResetForTesting(); }
};

TEST_F(LocationComponent, WithoutAnySensorActivationDoesNothing) {
  // No source is registered, so no sensor is found, yet Active still follows SetActive.
  sensors::TLocationSensor component(nullptr);
  component.SetActive(true);
  EXPECT_TRUE(component.Active());
  EXPECT_EQ(component.Sensor(), nullptr);
  component.SetActive(false);
  EXPECT_FALSE(component.Active());
}

TEST_F(LocationComponent, RaisesOnlyWhenThePositionMoves) {
  TFakeLocationSensor* fake = nullptr;
  sensors::TSensorManager::Current().AddSource(std::make_unique<TFakeSource>(&fake));
  sensors::TLocationSensor component(nullptr);
  std::vector<std::pair<TLocationCoord2D, TLocationCoord2D>> events;
  component.SetOnLocationChanged([&](rtl::TObject* sender, const TLocationCoord2D& o, const TLocationCoord2D& n) {
    EXPECT_EQ(sender, &component);
    events.emplace_back(o, n);
  });
  component.SetActive(true);
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(component.Sensor(), fake);
  EXPECT_EQ(fake->Starts, 1);

  // The first event's old position is NaN, since nothing was known before.
  fake->Report(48.8566, 2.3522, 35);
  fake->Report(48.8566, 2.3522, 35);  // the same position again: no event
  fake->Report(48.8567, 2.3522, 36);
  // The NaN report is dropped whole, so the altitude read afterwards is still the 36 from the
  // report before.
  fake->Report(NAN, 2.0, 0);  // not a position
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(std::isnan(events[0].first.Latitude));
  EXPECT_DOUBLE_EQ(events[1].first.Latitude, 48.8566);
  EXPECT_DOUBLE_EQ(events[1].second.Latitude, 48.8567);
  EXPECT_DOUBLE_EQ(fake->Altitude(), 36);

  // Deactivating stops the sensor and detaches it, so reports made while off raise nothing.
  component.SetActive(false);
  EXPECT_EQ(fake->Stops, 1);
  EXPECT_EQ(component.Sensor(), nullptr);
  fake->Report(10, 10, 0);
  EXPECT_EQ(events.size(), 2u);

  component.SetActive(true);  // a new start reports the same place again
  fake->Report(10, 10, 0);
  EXPECT_EQ(events.size(), 3u);
}

// The altitude is part of the position: lblAltitude must not go stale at a
// fixed telescope whose receiver keeps its latitude and longitude.
TEST_F(LocationComponent, AnAltitudeChangeAloneIsANewPosition) {
  // Unknown altitudes compare equal here, so NaN to NaN is no change even though NaN != NaN. 1e9
  // becomes unknown, so 35 to 1e9 is a change while NaN to 1e9 is not.
  struct TCase {
    const char* Name;
    double Before, After;
    bool Raised;
  } cases[] = {
      {"altitude settles", 35, 36.5, true},
      {"altitude found", NAN, 35, true},
      {"altitude lost", 35, NAN, true},
      {"altitude absurd, so unknown", 35, 1e9, true},
      {"same altitude", 35, 35, false},
      {"still unknown", NAN, NAN, false},
      {"unknown, then absurd", NAN, 1e9, false},
  };
  TFakeLocationSensor* fake = nullptr;
  sensors::TSensorManager::Current().AddSource(std::make_unique<TFakeSource>(&fake));
  sensors::TLocationSensor component(nullptr);
  int events = 0;
  component.SetOnLocationChanged([&](rtl::TObject*, const TLocationCoord2D&, const TLocationCoord2D&) { ++events; });
  component.SetActive(true);
  ASSERT_NE(fake, nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fake->Report(48.8566, 2.3522, c.Before);
    const int before = events;
    fake->Report(48.8566, 2.3522, c.After);
    EXPECT_EQ(events - before, c.Raised ? 1 : 0);
  }
}

// The one check every source's reports pass: what is not a place on Earth
// raises no event and leaves the last position in place.
TEST_F(LocationComponent, OnlyPlacesOnEarthAreReported) {
  // The bounds are inclusive: ±90 and ±180 pass, while anything beyond them, infinite or NaN is
  // refused.
  const double inf = INFINITY;
  struct TCase {
    const char* Name;
    double Latitude, Longitude;
    bool Reported;
  } cases[] = {
      {"north pole, date line", 90, 180, true},
      {"south pole, date line west", -90, -180, true},
      {"latitude past the pole", 90.000001, 0, false},
      {"latitude past the south pole", -90.5, 0, false},
      {"longitude past the date line", 0, 180.000001, false},
      {"longitude far west", 0, -181, false},
      {"huge latitude", 1e308, 2, false},
      {"huge negative longitude", 2, -1e308, false},
      {"infinite latitude", inf, 2, false},
      {"infinite longitude", 2, -inf, false},
      {"NaN latitude", NAN, 2, false},
      {"NaN longitude", 2, NAN, false},
  };
  TFakeLocationSensor* fake = nullptr;
  sensors::TSensorManager::Current().AddSource(std::make_unique<TFakeSource>(&fake));
  sensors::TLocationSensor component(nullptr);
  int events = 0;
  component.SetOnLocationChanged([&](rtl::TObject*, const TLocationCoord2D&, const TLocationCoord2D&) { ++events; });
  component.SetActive(true);
  ASSERT_NE(fake, nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fake->Report(1, 1, 1);
    const int before = events;
    fake->Report(c.Latitude, c.Longitude, 10);
    EXPECT_EQ(events - before, c.Reported ? 1 : 0);
    // A refused report leaves latitude and altitude at 1, so the whole report is dropped, not just
    // the bad coordinate.
    EXPECT_EQ(fake->Latitude(), c.Reported ? c.Latitude : 1);
    EXPECT_EQ(fake->Altitude(), c.Reported ? 10 : 1);
  }
}

TEST_F(LocationComponent, AnAbsurdAltitudeIsUnknown) {
  // The limit itself is kept on either side, while 1% beyond it becomes unknown.
  const double limit = sensors::TCustomLocationSensor::AltitudeLimit;
  struct TCase {
    double Reported;
    double Kept;  // NaN: unknown
  } cases[] = {
      {-2.25, -2.25}, {8848.86, 8848.86}, {limit, limit}, {-limit, -limit}, {limit * 1.01, NAN},
      {1e308, NAN},   {-1e308, NAN},      {INFINITY, NAN}, {-INFINITY, NAN}, {NAN, NAN},
  };
  TFakeLocationSensor* fake = nullptr;
  sensors::TSensorManager::Current().AddSource(std::make_unique<TFakeSource>(&fake));
  sensors::TLocationSensor component(nullptr);
  component.SetActive(true);
  ASSERT_NE(fake, nullptr);
  double latitude = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Reported);
    // The latitude grows by 0.5 per row, so no row repeats the previous row's position.
    fake->Report(latitude += 0.5, 1, c.Reported);
    if (std::isnan(c.Kept))
      EXPECT_TRUE(std::isnan(fake->Altitude()));
    else
      EXPECT_EQ(fake->Altitude(), c.Kept);
  }
}

}  // namespace

namespace {

// What a test gets from the one call for a fresh process.
TEST(FreshProcess, ForgetsTheSensorManagersSourcesAndSensorsAndPutsTheSeparatorBack) {
  // Builds up manager, separator and events-ended state, then checks that one call puts all of it
  // back.
  auto& manager = sensors::TSensorManager::Current();
  TFakeLocationSensor* sensor = nullptr;
  manager.AddSource(std::make_unique<TFakeSource>(&sensor));
  manager.Activate();
  ASSERT_EQ(manager.Count(), 1);
  rtl::FormatSettings.DecimalSeparator = U',';
  rtl::SetProgramEventsEnded(true);

  rtl::ResetProcessState();
  EXPECT_FALSE(manager.Active());
  EXPECT_EQ(manager.Count(), 0);
  EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, U'.');
  EXPECT_FALSE(rtl::ProgramEventsEnded());
  // Activating again finds no sensor, which shows the source was removed as well as the sensors.
  manager.Activate();
  EXPECT_EQ(manager.Count(), 0);  // the source went too
}

}  // namespace
