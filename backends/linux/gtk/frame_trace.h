#pragma once
// With VELORIA_TRACE_FRAMES=1, prints "veloria-frame <end, ms since the
// epoch> <duration, ms>" for each frame of a window, for the benchmark that
// times a frame at several window sizes. A frame lasts from the first work
// done for it (our own paint between frames, or the frame clock's first
// phase) to the end of GTK's painting.

#include <gtk/gtk.h>

namespace linux_gtk {

class TFrameTrace {
public:
  explicit TFrameTrace(GtkWidget* window);
  ~TFrameTrace();
  TFrameTrace(const TFrameTrace&) = delete;
  TFrameTrace& operator=(const TFrameTrace&) = delete;

  // Work for the next frame starts now, unless it started already.
  void WorkStarted();

private:
  static void OnRealize(GtkWidget* window, gpointer self);
  static void OnPhase(GdkFrameClock*, gpointer self);
  static void OnAfterPaint(GdkFrameClock*, gpointer self);

  GtkWidget* FWindow;
  GdkFrameClock* FClock = nullptr;
  bool FEnabled;
  gint64 FStart = 0;
};

}  // namespace linux_gtk
