#pragma once
// A timer that fires OnTimer on the message loop every Interval
// milliseconds while enabled; the first tick comes one interval after it is
// enabled.

#include "fmx/fmx_object.h"
#include "rtl/main_thread.h"

namespace fmx {

class TTimer : public TFmxObject {
public:
  explicit TTimer(rtl::TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned interval);
  const rtl::TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(rtl::TNotifyEvent handler);

protected:
  void Loaded() override;

private:
  void UpdateTimer();
  void Tick();

  bool FEnabled = true;
  unsigned FInterval = 1000;
  rtl::TNotifyEvent FOnTimer;
  rtl::TLoopSource FSource = 0;
};

}  // namespace fmx
