#pragma once
// A location sensor fed by a gpsd daemon over its JSON protocol.
//
// Nothing here ever waits on the peer: a host name is looked up off the
// loop, the connection is non-blocking and read in the loop, a call handles
// at most ReadBudget bytes (and the loop makes one call a frame at most),
// only the last fix of a call is reported, and a line longer than
// MaxLineBytes is dropped, so whatever answers on gpsd's port (gpsd itself,
// or any local process that took the port) cannot hold the window. A
// failed or lost connection is retried quietly while started, 1 s after the
// loss and then at doubling intervals up to 30 s, and so is one that has
// not acknowledged the watch within AnswerTimeoutMs of the attempt (a peer
// that never completes the connection, never greets, or goes silent before
// answering: gpsd itself has been seen to); stopping closes everything and
// cancels the retry.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "backends/linux/gpsd/line_framer.h"
#include "rtl/main_thread.h"
#include "sensors/location_sensor.h"

namespace gpsd {

class TGpsdLocationSensor final : public sensors::TCustomLocationSensor {
public:
  static constexpr unsigned FirstRetryMs = 1000;
  static constexpr unsigned LongestRetryMs = 30000;
  static constexpr unsigned AnswerTimeoutMs = 3000;
  // gpsd's longest report (a SKY with every satellite) is a few kilobytes.
  static constexpr std::size_t MaxLineBytes = 32 * 1024;
  static constexpr std::size_t ReadBudget = 64 * 1024;

  TGpsdLocationSensor(std::string host, std::string port);
  ~TGpsdLocationSensor() override;

  // True once gpsd has acknowledged the watch: positions flow from then on.
  bool Streaming() const { return FStreaming; }
  // NoData while started and not streaming (no gpsd yet, or a lost one);
  // otherwise Ready, as any sensor that can be started.
  sensors::TSensorState State() const override;

protected:
  void DoStart() override;
  void DoStop() override;

private:
  struct TAttempt;

  void Connect();
  // Tries the attempt's addresses in turn, within AnswerTimeoutMs.
  void Attempt();
  void TryNextAddress();
  void OnReadable();
  bool Greet();
  void ReadReports();
  void ReadLines();
  void HandleWatchLine(const std::string& line);
  void Disconnect();
  void ScheduleRetry();
  void CancelRetry();
  void CancelAnswerWait();

  std::string FHost;
  std::string FPort;
  std::unique_ptr<TAttempt> FAttempt;
  int FDescriptor = -1;
  rtl::TLoopSource FWatch = 0;
  bool FGreeted = false;  // gpsd has spoken and has our watch request
  TLineFramer FFramer{MaxLineBytes};
  std::array<char, 16 * 1024> FChunk{};
  std::vector<std::string> FPositionLines;  // of the read under way, in order
  rtl::TLoopSource FRetry = 0;
  rtl::TLoopSource FAnswerWait = 0;
  rtl::TLoopSource FLookup = 0;
  unsigned FRetryMs = FirstRetryMs;
  // Bumped whenever the connection closes, so a read loop notices that an
  // event handler stopped the sensor under it.
  unsigned FSession = 0;
  bool FStreaming = false;
};

}  // namespace gpsd
