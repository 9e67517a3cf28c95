#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "backends/windows/location/location_api_sensor.h"
#include "backends/windows/location/location_api_source.h"
#include "sensors/location_component.h"
#include "sensors/sensor_manager.h"
#include "tests/backends/windows/fake_location.h"
#include "tests/backends/windows/test_loop.h"

namespace {

using location_api::TLocationApiSource;
using sensors::TSensorState;
using wintest::TFakeLocation;

struct TSeen {
  double Latitude, Longitude, Altitude;
};

// The location component of a window over the adapter and a fake service.
class LocationApi : public ::testing::Test {
protected:
  void SetUp() override {
    auto& manager = sensors::TSensorManager::Current();
    manager.ResetForTesting();
    Fake = wincom::TComPtr<ILocation>::Attach(new TFakeLocation);
    FakeLocation = static_cast<TFakeLocation*>(Fake.Get());
    manager.AddSource(std::make_unique<TLocationApiSource>([this](ILocation** out) {
      *out = Fake.Get();
      Fake->AddRef();
      return S_OK;
    }));
    Component.SetOnLocationChanged([this](rtl::TObject*, const sensors::TLocationCoord2D&,
                                          const sensors::TLocationCoord2D& now) {
      if (!Loop.OnLoopThread()) ++OffThreadEvents;
      Seen.push_back({now.Latitude, now.Longitude, Component.Sensor()->Altitude()});
    });
  }
  void TearDown() override {
    Component.SetActive(false);
    sensors::TSensorManager::Current().ResetForTesting();
  }
  bool WaitForEvents(std::size_t count) {
    return Loop.WaitFor([&] { return Seen.size() >= count; });
  }

