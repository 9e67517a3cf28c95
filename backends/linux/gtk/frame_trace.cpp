/*
 * Does nothing unless the environment variable is exactly "1". In that case it waits for realize
 * to reach the window's frame clock. The first frame phase, or an earlier WorkStarted call, marks
 * a frame's start. At after-paint it prints the elapsed time and resets FStart for the next frame.
 */
#include "backends/linux/gtk/frame_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace linux_gtk {

TFrameTrace::TFrameTrace(GtkWidget* window) : FWindow(window) {
  const char* v = std::getenv("VELORIA_TRACE_FRAMES");
  FEnabled = v && std::strcmp(v, "1") == 0;
  if (!FEnabled) return;
  // Held until this object goes, whenever the window is destroyed.
  g_object_ref(FWindow);
  g_signal_connect(FWindow, "realize", G_CALLBACK(OnRealize), this);
}

TFrameTrace::~TFrameTrace() {
  if (!FEnabled) return;
  g_signal_handlers_disconnect_by_data(FWindow, this);
  g_object_unref(FWindow);
  if (FClock) {
    g_signal_handlers_disconnect_by_data(FClock, this);
    g_object_unref(FClock);
  }
}

void TFrameTrace::WorkStarted() {
  if (FEnabled && !FStart) FStart = g_get_monotonic_time();
}

void TFrameTrace::OnRealize(GtkWidget* window, gpointer self) {
  auto* t = static_cast<TFrameTrace*>(self);
  // Only the first realize connects: a later realize keeps the clock already held.
  if (t->FClock) return;
  t->FClock = GDK_FRAME_CLOCK(g_object_ref(gtk_widget_get_frame_clock(window)));
  // A frame runs only the phases asked for: the first of them starts it.
  for (const char* phase : {"flush-events", "before-paint", "update", "layout", "paint"})
    g_signal_connect(t->FClock, phase, G_CALLBACK(OnPhase), self);
  g_signal_connect(t->FClock, "after-paint", G_CALLBACK(OnAfterPaint), self);
}

void TFrameTrace::OnPhase(GdkFrameClock*, gpointer self) { static_cast<TFrameTrace*>(self)->WorkStarted(); }

void TFrameTrace::OnAfterPaint(GdkFrameClock*, gpointer self) {
  auto* t = static_cast<TFrameTrace*>(self);
  // A zero FStart means no work was seen for this frame, so nothing is printed. Zero is also the
  // value left after printing.
  if (!t->FStart) return;
  const gint64 now = g_get_monotonic_time();
  std::fprintf(stderr, "veloria-frame %lld %.3f\n", static_cast<long long>(g_get_real_time() / 1000),
               static_cast<double>(now - t->FStart) / 1000.0);
  t->FStart = 0;
}

}  // namespace linux_gtk
