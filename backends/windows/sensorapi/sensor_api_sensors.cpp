/*
 * Adapts Sensor API sensors to the framework: categories map by table, states by switch, and an
 * environmental sensor keeps its latest readings in a TLatest shared through shared_ptr with a COM
 * event sink. DoStart seeds the state and the current report, installs the sink and registers an
 * exit procedure; DoStop and the destructor remove that procedure and clear the sink. After Leave,
 * TLatest ignores further reports and states, so a departed sensor keeps reading NaN and Removed.
 */
#include "backends/windows/sensorapi/sensor_api_sensors.h"

#include <propvarutil.h>
#include <sensors.h>

#include <cmath>
#include <limits>
#include <mutex>

#include "backends/windows/com/com_object.h"
#include "backends/windows/com/prop_number.h"
#include "rtl/program.h"

namespace sensor_api {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double HectopascalsPerBar = 1000;

// The value of one key in a report; nothing when the report lacks it.
std::optional<double> ValueOf(ISensorDataReport* report, const PROPERTYKEY& key) {
  return wincom::NumberIn(report, &ISensorDataReport::GetSensorValue, key);
}

bool Supports(ISensor* sensor, const PROPERTYKEY& key) {
  VARIANT_BOOL supported = VARIANT_FALSE;
  // A failed call counts as unsupported, as does any answer other than VARIANT_TRUE.
  return SUCCEEDED(sensor->SupportsDataField(key, &supported)) && supported == VARIANT_TRUE;
}

}  // namespace

std::optional<sensors::TSensorCategory> CategoryOf(REFGUID category) {
  using C = sensors::TSensorCategory;
  static const struct {
    const GUID* Id;
    C Category;
  } map[] = {{&SENSOR_CATEGORY_LOCATION, C::Location},     {&SENSOR_CATEGORY_ENVIRONMENTAL, C::Environmental},
             {&SENSOR_CATEGORY_MOTION, C::Motion},         {&SENSOR_CATEGORY_ORIENTATION, C::Orientation},
             {&SENSOR_CATEGORY_MECHANICAL, C::Mechanical}, {&SENSOR_CATEGORY_ELECTRICAL, C::Electrical},
             {&SENSOR_CATEGORY_BIOMETRIC, C::Biometric},   {&SENSOR_CATEGORY_LIGHT, C::Light},
             {&SENSOR_CATEGORY_SCANNER, C::Scanner}};
  // Compares the GUID values, not their addresses; the first match wins.
  for (const auto& entry : map)
    if (*entry.Id == category) return entry.Category;
  return std::nullopt;
}

sensors::TSensorState StateOf(SensorState state) {
  switch (state) {
    case SENSOR_STATE_READY: return sensors::TSensorState::Ready;
    // Not available and no data both read NoData; SENSOR_STATE_ERROR and any unlisted value fall
    // to Error.
    case SENSOR_STATE_NOT_AVAILABLE:
    case SENSOR_STATE_NO_DATA: return sensors::TSensorState::NoData;
    case SENSOR_STATE_INITIALIZING: return sensors::TSensorState::Initializing;
    case SENSOR_STATE_ACCESS_DENIED: return sensors::TSensorState::AccessDenied;
    default: return sensors::TSensorState::Error;
  }
}

sensors::TSensorState TSensorApiSensor::State() const {
  SensorState state = SENSOR_STATE_ERROR;
  // A sensor whose state can no longer be read is taken as removed.
  return SUCCEEDED(FSensor->GetState(&state)) ? StateOf(state) : sensors::TSensorState::Removed;
}

struct TSensorApiEnvironmentalSensor::TLatest {
  mutable std::mutex Mutex;
  double Temperature = NaN;
  double Pressure = NaN;  // hectopascals
  double Humidity = NaN;
  sensors::TSensorState State = sensors::TSensorState::Ready;
  // Once set by Leave it stays set; Take and SetState check it under the lock, so a late event
  // cannot bring values back.
  bool Left = false;

  // Keys that a report lacks keep their last value.
  void Take(ISensorDataReport* report) {
    if (!report) return;
    // The values are fetched from the report before the lock is taken, so the lock covers only the
    // plain assignments.
    const auto temperature = ValueOf(report, SENSOR_DATA_TYPE_TEMPERATURE_CELSIUS);
    const auto pressure = ValueOf(report, SENSOR_DATA_TYPE_ATMOSPHERIC_PRESSURE_BAR);
    const auto humidity = ValueOf(report, SENSOR_DATA_TYPE_RELATIVE_HUMIDITY_PERCENT);
    std::lock_guard<std::mutex> lock(Mutex);
    if (Left) return;
    if (temperature) Temperature = *temperature;
    // Bars to hectopascals: 1.013 bar becomes 1013 hPa.
    if (pressure) Pressure = *pressure * HectopascalsPerBar;
    if (humidity) Humidity = *humidity;
  }
  void SetState(sensors::TSensorState state) {
    std::lock_guard<std::mutex> lock(Mutex);
    if (!Left) State = state;
  }
  void Leave() {
    std::lock_guard<std::mutex> lock(Mutex);
    Left = true;
    State = sensors::TSensorState::Removed;
    Temperature = Pressure = Humidity = NaN;
  }
  template <class T>
  T Read(T TLatest::*value) const {
    std::lock_guard<std::mutex> lock(Mutex);
    return this->*value;
  }
};

