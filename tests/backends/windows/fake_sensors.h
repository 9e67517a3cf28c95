/*
 * Stands in for the Windows Sensor API in tests. TFakeSensorManager owns the fake sensors a test
 * adds and hands out TFakeSensorCollection copies of its list. Each TFakeSensor keeps the
 * ISensorEvents sink passed to SetEventSink and the values last sent. A test drives a sensor
 * through Report and Leave, which call that sink from a new thread and join it. GetData serves the
 * stored values to whoever asks.
 */
#pragma once
// A sensor service of our own behind the real Sensor API interfaces: a
// manager that lists the fake sensors, and sensors that keep the sink the
// adapter gives them and call it from threads of their own, as the system's
// sensor service does.

#include <windows.h>
#include <propvarutil.h>
#include <sensors.h>
#include <sensorsapi.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "backends/windows/com/com_object.h"
#include "backends/windows/com/com_ptr.h"

namespace wintest {

// Sensor API values by data field; a field missing is not in the report.
using TSensorValues = std::vector<std::pair<PROPERTYKEY, double>>;

// Looks values up linearly by fmtid and pid. When a key is listed twice the first entry wins, and
// a missing key gives ERROR_NOT_FOUND.
class TFakeDataReport final : public wincom::TComObject<ISensorDataReport> {
public:
  explicit TFakeDataReport(TSensorValues values) : FValues(std::move(values)) {}
  HRESULT STDMETHODCALLTYPE GetTimestamp(SYSTEMTIME* time) override {
    GetSystemTime(time);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSensorValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    for (auto& [k, v] : FValues)
      if (k.fmtid == key.fmtid && k.pid == key.pid) return InitPropVariantFromDouble(v, value);
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  }
  HRESULT STDMETHODCALLTYPE GetSensorValues(IPortableDeviceKeyCollection*, IPortableDeviceValues**) override {
    return E_NOTIMPL;
  }

private:
  TSensorValues FValues;
};

class TFakeSensor final : public wincom::TComObject<ISensor> {
public:
  // fields decides what SupportsDataField answers, and current decides what GetData returns until
  // the first Report. FCategory is only echoed by GetCategory.
  TFakeSensor(GUID category, std::vector<PROPERTYKEY> fields, TSensorValues current = {})
      : FCategory(category), FFields(std::move(fields)), FCurrent(std::move(current)) {}

  // Count SetEventSink calls made with a sink and with null, so a test can check that the adapter
  // both set and cleared it.
  std::atomic<int> SinksSet{0};
  std::atomic<int> SinksCleared{0};
  std::atomic<SensorState> StateNow{SENSOR_STATE_READY};

