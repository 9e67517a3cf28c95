#pragma once
// A top-level GTK window with one drawing area. The framework paints into a
// backing store at the device's resolution, only where it was invalidated;
// GTK's draw only copies the store to the screen.

#include <cairo.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "backends/cairo/drawing_cache.h"
#include "backends/linux/gtk/frame_trace.h"
#include "backends/linux/gtk/screen_tiles.h"
#include "fmx/backing_store.h"
#include "fmx/platform.h"
#include "rtl/main_thread.h"

namespace linux_gtk {

class TAccessibilityBridge;

class TGtkWindow : public fmx::IPlatformWindow {
public:
  // drawingCache: the platform's, which outlives its windows.
  TGtkWindow(fmx::IWindowHost& host, fmx::TWindowKind kind, TGtkWindow* owner, std::string fontFamily,
             cairo_backend::TDrawingCache& drawingCache);
  ~TGtkWindow() override;
  TGtkWindow(const TGtkWindow&) = delete;
  TGtkWindow& operator=(const TGtkWindow&) = delete;

  void SetCaption(const std::string& caption) override;
  void SetClientSize(float width, float height) override;
  void Show() override;
  void Hide() override;
  void Invalidate(const fmx::TRectF& rect) override;
  float Scale() const override { return static_cast<float>(FWindowScale) * FTextScale; }

  GtkWindow* Native() const { return GTK_WINDOW(FWindow); }
  // Logical area repainted so far (sum of the painted rectangles).
  double RepaintedArea() const { return FBackingStore.RepaintedArea(); }
  // The bridge to assistive technology; nullptr when the host offers no
  // accessible tree or the user turned GTK's accessibility off.
  TAccessibilityBridge* Accessibility() const { return FAccessibility.get(); }

private:
  static void OnResize(GtkDrawingArea* area, int width, int height, gpointer self);
  static void OnScaleNotify(GObject* object, GParamSpec* spec, gpointer self);
  static gboolean OnCloseRequest(GtkWindow* window, gpointer self);
  static gboolean OnEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
  static void OnLeave(GtkEventControllerMotion* controller, gpointer self);
  static gboolean OnKeyPressed(GtkEventControllerKey* controller, guint keyval, guint keycode, GdkModifierType state,
                               gpointer self);
  static void OnSnapshot(GtkSnapshot* snapshot, gpointer self);
  // A store of w × h device pixels, reusing the memory of the last one when
  // it fits and is not far too large.
  cairo_surface_t* NewStore(int w, int h);

  class TDevice;
  void UpdateScale();
  // Recreates the backing store for the area's size (GTK units) and scale,
  // tells the host, and repaints it whole; nothing when neither changed.
  void Reallocate();
  void Reallocate(int width, int height);
  void ReturnFreedMemorySoon();
  void Flush();
  void SchedulePaint();
  fmx::TPointF ToLogical(double x, double y) const;
  void PointerEvent(GdkEvent* event);

  fmx::IWindowHost& FHost;
  fmx::TWindowKind FKind;
  std::string FFontFamily;
  cairo_backend::TDrawingCache& FDrawingCache;
  // Traces for the end-to-end tests and benchmarks, read from the
  // environment (VELORIA_TRACE_REPAINT, VELORIA_TRACE_STARTUP set to 1).
  const bool FTraceStartup;
  GtkWidget* FWindow;
  GtkWidget* FArea;
  GtkSettings* FSettings;
  std::unique_ptr<TAccessibilityBridge> FAccessibility;
  cairo_surface_t* FStore = nullptr;
  // FStore's pixels, kept across resizes while the size stays near: a
  // resize by dragging allocates nothing.
  std::unique_ptr<unsigned char[]> FStoreMemory;
  std::size_t FStoreCapacity = 0;
  TScreenTiles FTiles;
  fmx::TBackingStore FBackingStore;
  rtl::TLoopSource FPaintCall = 0;
  rtl::TLoopSource FReleaseCall = 0;
  rtl::TLoopSource FTrimCall = 0;
  int FWindowScale = 1;
  float FTextScale = 1;
  bool FReleaseSize = false;
  TFrameTrace FFrameTrace{FWindow};
};

}  // namespace linux_gtk
