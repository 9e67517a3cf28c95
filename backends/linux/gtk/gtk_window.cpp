#include "backends/linux/gtk/gtk_window.h"

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backends/cairo/cairo_canvas.h"
#include "backends/linux/gtk/accessibility_bridge.h"
#include "backends/linux/gtk/gtk_platform.h"
#include "backends/linux/gtk/snapshot_area.h"

namespace linux_gtk {

namespace {

// One wheel notch moves the content three lines of 16 logical units.
constexpr float WheelNotch = 48;

bool EnvFlag(const char* name) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, "1") == 0;
}

bool MapKey(guint keyval, GdkModifierType state, fmx::TKeyEvent& event) {
  event.Shift = (state & GDK_SHIFT_MASK) != 0;
  switch (keyval) {
    case GDK_KEY_Tab: case GDK_KEY_KP_Tab: event.Key = fmx::TKey::Tab; return true;
    case GDK_KEY_ISO_Left_Tab: event.Key = fmx::TKey::Tab; event.Shift = true; return true;
    case GDK_KEY_space: case GDK_KEY_KP_Space: event.Key = fmx::TKey::Space; return true;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: event.Key = fmx::TKey::Return; return true;
    case GDK_KEY_Escape: event.Key = fmx::TKey::Escape; return true;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: event.Key = fmx::TKey::Up; return true;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: event.Key = fmx::TKey::Down; return true;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: event.Key = fmx::TKey::PageUp; return true;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: event.Key = fmx::TKey::PageDown; return true;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: event.Key = fmx::TKey::Home; return true;
    case GDK_KEY_End: case GDK_KEY_KP_End: event.Key = fmx::TKey::End; return true;
    default: return false;
  }
}

// A window whose accessible role is its host's: a message box reads as an
// alert dialog.
GtkWidget* NewWindow(fmx::IWindowHost& host) {
  fmx::TAccessible* root = host.AccessibleRoot();
  const GtkAccessibleRole role = root ? GtkRoleOf(root->Role()) : GTK_ACCESSIBLE_ROLE_WINDOW;
  return GTK_WIDGET(g_object_new(GTK_TYPE_WINDOW, "accessible-role", role, nullptr));
}

// GTK_A11Y=none is the user's way to turn GTK's accessibility off;
// VELORIA_ACCESSIBILITY_BRIDGE=0 turns off only ours, for the benchmark
// that weighs it.
bool AccessibilityWanted(fmx::IWindowHost& host) {
  const char* a11y = std::getenv("GTK_A11Y");
  const char* bridge = std::getenv("VELORIA_ACCESSIBILITY_BRIDGE");
  return host.AccessibleRoot() && !(a11y && std::strcmp(a11y, "none") == 0) &&
         !(bridge && std::strcmp(bridge, "0") == 0);
}

void DisconnectControllers(GtkWidget* widget, gpointer data) {
  GListModel* controllers = gtk_widget_observe_controllers(widget);
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    GObject* controller = G_OBJECT(g_list_model_get_item(controllers, i));
    g_signal_handlers_disconnect_by_data(controller, data);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
}

int XftDpi(GtkSettings* settings) {
  int dpi = -1;
  g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
  return dpi;
}

}  // namespace

