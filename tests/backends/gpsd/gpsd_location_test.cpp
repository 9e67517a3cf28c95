/*
 * Drives the gpsd location backend end to end against a real gpsd run by TGpsdPeer, a headless
 * loop whose clock the tests move by hand, and small loopback peers that hang up, stall, or greet
 * and then fall silent. Each test adds a TGpsdLocationSource to the sensor manager, switches a
 * TLocationSensor component on, and checks three things: the location-changed events, the loop's
 * watches, timeouts and pending lookups, and the sensor's state. Fixes enter as NMEA through
 * gpsd's feed and come out as events with old and new coordinates. SetUp resets the manager and
 * TearDown switches the component off before killing gpsd.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backends/headless/headless_loop.h"
#include "backends/linux/gpsd/gpsd_location_sensor.h"
#include "backends/linux/gpsd/gpsd_location_source.h"
#include "sensors/location_component.h"
#include "sensors/sensor_manager.h"
#include "tests/backends/gpsd/gpsd_peer.h"

namespace {

using gpsd::TGpsdLocationSensor;
using gpsd_test::TFix;
using gpsd_test::TGpsdPeer;

// Upper bound in real milliseconds for every wait on the loop, so that a missing event fails the
// test instead of hanging it.
constexpr int WaitMs = 5000;

// Altitude is not part of the event: the handler reads it from the sensor at the moment the event
// is raised.
struct TEvent {
  sensors::TLocationCoord2D Old;
  sensors::TLocationCoord2D New;
  double Altitude;
};

// A loopback listener that takes every connection and hangs up at once.
class THangingUpPeer {
public:
  // Non-blocking, so that the accept loop in HangUpAll ends when accept returns -1 on an empty
  // queue instead of blocking; the backlog of 16 lets several retries queue up meanwhile.
  THangingUpPeer() {
    FListener = gpsd_test::ListenOnLoopback(16, SOCK_NONBLOCK);
    FPort = gpsd_test::PortOf(FListener);
  }
  ~THangingUpPeer() { close(FListener); }
  const std::string& Port() const { return FPort; }

  // Returns how many connections it closed; 0 when none was waiting.
  int HangUpAll() {
    int count = 0;
    for (int fd; (fd = accept(FListener, nullptr, nullptr)) >= 0; ++count) close(fd);
    return count;
  }
  // True only if a connection arrived within timeoutMs and at least one was then taken and closed.
  bool HangUpNext(int timeoutMs) {
    pollfd waiting{FListener, POLLIN, 0};
    return poll(&waiting, 1, timeoutMs) == 1 && HangUpAll() > 0;
  }

private:
  int FListener = -1;
  std::string FPort;
};

class GpsdLocation : public ::testing::Test {
protected:
  // The handler records the sensor's altitude as it stands when each change is reported.
  void SetUp() override {
    if (!TGpsdPeer::Installed()) GTEST_SKIP() << "gpsd is not installed";
    sensors::TSensorManager::Current().ResetForTesting();
    FComponent.SetOnLocationChanged(
        [this](rtl::TObject*, const sensors::TLocationCoord2D& o, const sensors::TLocationCoord2D& n) {
          FEvents.push_back({o, n, FComponent.Sensor()->Altitude()});
        });
  }
  // The component is switched off before gpsd is killed, and the manager is reset last.
  void TearDown() override {
    FComponent.SetActive(false);
    FPeer.Kill();
    sensors::TSensorManager::Current().ResetForTesting();
  }

  // By default the host is the loopback address in numeric form; the resolver test passes a name
  // instead.
  void UseGpsdOn(const std::string& port, const std::string& host = "127.0.0.1") {
    sensors::TSensorManager::Current().AddSource(std::make_unique<gpsd::TGpsdLocationSource>(host, port));
  }
  // nullptr when the component has no sensor or its sensor is of another type.
  TGpsdLocationSensor* Sensor() { return dynamic_cast<TGpsdLocationSensor*>(FComponent.Sensor()); }
  bool WaitUntilStreaming() {
    return FLoop.PollUntil([this] { return Sensor()->Streaming(); }, WaitMs);
  }
  // Starts gpsd, switches the component on and waits for gpsd to accept the
  // watch, so that no position is sent before the client listens.
  void StartStreaming() {
    ASSERT_TRUE(FPeer.Start());
    UseGpsdOn(FPeer.Port());
    FComponent.SetActive(true);
    ASSERT_NE(Sensor(), nullptr);
    ASSERT_TRUE(WaitUntilStreaming());
  }
  // Each fix carries the next second of the day, so consecutive sentences never repeat a time; a
  // failed ASSERT here returns only from this helper.
  void SendFix(const TFix& fix) { ASSERT_TRUE(FPeer.Send(gpsd_test::NmeaFix(fix, FSecond++))); }
  // Counts all events recorded so far, not only new ones, so callers pass the total they expect.
  bool WaitForEvents(std::size_t count) {
    return FLoop.PollUntil([&] { return FEvents.size() >= count; }, WaitMs);
  }
  // Disconnected means the loop is watching no descriptor at all.
  bool WaitUntilDisconnected() {
    return FLoop.PollUntil([this] { return FLoop.ActiveWatches() == 0; }, WaitMs);
  }

  headless::THeadlessLoop FLoop;
  TGpsdPeer FPeer;
  sensors::TLocationSensor FComponent{nullptr};
  std::vector<TEvent> FEvents;
  // Second of the day given to the next NMEA fix; it starts at 0 for every test.
  int FSecond = 0;
};

TEST_F(GpsdLocation, PositionsArriveExactlyWithTheirAltitude) {
  const TFix fixes[] = {
      {48.8566, 2.3522, 35.0},
      {-33.8688, 151.2093, 58.5},
      {-22.9068, -43.1729, -2.25},
  };
  StartStreaming();
  for (const TFix& fix : fixes) {
    SCOPED_TRACE(fix.Latitude);
    SendFix(fix);
    ASSERT_TRUE(WaitForEvents(FEvents.size() + 1));
    const TEvent& event = FEvents.back();
    EXPECT_EQ(event.New.Latitude, fix.Latitude);
    EXPECT_EQ(event.New.Longitude, fix.Longitude);
    EXPECT_EQ(event.Altitude, *fix.Altitude);
  }
  EXPECT_EQ(FEvents.size(), 3u);
  // The second event's old position is the first fix.
  EXPECT_EQ(FEvents[1].Old.Latitude, 48.8566);
}

TEST_F(GpsdLocation, ARepeatedPositionRaisesNoEvent) {
  const TFix paris{48.8566, 2.3522, 35.0};
  const TFix sydney{-33.8688, 151.2093, 58.5};
  StartStreaming();
  SendFix(paris);
  ASSERT_TRUE(WaitForEvents(1));
  // The repeat is sent before sydney, so if it raised an event, the second event would carry paris
  // as its new position and the checks below would fail.
  SendFix(paris);
  SendFix(sydney);
  ASSERT_TRUE(WaitForEvents(2));
  ASSERT_EQ(FEvents.size(), 2u);
  EXPECT_EQ(FEvents[1].Old.Latitude, paris.Latitude);
  EXPECT_EQ(FEvents[1].New.Latitude, sydney.Latitude);
}

TEST_F(GpsdLocation, ATwoDimensionalFixHasNoAltitude) {
  StartStreaming();
  // With no altitude, NmeaFix leaves the GGA altitude empty and adds a GSA sentence that reports a
  // 2D fix.
  SendFix({48.8566, 2.3522, std::nullopt});
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(FEvents[0].New.Latitude, 48.8566);
  EXPECT_EQ(FEvents[0].New.Longitude, 2.3522);
  EXPECT_TRUE(std::isnan(FEvents[0].Altitude));
}

TEST_F(GpsdLocation, WithoutGpsdStartReportsNothingAndStopCancelsTheRetry) {
  // gpsd is never started, so nothing listens on the peer's port and every connect fails.
  UseGpsdOn(FPeer.Port());
  FComponent.SetActive(true);
  ASSERT_NE(Sensor(), nullptr);
  ASSERT_TRUE(WaitUntilDisconnected());
  // A failed connection leaves exactly one retry timeout on the loop and no watch.
  EXPECT_EQ(FLoop.ActiveTimeouts(), 1u);
  EXPECT_FALSE(Sensor()->Streaming());
  EXPECT_EQ(Sensor()->State(), sensors::TSensorState::NoData);
  EXPECT_TRUE(std::isnan(Sensor()->Latitude()));
  // The pointer is kept so the sensor's state can still be read after the component is switched
  // off.
  TGpsdLocationSensor* stopped = Sensor();
  FComponent.SetActive(false);
  EXPECT_EQ(stopped->State(), sensors::TSensorState::Ready);
  EXPECT_EQ(FLoop.ActiveTimeouts(), 0u);
  EXPECT_EQ(FLoop.ActiveWatches(), 0u);
  EXPECT_TRUE(FEvents.empty());
}

rtl::THostAddresses Loopback(const std::string& port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
  return {rtl::THostAddress(bytes, bytes + sizeof address)};
}

// "cafe" is made of hexadecimal digits, yet it is a name and no address.
TEST_F(GpsdLocation, AHostNameIsLookedUpOffTheLoopEvenWhenItSpellsAHexNumber) {
  ASSERT_TRUE(FPeer.Start());
  std::mutex lock;
  std::vector<std::string> asked;
  // The resolver runs off the loop thread, so `asked` is written under the mutex.
  FLoop.SetResolver([&](const std::string& host, const std::string& port) {
    std::lock_guard<std::mutex> guard(lock);
    asked.push_back(host);
    return Loopback(port);
  });
  UseGpsdOn(FPeer.Port(), "cafe");
  FComponent.SetActive(true);
  ASSERT_NE(Sensor(), nullptr);
  // Right after activation the lookup is still pending, so the sensor has no data yet.
  EXPECT_EQ(Sensor()->State(), sensors::TSensorState::NoData);
  ASSERT_TRUE(WaitUntilStreaming());
  EXPECT_EQ(Sensor()->State(), sensors::TSensorState::Ready);
  // The lock is taken again because the resolver's thread wrote `asked`.
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(asked, std::vector<std::string>{"cafe"});
}

TEST_F(GpsdLocation, StoppingDuringALookupLeavesNothingBehind) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The resolver blocks until `release` is set, which holds the lookup pending while the component
  // is switched off.
  FLoop.SetResolver([released](const std::string&, const std::string& port) {
    released.wait();
    return Loopback(port);
  });
  UseGpsdOn("2947", "gpsd.example");
  FComponent.SetActive(true);
  EXPECT_EQ(FLoop.PendingLookups(), 1u);
  // No retry timeout exists while a lookup is still outstanding.
  EXPECT_EQ(FLoop.ActiveTimeouts(), 0u);
  FComponent.SetActive(false);
  EXPECT_EQ(FLoop.PendingLookups(), 0u);
  release.set_value();
  // The predicate is never true, so the loop runs the full 50 ms, which is time enough for a late
  // lookup result to be handled.
  FLoop.PollUntil([] { return false; }, 50);
  EXPECT_EQ(FLoop.ActiveWatches(), 0u);
  EXPECT_EQ(FLoop.ActiveTimeouts(), 0u);
}

TEST_F(GpsdLocation, RetriesAtDoublingIntervalsUpToThirtySeconds) {
  THangingUpPeer peer;
  UseGpsdOn(peer.Port());
  FComponent.SetActive(true);
  ASSERT_TRUE(peer.HangUpNext(WaitMs));
  ASSERT_TRUE(WaitUntilDisconnected());
  // Each interval doubles until it reaches the 30000 cap and then stays there: after 16000 the
  // next value, 32000, is held at 30000.
  for (unsigned interval : {1000u, 2000u, 4000u, 8000u, 16000u, 30000u, 30000u}) {
    SCOPED_TRACE(interval);
    ASSERT_EQ(FLoop.ActiveTimeouts(), 1u);
    // One millisecond short of the interval, no new connection may have been made; the final
    // millisecond must trigger one.
    FLoop.AdvanceTime(interval - 1);
    EXPECT_EQ(peer.HangUpAll(), 0);
    FLoop.AdvanceTime(1);
    ASSERT_TRUE(peer.HangUpNext(WaitMs));
    ASSERT_TRUE(WaitUntilDisconnected());
  }
  FComponent.SetActive(false);
  EXPECT_EQ(FLoop.ActiveTimeouts(), 0u);
  EXPECT_TRUE(FEvents.empty());
}

TEST_F(GpsdLocation, PositionsResumeWhenAKilledGpsdComesBack) {
  StartStreaming();
  SendFix({48.8566, 2.3522, 35.0});
  ASSERT_TRUE(WaitForEvents(1));

  FPeer.Kill();
  ASSERT_TRUE(WaitUntilDisconnected());
  // After gpsd dies the sensor keeps the last position and altitude and schedules one retry.
  EXPECT_EQ(FLoop.ActiveTimeouts(), 1u);
  EXPECT_EQ(FEvents.size(), 1u);
  EXPECT_EQ(Sensor()->Latitude(), 48.8566);
  EXPECT_EQ(Sensor()->Altitude(), 35.0);

  ASSERT_TRUE(FPeer.Start());
  // gpsd comes back on the same port, and advancing by the first retry interval fires the
  // reconnect.
  FLoop.AdvanceTime(TGpsdLocationSensor::FirstRetryMs);
  ASSERT_TRUE(WaitUntilStreaming());
  SendFix({-22.9068, -43.1729, -2.25});
  ASSERT_TRUE(WaitForEvents(2));
  EXPECT_EQ(FEvents[1].New.Latitude, -22.9068);
  EXPECT_EQ(FEvents[1].Altitude, -2.25);
}

TEST_F(GpsdLocation, StoppingFromTheEventHandlerLeavesNothingBehind) {
  StartStreaming();
  // This handler stops the component on the first event it sees. Both fixes go out in a single
  // send, so the second fix may arrive in the same read; it must still raise no event.
  FComponent.SetOnLocationChanged([this](rtl::TObject*, const sensors::TLocationCoord2D&,
                                         const sensors::TLocationCoord2D& n) {
    // Old is set to the new position and altitude to 0, since only the number of events is
    // checked.
    FEvents.push_back({n, n, 0});
    FComponent.SetActive(false);
  });
  ASSERT_TRUE(FPeer.Send(gpsd_test::NmeaFix({48.8566, 2.3522, 35.0}, 1) +
                         gpsd_test::NmeaFix({-33.8688, 151.2093, 58.5}, 2)));
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(FEvents.size(), 1u);
  EXPECT_EQ(FLoop.ActiveWatches(), 0u);
  EXPECT_EQ(FLoop.ActiveTimeouts(), 0u);
}

// A peer whose accept queue is full never completes the handshake; a
// blocking connect would freeze the loop for minutes.
TEST_F(GpsdLocation, StartDoesNotWaitForAPeerThatNeverAnswers) {
  gpsd_test::TStuckPeer peer;
  ASSERT_TRUE(peer.Listening());
  UseGpsdOn(peer.Port());

  FComponent.SetActive(true);
  // The loop gets a single 50 ms turn at its descriptors; the connection stays unfinished the
  // whole time.
  FLoop.PollDescriptors(50);
  EXPECT_FALSE(Sensor()->Streaming());
  FComponent.SetActive(false);
  EXPECT_EQ(FLoop.ActiveWatches(), 0u);
  EXPECT_EQ(FLoop.ActiveTimeouts(), 0u);
}

// A peer that takes the connection and greets like gpsd, then says nothing:
// the watch is never acknowledged.
class TSilentGreeter {
public:
  // Non-blocking, so that GreetAll's accept loop stops once the queue is empty.
  TSilentGreeter() : FListener(gpsd_test::ListenOnLoopback(4, SOCK_NONBLOCK)), FPort(gpsd_test::PortOf(FListener)) {}
  ~TSilentGreeter() {
    for (int fd : FClients) close(fd);
    close(FListener);
  }
  const std::string& Port() const { return FPort; }
  // Takes and greets every waiting connection; returns how many there were.
  int GreetAll() {
    int count = 0;
    for (int fd; (fd = accept(FListener, nullptr, nullptr)) >= 0; ++count) {
      // The greeting mimics a gpsd VERSION line and is sent without its terminating NUL.
      static const char greeting[] = "{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3}\r\n";
      send(fd, greeting, sizeof greeting - 1, MSG_NOSIGNAL);
      // Client sockets stay open until destruction, so the peer goes silent rather than hanging
      // up.
      FClients.push_back(fd);
    }
    return count;
  }

private:
  int FListener;
  std::string FPort;
  std::vector<int> FClients;
};

// Whatever stalls before the watch is acknowledged (a connection never
// completed, a peer that greets and then says nothing) is given up after
// AnswerTimeoutMs and tried again, as a lost connection is.
TEST_F(GpsdLocation, AConnectionThatNeverAcknowledgesTheWatchIsTriedAgain) {
  gpsd_test::TStuckPeer stuck;
  TSilentGreeter silent;
  ASSERT_TRUE(stuck.Listening());
  struct TCase {
    const char* Name;
    std::string Port;
  } cases[] = {{"a connection never completed", stuck.Port()}, {"greeted, then silence", silent.Port()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case resets the sensor manager before it registers its own source.
    sensors::TSensorManager::Current().ResetForTesting();
    UseGpsdOn(c.Port);
    FComponent.SetActive(true);
    ASSERT_NE(Sensor(), nullptr);
    // Let the silent peer greet, and the sensor read the greeting.
    for (int i = 0; i < 20; ++i) {
      silent.GreetAll();
      FLoop.PollDescriptors(10);
    }
    // One millisecond short of AnswerTimeoutMs, the attempt is still watched. At the deadline it
    // is dropped and one retry timeout is left, and after FirstRetryMs a new attempt is being
    // watched.
    FLoop.AdvanceTime(TGpsdLocationSensor::AnswerTimeoutMs - 1);
    EXPECT_EQ(FLoop.ActiveWatches(), 1u);
    FLoop.AdvanceTime(1);
    EXPECT_EQ(FLoop.ActiveWatches(), 0u);
    EXPECT_EQ(FLoop.ActiveTimeouts(), 1u);
    FLoop.AdvanceTime(TGpsdLocationSensor::FirstRetryMs);
    EXPECT_EQ(FLoop.ActiveWatches(), 1u);
    EXPECT_FALSE(Sensor()->Streaming());
    FComponent.SetActive(false);
    EXPECT_EQ(FLoop.ActiveWatches(), 0u);
    EXPECT_EQ(FLoop.ActiveTimeouts(), 0u);
  }
  // Neither kind of peer ever leads to a location event.
  EXPECT_TRUE(FEvents.empty());
}

}  // namespace
