#pragma once
// A location sensor fed by a gpsd daemon over its JSON protocol.
//
// Starting never blocks the loop: a non-blocking connection first waits for
// gpsd's greeting, and only then does libgps open its own connection to the
// address that answered. While started, a failed or lost connection is
// retried quietly, 1 s after the loss and then at doubling intervals up to
// 30 s; stopping closes everything and cancels the retry.

#include <memory>
#include <string>

#include "rtl/main_thread.h"
#include "sensors/location_sensor.h"

struct gps_data_t;

namespace gpsd {

class TGpsdLocationSensor final : public sensors::TCustomLocationSensor {
public:
  static constexpr unsigned FirstRetryMs = 1000;
  static constexpr unsigned LongestRetryMs = 30000;

  TGpsdLocationSensor(std::string host, std::string port);
  ~TGpsdLocationSensor() override;

  // True once gpsd has acknowledged the watch: positions flow from then on.
  bool Streaming() const { return FStreaming; }
  // Ready while streaming, NoData while started without gpsd.
  sensors::TSensorState State() const override;

protected:
  void DoStart() override;
  void DoStop() override;

private:
  struct TProbe;

  void Connect();
  void ProbeNextAddress();
  void OnProbeReady();
  void CloseProbe();
  void OpenStream(const std::string& host, const std::string& port);
  void OnStreamReady();
  void HandleMessage();
  void CloseStream();
  void ScheduleRetry();
  void CancelRetry();

  std::string FHost;
  std::string FPort;
  std::unique_ptr<TProbe> FProbe;
  std::unique_ptr<gps_data_t> FGps;
  rtl::TLoopSource FStreamWatch = 0;
  rtl::TLoopSource FRetry = 0;
  unsigned FRetryMs = FirstRetryMs;
  // Bumped whenever the stream closes, so a read loop notices that an event
  // handler stopped the sensor under it.
  unsigned FSession = 0;
  bool FStreaming = false;
};

}  // namespace gpsd