TGtkWindow::TGtkWindow(fmx::IWindowHost& host, fmx::TWindowKind kind, TGtkWindow* owner, std::string fontFamily,
                       cairo_backend::TDrawingCache& drawingCache)
    : FHost(host),
      FKind(kind),
      FFontFamily(std::move(fontFamily)),
      FDrawingCache(drawingCache),
      FTraceStartup(EnvFlag("VELORIA_TRACE_STARTUP")),
      FWindow(NewWindow(host)),
      FArea(NewSnapshotArea(OnSnapshot, this)),
      FSettings(gtk_settings_get_default()),
      FBackingStore(host) {
  // The window is ours to destroy, not GTK's when it is closed.
  g_object_ref_sink(FWindow);
  if (AccessibilityWanted(host)) {
    // The proxies lie over the drawing area, which takes all the input.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), FArea);
    gtk_window_set_child(GTK_WINDOW(FWindow), overlay);
    FAccessibility = std::make_unique<TAccessibilityBridge>(*host.AccessibleRoot(), GTK_OVERLAY(overlay), FArea);
  } else {
    gtk_window_set_child(GTK_WINDOW(FWindow), FArea);
  }
  // The icon installed with the program under the hicolor theme, named
  // after the program's id like its desktop entry.
  gtk_window_set_icon_name(GTK_WINDOW(FWindow), AppId);
  gtk_widget_set_focusable(FArea, TRUE);
  gtk_widget_set_can_focus(FArea, TRUE);
  if (kind == fmx::TWindowKind::Dialog) {
    if (owner) gtk_window_set_transient_for(GTK_WINDOW(FWindow), owner->Native());
    gtk_window_set_modal(GTK_WINDOW(FWindow), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(FWindow), FALSE);
  }
  g_signal_connect(FArea, "resize", G_CALLBACK(OnResize), this);
  g_signal_connect(FArea, "notify::scale-factor", G_CALLBACK(OnScaleNotify), this);
  g_signal_connect(FSettings, "notify::gtk-xft-dpi", G_CALLBACK(OnScaleNotify), this);
  g_signal_connect(FWindow, "close-request", G_CALLBACK(OnCloseRequest), this);

  GtkEventController* legacy = gtk_event_controller_legacy_new();
  g_signal_connect(legacy, "event", G_CALLBACK(OnEvent), this);
  gtk_widget_add_controller(FArea, legacy);
  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "leave", G_CALLBACK(OnLeave), this);
  gtk_widget_add_controller(FArea, motion);
  // On the window, first: the keys reach us whichever widget has GTK's
  // focus (a proxy follows ours), before GTK's own focus moves.
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(OnKeyPressed), this);
  gtk_widget_add_controller(FWindow, keys);

  UpdateScale();
}

TGtkWindow::~TGtkWindow() {
  FAccessibility.reset();
  if (rtl::HasMainThread()) {
    if (FPaintCall) rtl::MainThread().Remove(FPaintCall);
    if (FReleaseCall) rtl::MainThread().Remove(FReleaseCall);
    if (FTrimCall) rtl::MainThread().Remove(FTrimCall);
  }
  g_signal_handlers_disconnect_by_data(FSettings, this);
  g_signal_handlers_disconnect_by_data(FWindow, this);
  g_signal_handlers_disconnect_by_data(FArea, this);
  DisconnectControllers(FArea, this);
  DisconnectControllers(FWindow, this);
  ClearSnapshotArea(FArea);
  gtk_window_destroy(GTK_WINDOW(FWindow));
  g_object_unref(FWindow);
  if (FStore) cairo_surface_destroy(FStore);
}

void TGtkWindow::SetCaption(const std::string& caption) { gtk_window_set_title(GTK_WINDOW(FWindow), caption.c_str()); }

void TGtkWindow::SetClientSize(float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  UpdateScale();
  const int w = std::max(1, static_cast<int>(std::lround(width * FTextScale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * FTextScale)));
  // The drawing area's size, not the window's: on Wayland the window also
  // holds GTK's own title bar.
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(FArea), w);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(FArea), h);
  // The content size is also the window's minimum: once the window has taken
  // it, it is released so that the user can make the window smaller.
  FReleaseSize = FKind == fmx::TWindowKind::Main;
}

void TGtkWindow::Show() {
  const bool first = !FStore;
  gtk_window_present(GTK_WINDOW(FWindow));
  gtk_widget_grab_focus(FArea);
  // The first frame is painted at the asked size while the window system
  // maps the window, rather than after GTK has allocated it; a different
  // allocation paints again.
  if (first)
    Reallocate(gtk_drawing_area_get_content_width(GTK_DRAWING_AREA(FArea)),
               gtk_drawing_area_get_content_height(GTK_DRAWING_AREA(FArea)));
}

void TGtkWindow::Hide() { gtk_widget_set_visible(FWindow, FALSE); }

void TGtkWindow::Invalidate(const fmx::TRectF& rect) {
  if (!FBackingStore.Invalidate(rect).IsEmpty()) SchedulePaint();
}

void TGtkWindow::SchedulePaint() {
  // Before GTK's own layout and drawing, so the frame shows the new pixels.
  if (FPaintCall) return;
  FPaintCall = rtl::MainThread().QueueCancellable(
      [this] {
        FPaintCall = 0;
        Flush();
      },
      rtl::TQueuePriority::BeforeFrame);
}

void TGtkWindow::UpdateScale() {
  FWindowScale = std::max(1, gtk_widget_get_scale_factor(FArea));
  FTextScale = DesktopScale(FWindowScale, XftDpi(FSettings)) / static_cast<float>(FWindowScale);
  if (FAccessibility) FAccessibility->SetScale(FTextScale);
}

