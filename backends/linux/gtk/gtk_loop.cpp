#include "backends/linux/gtk/gtk_loop.h"

#include <glib-unix.h>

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

gboolean RunOnDescriptor(gint, GIOCondition, gpointer data) { return RunRepeating(data); }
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
  const guint id = g_unix_fd_add_full(G_PRIORITY_DEFAULT, static_cast<gint>(descriptor),
                                      static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), RunOnDescriptor,
                                      new TCallback(std::move(onReady)), DeleteCallback);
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