// Runs on the system's threads and touches nothing but the shared values,
// which it keeps alive itself: a call that comes after Stop, or after the
// sensor object is gone, does no harm.
class TSensorApiEnvironmentalSensor::TEvents final : public wincom::TComObject<ISensorEvents> {
public:
  explicit TEvents(std::shared_ptr<TLatest> latest) : FLatest(std::move(latest)) {}

  HRESULT STDMETHODCALLTYPE OnStateChanged(ISensor*, SensorState state) override {
    FLatest->SetState(StateOf(state));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataUpdated(ISensor*, ISensorDataReport* report) override {
    FLatest->Take(report);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnEvent(ISensor*, REFGUID, IPortableDeviceValues*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLeave(REFSENSOR_ID) override {
    FLatest->Leave();
    return S_OK;
  }

private:
  std::shared_ptr<TLatest> FLatest;
};

TSensorApiEnvironmentalSensor::TSensorApiEnvironmentalSensor(wincom::TComPtr<ISensor> sensor)
    : FSensor(std::move(sensor)), FLatest(std::make_shared<TLatest>()) {
  // Each supported data field adds its property; the set is fixed at construction and is what
  // AvailableProperties returns.
  if (Supports(FSensor.Get(), SENSOR_DATA_TYPE_TEMPERATURE_CELSIUS)) FProperties.Include(TProperty::Temperature);
  if (Supports(FSensor.Get(), SENSOR_DATA_TYPE_ATMOSPHERIC_PRESSURE_BAR)) FProperties.Include(TProperty::Pressure);
  if (Supports(FSensor.Get(), SENSOR_DATA_TYPE_RELATIVE_HUMIDITY_PERCENT)) FProperties.Include(TProperty::Humidity);
  if (Supports(FSensor.Get(), SENSOR_DATA_TYPE_WIND_DIRECTION_DEGREES_ANTICLOCKWISE))
    FProperties.Include(TProperty::WindDirection);
  if (Supports(FSensor.Get(), SENSOR_DATA_TYPE_WIND_SPEED_METERS_PER_SECOND)) FProperties.Include(TProperty::WindSpeed);
}

TSensorApiEnvironmentalSensor::~TSensorApiEnvironmentalSensor() {
  // Unsubscribes so the system stops calling the sink for this sensor, then removes the exit
  // procedure that captures this.
  Unsubscribe();
  rtl::RemoveExitProcs(this);
}

sensors::TSensorState TSensorApiEnvironmentalSensor::State() const { return FLatest->Read(&TLatest::State); }
double TSensorApiEnvironmentalSensor::Temperature() const { return FLatest->Read(&TLatest::Temperature); }
double TSensorApiEnvironmentalSensor::Pressure() const { return FLatest->Read(&TLatest::Pressure); }
double TSensorApiEnvironmentalSensor::Humidity() const { return FLatest->Read(&TLatest::Humidity); }

void TSensorApiEnvironmentalSensor::DoStart() {
  SensorState state = SENSOR_STATE_ERROR;
  // The state is seeded before the sink is set, so a state event arriving afterwards overwrites
  // the seed rather than the reverse.
  if (SUCCEEDED(FSensor->GetState(&state))) FLatest->SetState(StateOf(state));
  auto events = wincom::TComPtr<ISensorEvents>::Attach(new TEvents(FLatest));
  // Records whether the sink was accepted, so Unsubscribe clears it only in that case.
  FSubscribed = SUCCEEDED(FSensor->SetEventSink(events.Get()));
  // A sensor that reports only when a value changes may stay silent for
  // long: its current report is the reading until then.
  wincom::TComPtr<ISensorDataReport> report;
  if (SUCCEEDED(FSensor->GetData(report.Put()))) FLatest->Take(report.Get());
  // No report may arrive once the message loop has ended; the exit
  // procedures run right after it, before the window is destroyed.
  rtl::AddExitProc([this] { Stop(); }, this);
}

void TSensorApiEnvironmentalSensor::DoStop() {
  // The exit procedure is removed first so it cannot call Stop again later; then the sink is
  // cleared.
  rtl::RemoveExitProcs(this);
  Unsubscribe();
}

void TSensorApiEnvironmentalSensor::Unsubscribe() {
  // Clearing the flag makes a second call, such as from the destructor after Stop, do nothing.
  if (FSubscribed) FSensor->SetEventSink(nullptr);
  FSubscribed = false;
}

}  // namespace sensor_api