void TGtkWindow::Reallocate() { Reallocate(gtk_widget_get_width(FArea), gtk_widget_get_height(FArea)); }

void TGtkWindow::Reallocate(int w, int h) {
  const float before = Scale();
  UpdateScale();
  if (w <= 0 || h <= 0) return;
  // GTK reports a resize also when only the size request changed.
  if (FStore && Scale() == before && cairo_image_surface_get_width(FStore) == w * FWindowScale &&
      cairo_image_surface_get_height(FStore) == h * FWindowScale)
    return;
  const bool smaller = FStore && double(w) * h * FWindowScale * FWindowScale <
                                     double(cairo_image_surface_get_width(FStore)) * cairo_image_surface_get_height(FStore);
  if (FStore) cairo_surface_destroy(FStore);
  FStore = NewStore(w * FWindowScale, h * FWindowScale);
  if (smaller) ReturnFreedMemorySoon();
  FTiles.Resize(w * FWindowScale, h * FWindowScale);
  FBackingStore.Resize(static_cast<float>(w) / FTextScale, static_cast<float>(h) / FTextScale, Scale());
  rtl::RunGuarded([&] { FHost.ClientResized(FBackingStore.Width(), FBackingStore.Height(), Scale()); });
  // Painted now, inside GTK's layout: this very frame shows the new size.
  FBackingStore.InvalidateAll();
  Flush();
}

// A window made smaller leaves the larger frame's pixels (its tiles, the
// layers) freed in the middle of the heap, where the allocator keeps them:
// once GTK has let go of the last large frame, give those pages back.
void TGtkWindow::ReturnFreedMemorySoon() {
  if (FTrimCall) rtl::MainThread().Remove(FTrimCall);
  FTrimCall = rtl::MainThread().AddOneShot(1000, [this] {
    FTrimCall = 0;
    malloc_trim(0);
  });
}

// Paints into the window's image surface; GTK's next frame shows the tiles
// that the painted rectangles touch, and only those change on screen.
class TGtkWindow::TDevice : public fmx::IBackingStoreDevice {
public:
  explicit TDevice(TGtkWindow& window) : FWindow(window) {}
  void PaintRects(const std::vector<fmx::TRectF>& rects, float scale,
                  const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint) override {
    cairo_backend::PaintClearedRects(FWindow.FStore, scale, rects, FWindow.FFontFamily, FWindow.FDrawingCache, paint);
  }
  void Flush(const std::vector<fmx::TRectF>& rects) override {
    const float scale = FWindow.Scale();
    for (const fmx::TRectF& r : rects)
      FWindow.FTiles.Changed(r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale);
    gtk_widget_queue_draw(FWindow.FArea);
  }

private:
  TGtkWindow& FWindow;
};

void TGtkWindow::Flush() {
  if (!FStore) return;
  if (FBackingStore.HasDirty()) FFrameTrace.WorkStarted();
  TDevice device(*this);
  FBackingStore.Paint(device);
}

cairo_surface_t* TGtkWindow::NewStore(int w, int h) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  const std::size_t needed = std::size_t(stride) * std::size_t(h);
  if (stride <= 0 || h <= 0) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Four times the size needed at most: shrinking a maximised window gives
  // its memory back.
  if (needed > FStoreCapacity || needed < FStoreCapacity / 4) {
    FStoreMemory.reset();
    FStoreMemory.reset(new unsigned char[needed]);
    FStoreCapacity = needed;
  }
  return cairo_image_surface_create_for_data(FStoreMemory.get(), CAIRO_FORMAT_ARGB32, w, h, stride);
}

void TGtkWindow::OnSnapshot(GtkSnapshot* snapshot, gpointer self) {
  auto* w = static_cast<TGtkWindow*>(self);
  if (!w->FStore) return;
  // A paint still waiting (GTK drew first) is done now rather than showing
  // a stale frame.
  w->Flush();
  w->FTiles.Snapshot(snapshot, w->FStore, w->FWindowScale);
  const fmx::TFrameMarks marks = w->FBackingStore.FrameShown();
  const long long now = static_cast<long long>(g_get_real_time() / 1000);
  if (w->FTraceStartup && marks.First) std::fprintf(stderr, "veloria-first-frame %lld\n", now);
  if (w->FTraceStartup && marks.FirstComplete) std::fprintf(stderr, "veloria-first-complete-frame %lld\n", now);
}

