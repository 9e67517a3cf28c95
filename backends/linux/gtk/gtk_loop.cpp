#include "backends/linux/gtk/gtk_loop.h"

#include <glib-unix.h>
#include <poll.h>

#include "rtl/exception.h"

namespace linux_gtk {

namespace {
using TCallback = std::function<void()>;

void DeleteCallback(gpointer data) { delete static_cast<TCallback*>(data); }

gboolean RunOnce(gpointer data) {
  rtl::RunGuarded(*static_cast<TCallback*>(data));
  return G_SOURCE_REMOVE;
}

// A callback that removes its own source stays alive until it returns:
// GLib frees the data only after the dispatch.
gboolean RunRepeating(gpointer data) {
  rtl::RunGuarded(*static_cast<TCallback*>(data));
  return G_SOURCE_CONTINUE;
}

// A watched descriptor is fed from outside, and its peer may send faster
// than the window can show. So its callback runs below painting (GTK paints
// at G_PRIORITY_HIGH_IDLE + 20, the window's own paint at + 10), and while
// the descriptor stays readable after a call it rests for a frame: one
// call a frame at most, whatever the peer sends.
constexpr gint64 FrameUs = G_USEC_PER_SEC / 60;
constexpr auto WatchedConditions = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR);

struct TDescriptorSource {
  GSource Base;
  gpointer Tag;
  int Descriptor;
  TCallback* Callback;
  bool Resting;
};

bool StillReadable(int descriptor) {
  pollfd p{descriptor, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && p.revents != 0;
}

gboolean DispatchDescriptor(GSource* base, GSourceFunc, gpointer) {
  auto* source = reinterpret_cast<TDescriptorSource*>(base);
  if (source->Resting) {
    source->Resting = false;
    g_source_set_ready_time(base, -1);
    g_source_modify_unix_fd(base, source->Tag, WatchedConditions);
    return G_SOURCE_CONTINUE;
  }
  if (!g_source_query_unix_fd(base, source->Tag)) return G_SOURCE_CONTINUE;
  rtl::RunGuarded(*source->Callback);
  if (g_source_is_destroyed(base) || !StillReadable(source->Descriptor)) return G_SOURCE_CONTINUE;
  source->Resting = true;
  g_source_modify_unix_fd(base, source->Tag, static_cast<GIOCondition>(0));
  g_source_set_ready_time(base, g_source_get_time(base) + FrameUs);
  return G_SOURCE_CONTINUE;
}

void FinalizeDescriptor(GSource* base) { delete reinterpret_cast<TDescriptorSource*>(base)->Callback; }

GSourceFuncs DescriptorFuncs = {nullptr, nullptr, DispatchDescriptor, FinalizeDescriptor, nullptr, nullptr};
}  // namespace

TGtkLoop::TGtkLoop() : FMainLoop(g_main_loop_new(nullptr, FALSE)) {}

TGtkLoop::~TGtkLoop() {
  for (rtl::TLoopSource source : FSources) g_source_remove(static_cast<guint>(source));
  g_main_loop_unref(FMainLoop);
}

void TGtkLoop::Queue(std::function<void()> callback) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunOnce, new TCallback(std::move(callback)), DeleteCallback);
}

rtl::TLoopSource TGtkLoop::AddTimeout(unsigned intervalMs, std::function<void()> callback) {
  const guint id = g_timeout_add_full(G_PRIORITY_DEFAULT, intervalMs, RunRepeating, new TCallback(std::move(callback)),
                                      DeleteCallback);
  FSources.insert(id);
  return id;
}

rtl::TLoopSource TGtkLoop::WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) {
  if (descriptor < 0 || descriptor > G_MAXINT) throw rtl::EArgumentException("descripteur de fichier invalide");
  GSource* base = g_source_new(&DescriptorFuncs, sizeof(TDescriptorSource));
  auto* source = reinterpret_cast<TDescriptorSource*>(base);
  source->Descriptor = static_cast<int>(descriptor);
  source->Callback = new TCallback(std::move(onReady));
  source->Resting = false;
  source->Tag = g_source_add_unix_fd(base, source->Descriptor, WatchedConditions);
  g_source_set_priority(base, G_PRIORITY_DEFAULT_IDLE);
  const guint id = g_source_attach(base, nullptr);
  g_source_unref(base);
  FSources.insert(id);
  return id;
}

void TGtkLoop::Remove(rtl::TLoopSource source) {
  if (FSources.erase(source)) g_source_remove(static_cast<guint>(source));
}

void TGtkLoop::Run() {
  if (!FQuit) g_main_loop_run(FMainLoop);
}

void TGtkLoop::Quit() {
  FQuit = true;
  g_main_loop_quit(FMainLoop);
}

void TGtkLoop::RunUntil(const std::function<bool()>& finished) {
  while (!FQuit && !finished()) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace linux_gtk
