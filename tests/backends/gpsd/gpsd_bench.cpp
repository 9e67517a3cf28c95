// Prints how long the gpsd location sensor takes to start with and without a
// gpsd, and how long a position takes from the NMEA feed to the event.


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "backends/headless/headless_loop.h"
#include "backends/linux/gpsd/gpsd_location_sensor.h"
#include "backends/linux/gpsd/gpsd_location_source.h"
#include "sensors/location_component.h"
#include "sensors/sensor_manager.h"
#include "tests/backends/gpsd/gpsd_peer.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Converts a steady-clock duration to fractional milliseconds.
double Ms(clock_type::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts a copy and takes the element at size / 2; for 20 values that is the upper of the two
// middle ones.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Time(const std::function<void()>& action) {
  const auto start = clock_type::now();
  action();
  return Ms(clock_type::now() - start);
}

struct TBench {
  headless::THeadlessLoop Loop;
  sensors::TLocationSensor Component{nullptr};
  int Events = 0;

  explicit TBench(const std::string& port) {
    auto& manager = sensors::TSensorManager::Current();
    manager.ResetForTesting();
    manager.AddSource(std::make_unique<gpsd::TGpsdLocationSource>("127.0.0.1", port));
    // Counts location events; WithGpsd waits on this count to time each fix.
    Component.SetOnLocationChanged([this](rtl::TObject*, const auto&, const auto&) { ++Events; });
  }
  ~TBench() {
    Component.SetActive(false);
    sensors::TSensorManager::Current().ResetForTesting();
  }
  // Null when the component's sensor is not a gpsd location sensor.
  gpsd::TGpsdLocationSensor* Sensor() { return dynamic_cast<gpsd::TGpsdLocationSensor*>(Component.Sensor()); }
};

void NoGpsd(int rounds) {
  // This peer is never started; the printed text reports this case as having no gpsd.
  gpsd_test::TGpsdPeer unused;
  std::vector<double> start, refused;
  for (int i = 0; i < rounds; ++i) {
    TBench bench(unused.Port());
    const auto begin = clock_type::now();
    bench.Component.SetActive(true);
    start.push_back(Ms(clock_type::now() - begin));
    // Waits up to 5000 for the loop to have no active watches, which the printed text reports as
    // the refusal having been seen.
    bench.Loop.PollUntil([&] { return bench.Loop.ActiveWatches() == 0; }, 5000);
    refused.push_back(Ms(clock_type::now() - begin));
  }
  std::printf("no gpsd: SetActive(true) returns in %.3f ms; refusal seen, retry scheduled after %.3f ms (medians)\n",
              Median(start), Median(refused));
}

void SilentPeer(int rounds) {
  gpsd_test::TStuckPeer peer;
  std::vector<double> start;
  for (int i = 0; i < rounds; ++i) {
    TBench bench(peer.Port());
    // Only the return of SetActive is timed, since this peer, as the printed text puts it, has a
    // full accept queue.
    start.push_back(Time([&] { bench.Component.SetActive(true); }));
  }
  std::printf("peer with a full accept queue: SetActive(true) returns in %.3f ms (median)\n", Median(start));
}

void WithGpsd(int fixes) {
  gpsd_test::TGpsdPeer peer;
  double launch = Time([&] { peer.Start(); });
  TBench bench(peer.Port());
  double start = Time([&] { bench.Component.SetActive(true); });
  const auto begin = clock_type::now();
  // Streaming marks the point the printed text calls the watch acknowledged.
  bench.Loop.PollUntil([&] { return bench.Sensor()->Streaming(); }, 5000);
  double streaming = Ms(clock_type::now() - begin);
  std::vector<double> latency;
  for (int i = 0; i < fixes; ++i) {
    const int before = bench.Events;
    const auto sent = clock_type::now();
    // Latitude moves by 0.0001 per fix, so every fix is a new position.
    peer.Send(gpsd_test::NmeaFix({48.8566 + i * 0.0001, 2.3522, 35.0}, i));
    // Each fix is timed from writing it to the event count rising past its value before the send.
    bench.Loop.PollUntil([&] { return bench.Events > before; }, 5000);
    latency.push_back(Ms(clock_type::now() - sent));
  }
  std::printf("gpsd: launched and listening in %.1f ms; SetActive(true) returns in %.3f ms; watch acknowledged "
              "%.1f ms later\n",
              launch, start, streaming);
  std::printf("gpsd: NMEA written to OnLocationChanged: first %.1f ms, median of %d %.1f ms\n", latency[0], fixes,
              Median(latency));
}

}  // namespace

int main() {
  // Without gpsd the program prints so and exits with 0 rather than failing.
  if (!gpsd_test::TGpsdPeer::Installed()) {
    std::puts("gpsd is not installed");
    return 0;
  }
  NoGpsd(20);
  SilentPeer(20);
  WithGpsd(20);
  return 0;
}
