// The gpsd reader against whatever may answer on gpsd's port, on the
// program's own GLib loop: each hostile script is followed by a good report,
// which must arrive, while a timer on the same loop keeps ticking and no
// absurd position ever reaches the sensor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backends/linux/gpsd/gpsd_location_sensor.h"
#include "backends/linux/gpsd/gpsd_location_source.h"
#include "backends/linux/gtk/gtk_loop.h"
#include "rtl/main_thread.h"
#include "sensors/location_component.h"
#include "sensors/sensor_manager.h"
#include "tests/backends/gpsd/hostile_peer.h"

namespace {

using gpsd_test::TPeerStep;
using clock_type = std::chrono::steady_clock;

// The GLib loop dispatches a 20 ms timer between two wake-ups of the
// reader. A generous bound on the longest gap between ticks: a reader that
// holds the loop for good never lets the test finish at all, and one that
// swallows a flood whole holds it for seconds.
constexpr unsigned TickMs = 20;
constexpr auto LongestGapAllowed = std::chrono::milliseconds(2000);
constexpr auto Patience = std::chrono::seconds(20);

struct TPosition {
  double Latitude, Longitude;
};

std::string Tpv(double latitude, double longitude, const std::string& extra = "") {
  char text[160];
  std::snprintf(text, sizeof text,
                R"({"class":"TPV","device":"tcp://127.0.0.1:1","mode":3,"lat":%.6f,"lon":%.6f,"altMSL":35.0%s})",
                latitude, longitude, extra.c_str());
  return std::string(text) + "\r\n";
}

struct THostileCase {
  const char* Name;
  std::vector<TPeerStep> Script;
  // Positions that the script itself carries, in order, before the final
  // good report.
  std::vector<TPosition> Carried;
  // Or, for a flood, how many distinct fixes the script sends at once:
  // they reach the sensor coalesced (the last of a read wins), so only the
  // number of their events is bounded.
  int FloodedFixes = 0;
};

// ctest names each case after how it prints: by its name, not its bytes.
void PrintTo(const THostileCase& c, std::ostream* out) { *out << c.Name; }

std::string Repeat(const std::string& s, int times) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

std::string DistinctFixes(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += Tpv(10 + i * 1e-4, 20 + i * 1e-4);
  return out;
}

std::vector<THostileCase> Cases() {
  const std::string device = R"({"class":"DEVICE","path":"/dev/ttyUSB0","driver":"NMEA0183","activated":"x"})";
  std::string binary;
  for (int i = 0; i < 256; ++i)
    if (i != '\n') binary += static_cast<char>(i);
  const std::string good = Tpv(-33.8688, 151.2093);
  const std::string sky =
      R"({"class":"SKY","device":"/dev/ttyUSB0","satellites":[{"PRN":4,"el":45,"az":90,"ss":40,"used":true},)"
      R"({"PRN":5,"el":12,"az":270,"ss":31,"used":false}]})" "\r\n";
  return {
      {"a device list ending in an empty object",
       {{R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/x"},{}]})" "\r\n"}}, {}},
      {"six devices", {{R"({"class":"DEVICES","devices":[)" + Repeat(device + ",", 5) + device + "]}\r\n"}}, {}},
      {"3,000 nested brackets", {{std::string(3000, '[') + "\r\n"}}, {}},
      {"3,000 nested brackets inside a report",
       {{R"({"class":"TPV","mode":3,"lat":1e308,"lon":2,"x":)" + std::string(3000, '[') + std::string(3000, ']') +
         "}\r\n"}},
       {}},
      {"every byte but the newline", {{binary + "\r\n"}}, {}},
      {"a 200 kB line that would be a fix",
       {{R"({"class":"TPV","mode":3,"lat":10,"lon":10,"pad":")" + std::string(200 * 1024, 'x') + "\"}\r\n"}},
       {}},
      {"fixes that are not numbers or not places",
       {{R"({"class":"TPV","mode":3,"lat":NaN,"lon":2})" "\r\n"
         R"({"class":"TPV","mode":3,"lat":Infinity,"lon":-Infinity})" "\r\n"
         R"({"class":"TPV","mode":3,"lat":1e308,"lon":2})" "\r\n"
         R"({"class":"TPV","mode":3,"lat":2,"lon":-1e308})" "\r\n"
         R"({"class":"TPV","mode":3,"lat":1e999,"lon":2})" "\r\n"
         R"({"class":"TPV","mode":2,"lat":90.5,"lon":2})" "\r\n"
         R"({"class":"TPV","mode":1,"lat":3,"lon":3})" "\r\n"}},
       {}},
      {"a fix followed by a NUL byte and garbage",
       {{std::string(R"({"class":"TPV","mode":3,"lat":7,"lon":7,"altMSL":7})") + '\0' + "garbage\r\n"}},
       {}},
      {"a report cut in two across a pause",
       {{Tpv(48.8566, 2.3522).substr(0, 40)}, {Tpv(48.8566, 2.3522).substr(40), 300}},
       {{48.8566, 2.3522}}},
      {"a flood of distinct fixes", {{DistinctFixes(20000)}}, {}, 20000},
      {"a flood of reports without a fix",
       {{Repeat(sky, 20000) + Repeat(R"({"class":"TPV","device":"/dev/ttyUSB0","mode":1,"lat":5,"lon":5})" "\r\n", 10000)}},
       {}},
  };
}

