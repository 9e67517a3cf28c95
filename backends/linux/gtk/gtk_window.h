#pragma once
// A top-level GTK window with one drawing area. The framework paints into a
// backing store at the device's resolution, only where it was invalidated;
// GTK's draw only copies the store to the screen.

#include <cairo.h>
#include <gtk/gtk.h>

#include <string>

#include "fmx/dirty_region.h"
#include "fmx/platform.h"

namespace linux_gtk {

class TGtkWindow : public fmx::IPlatformWindow {
public:
  TGtkWindow(fmx::IWindowHost& host, fmx::TWindowKind kind, TGtkWindow* owner, std::string fontFamily);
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
  double RepaintedArea() const { return FRepaintedArea; }

private:
  static void OnResize(GtkDrawingArea* area, int width, int height, gpointer self);
  static void OnScaleNotify(GObject* object, GParamSpec* spec, gpointer self);
  static gboolean OnCloseRequest(GtkWindow* window, gpointer self);
  static gboolean OnEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
  static void OnLeave(GtkEventControllerMotion* controller, gpointer self);
  static gboolean OnKeyPressed(GtkEventControllerKey* controller, guint keyval, guint keycode, GdkModifierType state,
                               gpointer self);
  static void OnDraw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
  static gboolean OnPaintIdle(gpointer self);

  void UpdateScale();
  // Recreates the backing store for the area's size (GTK units) and scale,
  // tells the host, and repaints it whole; nothing when neither changed.
  void Reallocate();
  void Reallocate(int width, int height);
  void Flush();
  void SchedulePaint();
  fmx::TPointF ToLogical(double x, double y) const;
  void PointerEvent(GdkEvent* event);

  fmx::IWindowHost& FHost;
  fmx::TWindowKind FKind;
  std::string FFontFamily;
  GtkWidget* FWindow;
  GtkWidget* FArea;
  GtkSettings* FSettings;
  cairo_surface_t* FStore = nullptr;
  fmx::TDirtyRegion FDirty;
  guint FPaintIdle = 0;
  float FWidth = 0;   // logical units
  float FHeight = 0;
  int FWindowScale = 1;
  float FTextScale = 1;
  bool FPainting = false;
  bool FReleaseSize = false;
  bool FFirstFrame = true;
  double FRepaintedArea = 0;
};

}  // namespace linux_gtk