  wintest::TTestLoop Loop;
  wincom::TComPtr<ILocation> Fake;
  TFakeLocation* FakeLocation = nullptr;
  sensors::TLocationSensor Component{nullptr};
  std::vector<TSeen> Seen;
  int OffThreadEvents = 0;
};

TEST_F(LocationApi, ReportsReachTheWindowOnItsOwnThreadWithTheirAltitude) {
  Component.SetActive(true);
  ASSERT_TRUE(FakeLocation->HasSink());
  FakeLocation->Status(REPORT_RUNNING);
  FakeLocation->Report(48.8566, 2.3522, 35);
  ASSERT_TRUE(WaitForEvents(1));
  FakeLocation->Report(-22.9068, -43.1729, -2.25);
  ASSERT_TRUE(WaitForEvents(2));
  FakeLocation->Report(10, 20, std::nullopt);
  ASSERT_TRUE(WaitForEvents(3));

  EXPECT_EQ(OffThreadEvents, 0);
  EXPECT_DOUBLE_EQ(Seen[0].Latitude, 48.8566);
  EXPECT_DOUBLE_EQ(Seen[0].Longitude, 2.3522);
  EXPECT_DOUBLE_EQ(Seen[0].Altitude, 35);
  EXPECT_DOUBLE_EQ(Seen[1].Latitude, -22.9068);
  EXPECT_DOUBLE_EQ(Seen[1].Longitude, -43.1729);
  EXPECT_DOUBLE_EQ(Seen[1].Altitude, -2.25);
  EXPECT_TRUE(std::isnan(Seen[2].Altitude));
  EXPECT_EQ(FakeLocation->PermissionRequests, 0);
}

// A receiver with a geoid model adds the height above sea level, which the
// window shows, as it does gpsd's; the ellipsoid height is the fallback.
TEST_F(LocationApi, TheAltitudeAboveSeaLevelIsPreferredWhereTheReportHasIt) {
  Component.SetActive(true);
  FakeLocation->Report(48.8566, 2.3522, 80.5, 35);
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_DOUBLE_EQ(Seen[0].Altitude, 35);
  FakeLocation->Report(-22.9068, -43.1729, 3.5, NAN);
  ASSERT_TRUE(WaitForEvents(2));
  EXPECT_DOUBLE_EQ(Seen[1].Altitude, 3.5);
}

TEST_F(LocationApi, DeniedAccessShowsNothingAndPositionsResumeWhenTheServiceRunsAgain) {
  Component.SetActive(true);
  FakeLocation->Report(48.8566, 2.3522, 35);
  ASSERT_TRUE(WaitForEvents(1));
  FakeLocation->Status(REPORT_ACCESS_DENIED);
  Loop.WaitFor([&] { return Component.Sensor()->State() == TSensorState::AccessDenied; });
  EXPECT_EQ(Component.Sensor()->State(), TSensorState::AccessDenied);
  // A report racing the status is not shown while access is denied.
  FakeLocation->Report(-22.9068, -43.1729, -2.25);
  Loop.WaitFor([] { return false; }, 100);
  EXPECT_EQ(Seen.size(), 1u);

  // Back on, and still where it was: the position the service holds shows.
  FakeLocation->Status(REPORT_RUNNING);
  ASSERT_TRUE(WaitForEvents(2));
  EXPECT_DOUBLE_EQ(Seen[1].Latitude, -22.9068);
  EXPECT_EQ(Component.Sensor()->State(), TSensorState::Ready);
  EXPECT_EQ(FakeLocation->PermissionRequests, 0);
}

TEST_F(LocationApi, ARefusedRegistrationIsTriedAgainQuietly) {
  FakeLocation->RegisterResult = E_ACCESSDENIED;
  Component.SetActive(true);
  EXPECT_EQ(Component.Sensor()->State(), TSensorState::AccessDenied);
  EXPECT_FALSE(FakeLocation->HasSink());
  Loop.AdvanceTime(location_api::TLocationApiSensor::RetryMs);
  EXPECT_EQ(FakeLocation->Registrations, 2);

  FakeLocation->RegisterResult = S_OK;
  Loop.AdvanceTime(location_api::TLocationApiSensor::RetryMs);
  ASSERT_TRUE(FakeLocation->HasSink());
  FakeLocation->Report(48.8566, 2.3522, 35);
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(Loop.ActiveTimeouts(), 0u);
}

TEST_F(LocationApi, AfterStoppingNoReportIsDeliveredEvenOneAlreadyQueued) {
  Component.SetActive(true);
  auto sink = FakeLocation->Sink();
  // Posted to the queue but not yet run when the switch goes off.
  FakeLocation->Report(48.8566, 2.3522, 35);
  Component.SetActive(false);
  EXPECT_EQ(FakeLocation->Unregistrations, 1);
  EXPECT_FALSE(FakeLocation->HasSink());
  // A service that calls the sink it still holds reaches nothing.
  auto report = wincom::TComPtr<ILocationReport>::Attach(new wintest::TFakeLatLongReport(1, 2, 3));
  std::thread([&] { sink->OnLocationChanged(IID_ILatLongReport, report.Get()); }).join();
  Loop.WaitFor([] { return false; }, 100);
  EXPECT_TRUE(Seen.empty());

  // Switched on again, the first position shows even when it did not move.
  Component.SetActive(true);
  FakeLocation->Report(48.8566, 2.3522, 35);
  ASSERT_TRUE(WaitForEvents(1));
}

// The service may report far faster than the window draws: what it sends
// while the loop is busy reaches the window as one event, the last position,
// and a status in between keeps its place.
TEST_F(LocationApi, AFloodOfReportsReachesTheWindowAsItsLastPositionEachTurn) {
  Component.SetActive(true);
  FakeLocation->Status(REPORT_RUNNING);
  auto sink = FakeLocation->Sink();
  std::thread([&] {
    auto report = [&](double latitude, double longitude) {
      auto r = wincom::TComPtr<ILocationReport>::Attach(new wintest::TFakeLatLongReport(latitude, longitude, 35));
      sink->OnLocationChanged(IID_ILatLongReport, r.Get());
    };
    for (int i = 0; i < 2000; ++i) report(10 + i * 1e-4, 20 + i * 1e-4);
    report(48.8566, 2.3522);
    sink->OnStatusChanged(IID_ILatLongReport, REPORT_INITIALIZING);
    for (int i = 0; i < 2000; ++i) report(-10 - i * 1e-4, 20 + i * 1e-4);
    report(-22.9068, -43.1729);
  }).join();
  ASSERT_TRUE(WaitForEvents(2));
  Loop.WaitFor([] { return false; }, 100);
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_DOUBLE_EQ(Seen[0].Latitude, 48.8566);
  EXPECT_DOUBLE_EQ(Seen[0].Longitude, 2.3522);
  EXPECT_DOUBLE_EQ(Seen[1].Latitude, -22.9068);
  EXPECT_DOUBLE_EQ(Seen[1].Longitude, -43.1729);
}

// Reports that a broken service might send: none of them may show.
TEST_F(LocationApi, ReportsWithoutAUsablePositionAreIgnored) {
  Component.SetActive(true);
  FakeLocation->Report(NAN, 2, 3);
  FakeLocation->Report(1, INFINITY, 3);
  auto sink = FakeLocation->Sink();
  std::thread([&] {
    sink->OnLocationChanged(IID_ILatLongReport, nullptr);
    sink->OnLocationChanged(IID_ILocationReport, nullptr);
  }).join();
  FakeLocation->Report(1, 2, INFINITY);
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(Seen.size(), 1u);
  EXPECT_TRUE(std::isnan(Seen[0].Altitude));
}

TEST(LocationApiSource, OffersNothingWhereTheClassIsNotRegistered) {
  TLocationApiSource source([](ILocation** out) {
    *out = nullptr;
    return REGDB_E_CLASSNOTREG;
  });
  EXPECT_TRUE(source.Enumerate().empty());
}

// Under wine, as on a system without the Location API.
TEST(LocationApiSource, TheSystemServiceIsAbsentOrOffersOneSensor) {
  TLocationApiSource source;
  const auto sensors = source.Enumerate();
  EXPECT_LE(sensors.size(), 1u);
}

}  // namespace
