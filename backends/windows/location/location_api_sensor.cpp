#include "backends/windows/location/location_api_sensor.h"

#include <sensors.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

#include "backends/windows/com/com_object.h"
#include "backends/windows/com/prop_number.h"
#include "rtl/program.h"

namespace location_api {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

bool ReadLatLong(ILocationReport* report, double& latitude, double& longitude, double& altitude) {
  if (!report) return false;
  auto latLong = wincom::TComPtr<ILocationReport>::Share(report).As<ILatLongReport>();
  if (!latLong) return false;
  DOUBLE lat = NaN, lon = NaN, alt = NaN;
  if (FAILED(latLong->GetLatitude(&lat)) || FAILED(latLong->GetLongitude(&lon))) return false;
  if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
  // Above mean sea level where the receiver says so, as elsewhere in the
  // program; GetAltitude is above the reference ellipsoid, which can differ
  // by up to a hundred metres. A report without altitude fails both.
  if (auto seaLevel = wincom::NumberIn(latLong.Get(), &ILatLongReport::GetValue, SENSOR_DATA_TYPE_ALTITUDE_SEALEVEL_METERS);
      seaLevel && std::isfinite(*seaLevel))
    alt = *seaLevel;
  else if (FAILED(latLong->GetAltitude(&alt)) || !std::isfinite(alt))
    alt = NaN;
  latitude = lat;
  longitude = lon;
  altitude = alt;
  return true;
}

// Positions posted and not yet delivered, kept to the latest: the service
// may report far faster than the window draws, and only the last position
// matters. A status closes the open slot, so that no position overtakes it.
struct TPendingPositions {
  struct TFix {
    double Latitude, Longitude, Altitude;
  };
  std::mutex Mutex;
  std::shared_ptr<TFix> Open;
};

// Called by the location service on its own threads: reads what it needs at
// once, since the report is only lent for the call, and posts plain numbers.
class TLocationApiSensor::TEvents final : public wincom::TComObject<ILocationEvents> {
public:
  TEvents(TLocationApiSensor* sensor, std::shared_ptr<wincom::TEventLink> link)
      : FSensor(sensor), FLink(std::move(link)), FPending(std::make_shared<TPendingPositions>()) {}

  HRESULT STDMETHODCALLTYPE OnLocationChanged(REFIID reportType, ILocationReport* report) override {
    if (reportType != IID_ILatLongReport) return S_OK;
    double latitude, longitude, altitude;
    if (!ReadLatLong(report, latitude, longitude, altitude)) return S_OK;
    std::lock_guard<std::mutex> lock(FPending->Mutex);
    if (FPending->Open) {
      *FPending->Open = {latitude, longitude, altitude};
      return S_OK;
    }
    auto slot = FPending->Open = std::make_shared<TPendingPositions::TFix>(
        TPendingPositions::TFix{latitude, longitude, altitude});
    TLocationApiSensor* sensor = FSensor;
    FLink->Post([sensor, pending = FPending, slot] {
      TPendingPositions::TFix fix;
      {
        std::lock_guard<std::mutex> lock(pending->Mutex);
        fix = *slot;
        if (pending->Open == slot) pending->Open.reset();
      }
      sensor->Reported(fix.Latitude, fix.Longitude, fix.Altitude);
    });
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE OnStatusChanged(REFIID reportType, LOCATION_REPORT_STATUS status) override {
    if (reportType != IID_ILatLongReport) return S_OK;
    std::lock_guard<std::mutex> lock(FPending->Mutex);
    FPending->Open.reset();
    TLocationApiSensor* sensor = FSensor;
    FLink->Post([sensor, status] { sensor->StatusChanged(status); });
    return S_OK;
  }

private:
  TLocationApiSensor* FSensor;
  std::shared_ptr<wincom::TEventLink> FLink;
  std::shared_ptr<TPendingPositions> FPending;
};

TLocationApiSensor::TLocationApiSensor(wincom::TComPtr<ILocation> location) : FLocation(std::move(location)) {}

TLocationApiSensor::~TLocationApiSensor() {
  Release();
  rtl::RemoveExitProcs(this);
}

void TLocationApiSensor::DoStart() {
  ForgetLocation();
  // Once the message loop has ended no report may run; the exit procedures
  // run right after it, before the window is destroyed.
  rtl::AddExitProc([this] { Stop(); }, this);
  Register();
}

void TLocationApiSensor::DoStop() {
  rtl::RemoveExitProcs(this);
  Release();
  FState = sensors::TSensorState::Ready;
}

void TLocationApiSensor::Register() {
  FLink = wincom::TEventLink::Create();
  auto events = wincom::TComPtr<ILocationEvents>::Attach(new TEvents(this, FLink));
  // 0: the interval that the service finds best.
  const HRESULT hr = FLocation->RegisterForReport(events.Get(), IID_ILatLongReport, 0);
  if (SUCCEEDED(hr)) {
    FRegistered = true;
    FState = sensors::TSensorState::Initializing;
    return;
  }
  FLink->Cut();
  FState = hr == E_ACCESSDENIED ? sensors::TSensorState::AccessDenied : sensors::TSensorState::Error;
  ScheduleRetry();
}

void TLocationApiSensor::ScheduleRetry() {
  CancelRetry();
  FRetry = rtl::MainThread().AddOneShot(RetryMs, [this] {
    FRetry = 0;
    Register();
  });
}

void TLocationApiSensor::CancelRetry() {
  if (FRetry) rtl::MainThread().Remove(FRetry);
  FRetry = 0;
}

void TLocationApiSensor::Release() {
  CancelRetry();
  // Cut first: a report already on its way is dropped, and none starts.
  if (FLink) FLink->Cut();
  if (FRegistered) FLocation->UnregisterForReport(IID_ILatLongReport);
  FRegistered = false;
}

void TLocationApiSensor::Reported(double latitude, double longitude, double altitude) {
  // A report that overtakes the status saying the service is off is stale.
  if (FState == sensors::TSensorState::AccessDenied || FState == sensors::TSensorState::Error ||
      FState == sensors::TSensorState::NoData)
    return;
  FState = sensors::TSensorState::Ready;
  ReportLocation(latitude, longitude, altitude);
}

void TLocationApiSensor::StatusChanged(LOCATION_REPORT_STATUS status) {
  switch (status) {
    case REPORT_RUNNING:
      FState = sensors::TSensorState::Ready;
      FetchCurrentReport();
      break;
    case REPORT_INITIALIZING: FState = sensors::TSensorState::Initializing; break;
    case REPORT_ACCESS_DENIED:
    case REPORT_ERROR:
    case REPORT_NOT_SUPPORTED:
    default:
      FState = status == REPORT_ACCESS_DENIED ? sensors::TSensorState::AccessDenied
               : status == REPORT_NOT_SUPPORTED ? sensors::TSensorState::NoData
                                                : sensors::TSensorState::Error;
      // The next position after the service comes back is shown, even when
      // it is the last one seen.
      ForgetLocation();
      break;
  }
}

// The service may come back without moving, and then sends no new report:
// the one it holds is the current position.
void TLocationApiSensor::FetchCurrentReport() {
  wincom::TComPtr<ILocationReport> report;
  if (FAILED(FLocation->GetReport(IID_ILatLongReport, report.Put()))) return;
  double latitude, longitude, altitude;
  if (ReadLatLong(report.Get(), latitude, longitude, altitude)) ReportLocation(latitude, longitude, altitude);
}

}  // namespace location_api