class GpsdHostilePeer : public ::testing::TestWithParam<THostileCase> {
protected:
  void SetUp() override {
    rtl::SetMainThread(&FLoop);
    sensors::TSensorManager::Current().ResetForTesting();
    FComponent.SetOnLocationChanged(
        [this](rtl::TObject*, const sensors::TLocationCoord2D&, const sensors::TLocationCoord2D& n) {
          FEvents.push_back({n.Latitude, n.Longitude});
        });
    FTimer = FLoop.AddTimeout(TickMs, [this] {
      const auto now = clock_type::now();
      FLongestGap = std::max(FLongestGap, now - FLastTick);
      FLastTick = now;
    });
  }
  void TearDown() override {
    FComponent.SetActive(false);
    FLoop.Remove(FTimer);
    sensors::TSensorManager::Current().ResetForTesting();
    rtl::SetMainThread(nullptr);
  }

  // Runs the loop until done() or the patience runs out; ends the gap
  // measure there.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = clock_type::now() + Patience;
    FLoop.RunUntil([&] { return done() || clock_type::now() > deadline; });
    FLongestGap = std::max(FLongestGap, clock_type::now() - FLastTick);
    return done();
  }

  linux_gtk::TGtkLoop FLoop;
  sensors::TLocationSensor FComponent{nullptr};
  std::vector<TPosition> FEvents;
  rtl::TLoopSource FTimer = 0;
  clock_type::time_point FLastTick = clock_type::now();
  clock_type::duration FLongestGap{};
};

TEST_P(GpsdHostilePeer, TheGoodReportAfterwardsArrivesAndTheLoopNeverStops) {
  const THostileCase& c = GetParam();
  gpsd_test::THostilePeer peer;
  ASSERT_TRUE(peer.Listening());
  std::vector<TPeerStep> script = c.Script;
  const TPosition good{-33.8688, 151.2093};
  // Apart from what the script sends, or a reader that takes the last
  // fix of each read would rightly take the good one alone.
  script.push_back({Tpv(good.Latitude, good.Longitude), 300});
  peer.Play(std::move(script));
  sensors::TSensorManager::Current().AddSource(std::make_unique<gpsd::TGpsdLocationSource>("127.0.0.1", peer.Port()));
  FLastTick = clock_type::now();
  FComponent.SetActive(true);
  ASSERT_NE(FComponent.Sensor(), nullptr);

  const bool arrived = RunUntil([&] { return !FEvents.empty() && FEvents.back().Latitude == good.Latitude; });
  EXPECT_TRUE(arrived);
  EXPECT_EQ(peer.Request(), R"(?WATCH={"enable":true,"json":true})");
  if (c.FloodedFixes > 0) {
    EXPECT_LT(FEvents.size(), static_cast<std::size_t>(c.FloodedFixes / 20)) << "a flood's fixes are not coalesced";
    EXPECT_EQ(FEvents.back().Longitude, good.Longitude);
    EXPECT_LT(FLongestGap, LongestGapAllowed);
    return;
  }
  std::vector<TPosition> expected = c.Carried;
  expected.push_back(good);
  ASSERT_EQ(FEvents.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(FEvents[i].Latitude, expected[i].Latitude);
    EXPECT_EQ(FEvents[i].Longitude, expected[i].Longitude);
  }
  EXPECT_EQ(FComponent.Sensor()->Altitude(), 35.0);
  EXPECT_LT(FLongestGap, LongestGapAllowed)
      << std::chrono::duration_cast<std::chrono::milliseconds>(FLongestGap).count() << " ms between two ticks";
}

INSTANTIATE_TEST_SUITE_P(Scripts, GpsdHostilePeer, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<THostileCase>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
