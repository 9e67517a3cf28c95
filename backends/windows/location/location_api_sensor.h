#pragma once
// A location sensor over the Windows Location API (ILocation, latitude and
// longitude reports). Started, it registers for reports; the system calls
// back on threads of its own, and each report reaches the sensor on the
// user-interface thread through the loop's queue, never waiting there.
//
// Denied access, a location service turned off and a failing service all
// mean "no position": nothing is shown and nothing is asked of the user. The
// status events tell when the service runs again, and positions then resume;
// a registration that the system refused is tried again every RetryMs.

#include <memory>

#include "backends/windows/com/com_ptr.h"
#include "backends/windows/com/event_link.h"
#include "rtl/main_thread.h"
#include "sensors/location_sensor.h"

#include <locationapi.h>

namespace location_api {

class TLocationApiSensor final : public sensors::TCustomLocationSensor {
public:
  static constexpr unsigned RetryMs = 5000;

  explicit TLocationApiSensor(wincom::TComPtr<ILocation> location);
  ~TLocationApiSensor() override;

  sensors::TSensorState State() const override { return FState; }

protected:
  void DoStart() override;
  void DoStop() override;

private:
  class TEvents;

  void Register();
  void ScheduleRetry();
  void CancelRetry();
  void Release();
  // On the user-interface thread, from the events.
  void Reported(double latitude, double longitude, double altitude);
  void StatusChanged(LOCATION_REPORT_STATUS status);
  void FetchCurrentReport();

  wincom::TComPtr<ILocation> FLocation;
  std::shared_ptr<wincom::TEventLink> FLink;
  bool FRegistered = false;
  rtl::TLoopSource FRetry = 0;
  sensors::TSensorState FState = sensors::TSensorState::Ready;
};

// Reads a report on whatever thread holds it: false when it has no usable
// latitude and longitude; the altitude is NaN when the report has none.
bool ReadLatLong(ILocationReport* report, double& latitude, double& longitude, double& altitude);

}  // namespace location_api