void TGtkWindow::OnResize(GtkDrawingArea*, int, int, gpointer self) {
  auto* w = static_cast<TGtkWindow*>(self);
  w->Reallocate();
  if (w->FReleaseSize) {
    w->FReleaseSize = false;
    // Outside the layout pass that reported the size.
    if (!w->FReleaseCall)
      w->FReleaseCall = rtl::MainThread().QueueCancellable([w] {
        w->FReleaseCall = 0;
        gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(w->FArea), 0);
        gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(w->FArea), 0);
      }, rtl::TQueuePriority::Normal);
  }
}

void TGtkWindow::OnScaleNotify(GObject*, GParamSpec*, gpointer self) { static_cast<TGtkWindow*>(self)->Reallocate(); }

gboolean TGtkWindow::OnCloseRequest(GtkWindow*, gpointer self) {
  auto* w = static_cast<TGtkWindow*>(self);
  rtl::RunGuarded([w] { w->FHost.CloseRequested(); });
  return TRUE;
}

fmx::TPointF TGtkWindow::ToLogical(double x, double y) const {
  // Events come in the surface's coordinates, which include the window's
  // decorations and shadow when GTK draws them.
  GtkNative* native = gtk_widget_get_native(FArea);
  double nx = 0, ny = 0;
  if (native) gtk_native_get_surface_transform(native, &nx, &ny);
  double ax = x - nx, ay = y - ny;
  if (native) gtk_widget_translate_coordinates(GTK_WIDGET(native), FArea, x - nx, y - ny, &ax, &ay);
  return {static_cast<float>(ax / FTextScale), static_cast<float>(ay / FTextScale)};
}

void TGtkWindow::PointerEvent(GdkEvent* event) {
  fmx::TPointerEvent e;
  double x = 0, y = 0;
  gdk_event_get_position(event, &x, &y);
  e.Position = ToLogical(x, y);
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE) {
    switch (gdk_button_event_get_button(event)) {
      case GDK_BUTTON_PRIMARY: e.Button = fmx::TMouseButton::Left; break;
      case GDK_BUTTON_MIDDLE: e.Button = fmx::TMouseButton::Middle; break;
      case GDK_BUTTON_SECONDARY: e.Button = fmx::TMouseButton::Right; break;
      default: return;
    }
    e.Kind = type == GDK_BUTTON_PRESS ? fmx::TPointerEvent::TKind::Down : fmx::TPointerEvent::TKind::Up;
    if (type == GDK_BUTTON_PRESS) gtk_widget_grab_focus(FArea);
  } else if (type == GDK_MOTION_NOTIFY) {
    e.Kind = fmx::TPointerEvent::TKind::Move;
  } else {
    double dy = 0;
    switch (gdk_scroll_event_get_direction(event)) {
      case GDK_SCROLL_UP: dy = -1; break;
      case GDK_SCROLL_DOWN: dy = 1; break;
      case GDK_SCROLL_SMOOTH: {
        double dx = 0;
        gdk_scroll_event_get_deltas(event, &dx, &dy);
        break;
      }
      default: return;
    }
    // GTK's dy grows as the wheel turns towards the user, which scrolls
    // towards the end.
    if (!std::isfinite(dy) || dy == 0) return;
    e.Kind = fmx::TPointerEvent::TKind::Wheel;
    e.WheelDelta = static_cast<float>(dy) * WheelNotch;
  }
  rtl::RunGuarded([&] { FHost.PointerEvent(e); });
}

gboolean TGtkWindow::OnEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer self) {
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
      static_cast<TGtkWindow*>(self)->PointerEvent(event);
      return TRUE;
    default:
      return FALSE;
  }
}

void TGtkWindow::OnLeave(GtkEventControllerMotion*, gpointer self) {
  auto* w = static_cast<TGtkWindow*>(self);
  fmx::TPointerEvent e;
  e.Kind = fmx::TPointerEvent::TKind::Leave;
  e.Position = {-1, -1};
  rtl::RunGuarded([&] { w->FHost.PointerEvent(e); });
}

gboolean TGtkWindow::OnKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer self) {
  fmx::TKeyEvent e;
  if (!MapKey(keyval, state, e)) return FALSE;
  auto* w = static_cast<TGtkWindow*>(self);
  rtl::RunGuarded([&] { w->FHost.KeyDown(e); });
  // Taken, so that GTK's own focus moves do not take Tab.
  return TRUE;
}

}  // namespace linux_gtk
