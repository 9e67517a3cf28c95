#pragma once
// The GLib main loop as the user-interface thread's loop.

#include <glib.h>

#include <functional>
#include <set>

#include "rtl/main_thread.h"

namespace linux_gtk {

class TGtkLoop : public rtl::IMainThreadServices {
public:
  TGtkLoop();
  ~TGtkLoop() override;
  TGtkLoop(const TGtkLoop&) = delete;
  TGtkLoop& operator=(const TGtkLoop&) = delete;

  void Queue(std::function<void()> callback) override;
  rtl::TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) override;
  rtl::TLoopSource WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) override;
  void Remove(rtl::TLoopSource source) override;

  // Runs until Quit; returns at once when Quit came first.
  void Run();
  void Quit();
  bool Quitting() const { return FQuit; }
  // Dispatches events until finished() holds or the loop is quit.
  void RunUntil(const std::function<bool()>& finished);

private:
  GMainLoop* FMainLoop;
  bool FQuit = false;
  // Sources added and not removed, so that Remove never names a source that
  // GLib has forgotten (which GLib reports as a critical error).
  std::set<rtl::TLoopSource> FSources;
};

}  // namespace linux_gtk
