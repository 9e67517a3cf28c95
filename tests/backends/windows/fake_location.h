/*
 * Stands in for the Windows Location API in tests. TFakeLocation keeps the ILocationEvents sink
 * given to RegisterForReport. A test drives it through Report and Status, which call that sink
 * from a new thread and join it before returning. Report also stores a TFakeLatLongReport that
 * GetReport hands out later. FMutex guards both the sink and that report, so the test thread and
 * the sink's threads see one state.
 */
#pragma once
// A location service of our own behind the real ILocation interface: it
// keeps the sink that the adapter registers and calls it from a thread of
// its own, as the system's service does.

#include <windows.h>
#include <locationapi.h>
#include <propvarutil.h>
#include <sensors.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include "backends/windows/com/com_object.h"
#include "backends/windows/com/com_ptr.h"

namespace wintest {

// One fixed position: latitude and longitude always answer, altitude and its error only when
// given, and the sea-level height only through GetValue.
class TFakeLatLongReport final : public wincom::TComObject<ILatLongReport> {
public:
  // altitude: above the ellipsoid, as GetAltitude gives it; seaLevel: the
  // data field that receivers with a geoid model add.
  TFakeLatLongReport(double latitude, double longitude, std::optional<double> altitude,
                     std::optional<double> seaLevel = std::nullopt)
      : FLatitude(latitude), FLongitude(longitude), FAltitude(altitude), FSeaLevel(seaLevel) {}

  HRESULT STDMETHODCALLTYPE GetSensorID(SENSOR_ID* id) override {
    *id = GUID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTimestamp(SYSTEMTIME* time) override {
    GetSystemTime(time);
    return S_OK;
  }
  // Answers only the sea-level key, and only when a value was given; any other key, or no value,
  // yields ERROR_NOT_FOUND. A NaN is handed on unchanged, which lets a test check the fallback to
  // GetAltitude.
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    const PROPERTYKEY& seaLevel = SENSOR_DATA_TYPE_ALTITUDE_SEALEVEL_METERS;
    if (!FSeaLevel || key.fmtid != seaLevel.fmtid || key.pid != seaLevel.pid) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return InitPropVariantFromDouble(*FSeaLevel, value);
  }
  HRESULT STDMETHODCALLTYPE GetLatitude(DOUBLE* value) override { return (*value = FLatitude), S_OK; }
  HRESULT STDMETHODCALLTYPE GetLongitude(DOUBLE* value) override { return (*value = FLongitude), S_OK; }
  HRESULT STDMETHODCALLTYPE GetErrorRadius(DOUBLE* value) override { return (*value = 10), S_OK; }
  HRESULT STDMETHODCALLTYPE GetAltitude(DOUBLE* value) override {
    if (!FAltitude) return HRESULT_FROM_WIN32(ERROR_NO_DATA);
    *value = *FAltitude;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAltitudeError(DOUBLE* value) override {
    // Without an altitude, GetAltitude and GetAltitudeError both fail with ERROR_NO_DATA, so the
    // error of 5 never appears on its own.
    if (!FAltitude) return HRESULT_FROM_WIN32(ERROR_NO_DATA);
    *value = 5;
    return S_OK;
  }

protected:
  // ILatLongReport derives from ILocationReport, so a request for the base interface gets this
  // same object; any other IID gives false here.
  bool QueryBase(REFIID iid, void** object) override {
    if (iid != __uuidof(ILocationReport)) return false;
    *object = static_cast<ILocationReport*>(this);
    return true;
  }

private:
  double FLatitude, FLongitude;
  std::optional<double> FAltitude;
  std::optional<double> FSeaLevel;
};

class TFakeLocation final : public wincom::TComObject<ILocation> {
public:
  // What RegisterForReport answers; the sink is kept only on success.
  std::atomic<HRESULT> RegisterResult{S_OK};
  std::atomic<int> Registrations{0};
  std::atomic<int> Unregistrations{0};

  // A refused call still counts, but it leaves any sink kept earlier in place. A call for another
  // report type counts nothing.
  HRESULT STDMETHODCALLTYPE RegisterForReport(ILocationEvents* events, REFIID type, DWORD) override {
    if (type != IID_ILatLongReport) return E_INVALIDARG;
    ++Registrations;
    if (FAILED(RegisterResult)) return RegisterResult;
    std::lock_guard<std::mutex> lock(FMutex);
    FEvents = wincom::TComPtr<ILocationEvents>::Share(events);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnregisterForReport(REFIID type) override {
    if (type != IID_ILatLongReport) return E_INVALIDARG;
    ++Unregistrations;
    std::lock_guard<std::mutex> lock(FMutex);
    FEvents.Reset();
    return S_OK;
  }
  // Returns the report last stored by Report, even one stored while no sink was kept, with a
  // reference added for the caller.
  HRESULT STDMETHODCALLTYPE GetReport(REFIID type, ILocationReport** report) override {
    std::lock_guard<std::mutex> lock(FMutex);
    if (type != IID_ILatLongReport || !FLast) return HRESULT_FROM_WIN32(ERROR_NO_DATA);
    *report = FLast.Get();
    (*report)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetReportStatus(REFIID, LOCATION_REPORT_STATUS* status) override {
    *status = REPORT_RUNNING;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetReportInterval(REFIID, DWORD* ms) override { return (*ms = 1000), S_OK; }
  HRESULT STDMETHODCALLTYPE SetReportInterval(REFIID, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetDesiredAccuracy(REFIID, LOCATION_DESIRED_ACCURACY* accuracy) override {
    *accuracy = LOCATION_DESIRED_ACCURACY_DEFAULT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetDesiredAccuracy(REFIID, LOCATION_DESIRED_ACCURACY) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestPermissions(HWND, IID*, ULONG, WINBOOL) override {
    ++PermissionRequests;
    return S_OK;
  }
  std::atomic<int> PermissionRequests{0};

  bool HasSink() {
    std::lock_guard<std::mutex> lock(FMutex);
    return bool(FEvents);
  }
  // Calls the sink from a new thread and waits for that call to return.
  void Report(double latitude, double longitude, std::optional<double> altitude,
              std::optional<double> seaLevel = std::nullopt) {
    auto report =
        wincom::TComPtr<ILocationReport>::Attach(new TFakeLatLongReport(latitude, longitude, altitude, seaLevel));
    // The sink is copied under the lock and called outside it. A sink calling back into GetReport
    // from the new thread would otherwise wait on FMutex while this thread waits in join.
    auto events = Sink();
    {
      std::lock_guard<std::mutex> lock(FMutex);
      // Stored before the sink check, so GetReport shows this position even while nothing is
      // registered.
      FLast = report;
    }
    if (!events) return;
    // The lambda captures report and events by reference; joining keeps them alive until the call
    // has returned.
    std::thread([&] { events->OnLocationChanged(IID_ILatLongReport, report.Get()); }).join();
  }
  void Status(LOCATION_REPORT_STATUS status) {
    auto events = Sink();
    if (!events) return;
    std::thread([&] { events->OnStatusChanged(IID_ILatLongReport, status); }).join();
  }
  wincom::TComPtr<ILocationEvents> Sink() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FEvents;
  }

private:
  std::mutex FMutex;
  wincom::TComPtr<ILocationEvents> FEvents;
  wincom::TComPtr<ILocationReport> FLast;
};

}  // namespace wintest