  // GetID and the OnLeave call in Leave both use GUID_NULL, so every fake sensor reports the same
  // ID.
  HRESULT STDMETHODCALLTYPE GetID(SENSOR_ID* id) override {
    *id = GUID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCategory(SENSOR_CATEGORY_ID* category) override {
    *category = FCategory;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetType(SENSOR_TYPE_ID* type) override {
    *type = GUID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFriendlyName(BSTR* name) override {
    *name = SysAllocString(L"Fake");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetProperty(REFPROPERTYKEY, PROPVARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetProperties(IPortableDeviceKeyCollection*, IPortableDeviceValues**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetSupportedDataFields(IPortableDeviceKeyCollection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetProperties(IPortableDeviceValues*, IPortableDeviceValues**) override {
    return E_NOTIMPL;
  }
  // True when any listed field matches the key; an empty list supports nothing.
  HRESULT STDMETHODCALLTYPE SupportsDataField(REFPROPERTYKEY key, VARIANT_BOOL* supported) override {
    *supported = VARIANT_FALSE;
    for (auto& f : FFields)
      if (f.fmtid == key.fmtid && f.pid == key.pid) *supported = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetState(SensorState* state) override {
    *state = StateNow;
    return S_OK;
  }
  // Fails with ERROR_NO_DATA when there are no current values, as for a sensor added without any
  // and never reported.
  HRESULT STDMETHODCALLTYPE GetData(ISensorDataReport** report) override {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FCurrent.empty()) return HRESULT_FROM_WIN32(ERROR_NO_DATA);
    *report = new TFakeDataReport(FCurrent);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SupportsEvent(REFGUID, VARIANT_BOOL* supported) override {
    *supported = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEventInterest(GUID** values, ULONG* count) override {
    *values = nullptr;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetEventInterest(GUID*, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetEventSink(ISensorEvents* events) override {
    std::lock_guard<std::mutex> lock(FMutex);
    // A null sink counts as cleared and replaces the one kept, so later Report and Leave calls
    // reach nothing.
    ++(events ? SinksSet : SinksCleared);
    FEvents = wincom::TComPtr<ISensorEvents>::Share(events);
    return S_OK;
  }

  bool HasSink() {
    std::lock_guard<std::mutex> lock(FMutex);
    return bool(FEvents);
  }
  // A new data report, sent from another thread; returns once it was taken.
  void Report(TSensorValues values) {
    // The report is built from values before they are moved into FCurrent; swapping these steps
    // would build it from a moved-from vector.
    auto report = wincom::TComPtr<ISensorDataReport>::Attach(new TFakeDataReport(values));
    auto events = Sink();
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FCurrent = std::move(values);
    }
    // The sink is called outside FMutex, so a sink reading GetData from the new thread does not
    // wait on this lock. The join keeps the report captured by reference alive.
    if (events) std::thread([&] { events->OnDataUpdated(this, report.Get()); }).join();
  }
  void Leave() {
    if (auto events = Sink()) std::thread([&] { events->OnLeave(GUID_NULL); }).join();
  }
  wincom::TComPtr<ISensorEvents> Sink() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FEvents;
  }

private:
  GUID FCategory;
  std::vector<PROPERTYKEY> FFields;
  std::mutex FMutex;
  TSensorValues FCurrent;
  wincom::TComPtr<ISensorEvents> FEvents;
};

class TFakeSensorCollection final : public wincom::TComObject<ISensorCollection> {
public:
  explicit TFakeSensorCollection(std::vector<wincom::TComPtr<ISensor>> sensors) : FSensors(std::move(sensors)) {}
  HRESULT STDMETHODCALLTYPE GetAt(ULONG index, ISensor** sensor) override {
    // Valid indexes run from 0 to GetCount minus one; the caller gets its own added reference.
    if (index >= FSensors.size()) return E_INVALIDARG;
    *sensor = FSensors[index].Get();
    (*sensor)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCount(ULONG* count) override {
    *count = static_cast<ULONG>(FSensors.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Add(ISensor*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Remove(ISensor*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveByID(REFSENSOR_ID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clear() override { return E_NOTIMPL; }

private:
  std::vector<wincom::TComPtr<ISensor>> FSensors;
};

class TFakeSensorManager final : public wincom::TComObject<ISensorManager> {
public:
  std::atomic<int> PermissionRequests{0};

  // The manager's list holds the new sensor. The returned pointer lets a test drive it through
  // Report, Leave and StateNow.
  TFakeSensor* Add(GUID category, std::vector<PROPERTYKEY> fields, TSensorValues current = {}) {
    auto* sensor = new TFakeSensor(category, std::move(fields), std::move(current));
    FSensors.push_back(wincom::TComPtr<ISensor>::Attach(sensor));
    return sensor;
  }

  HRESULT STDMETHODCALLTYPE GetSensorsByCategory(REFSENSOR_CATEGORY_ID category, ISensorCollection** found) override {
    // Only SENSOR_CATEGORY_ALL is served, and it lists every sensor whatever its category. An
    // empty manager gives ERROR_NOT_FOUND.
    if (category != SENSOR_CATEGORY_ALL) return E_NOTIMPL;
    if (FSensors.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    *found = new TFakeSensorCollection(FSensors);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSensorsByType(REFSENSOR_TYPE_ID, ISensorCollection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSensorByID(REFSENSOR_ID, ISensor**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetEventSink(ISensorManagerEvents*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestPermissions(HWND, ISensorCollection*, WINBOOL) override {
    ++PermissionRequests;
    return S_OK;
  }

private:
  std::vector<wincom::TComPtr<ISensor>> FSensors;
};

}  // namespace wintest
