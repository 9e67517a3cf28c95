#pragma once
// The GLib main loop as the user-interface thread's loop. Queued calls are
// idle sources, of GLib's default idle priority or, for BeforeFrame, just
// above GTK's layout and drawing; timeouts and watches have the default
// priority, as GDK's events do. Host names are looked up by GIO's resolver,
// which works on threads of its own.

#include <gio/gio.h>
#include <glib.h>

#include <functional>
#include <map>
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
  rtl::TLoopSource QueueCancellable(std::function<void()> callback, rtl::TQueuePriority priority) override;
  rtl::TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) override;
  rtl::TLoopSource AddOneShot(unsigned delayMs, std::function<void()> callback) override;
  rtl::TLoopSource WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) override;
  rtl::TLoopSource ResolveHost(const std::string& host, const std::string& port,
                               std::function<void(rtl::THostAddresses)> onResolved) override;
  void Remove(rtl::TLoopSource source) override;

  // Runs until Quit; returns at once when Quit came first.
  void Run();
  void Quit();
  bool Quitting() const { return FQuit; }
  // Dispatches events until finished() holds or the loop is quit.
  void RunUntil(const std::function<bool()>& finished);

private:
  struct TOnce;
  struct TLookup;
  static gboolean RunOnce(gpointer data);
  static void LookedUp(GObject* resolver, GAsyncResult* result, gpointer data);
  rtl::TLoopSource Track(guint id, TOnce* once);

  GMainLoop* FMainLoop;
  bool FQuit = false;
  // Sources added and not removed, so that Remove never names a source that
  // GLib has forgotten (which GLib reports as a critical error).
  std::set<rtl::TLoopSource> FSources;
  // Lookups under way, by numbers above any GLib source's.
  std::map<rtl::TLoopSource, GCancellable*> FLookups;
  rtl::TLoopSource FNextLookup = rtl::TLoopSource(1) << 32;
};

}  // namespace linux_gtk
