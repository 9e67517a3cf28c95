#include "fmx/timer.h"

#include "rtl/class_registry.h"
#include "rtl/program.h"

namespace fmx {

TTimer::TTimer(rtl::TComponent* owner) : TFmxObject(owner) {}

TTimer::~TTimer() {
  if (FSource && rtl::HasMainThread()) rtl::MainThread().Remove(FSource);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned interval) {
  if (interval == FInterval) return;
  FInterval = interval;
  UpdateTimer();
}

void TTimer::SetOnTimer(rtl::TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateTimer();
}

void TTimer::Loaded() { UpdateTimer(); }

// A loop timeout exists exactly while the timer is enabled, has an interval
// and a handler; restarting it makes the next tick one interval away.
void TTimer::UpdateTimer() {
  if (FSource) {
    rtl::MainThread().Remove(FSource);
    FSource = 0;
  }
  if (IsLoading() || !FEnabled || FInterval == 0 || !FOnTimer) return;
  FSource = rtl::MainThread().AddTimeout(FInterval, [this] { Tick(); });
}

void TTimer::Tick() {
  if (rtl::ProgramEventsEnded() || !FEnabled || !FOnTimer) return;
  FOnTimer(this);
}

namespace {
const bool registered = (rtl::TRegisterClass<TTimer>("TTimer", "TFmxObject")
                             .Property("Enabled", &TTimer::SetEnabled)
                             .Property("Interval", &TTimer::SetInterval)
                             .Event("OnTimer", &TTimer::SetOnTimer),
                         true);
}

}  // namespace fmx
