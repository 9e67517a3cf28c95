/*
 * Gives tests an in-memory window. Sizes asked for before Show reach the host when the window is
 * shown, and ReportSize resizes the backing store and reallocates FStore in device pixels. Render
 * repaints the dirty regions through TDevice, which draws with the platform's raster device and
 * records each painted rect. The input helpers build pointer and key events and hand them to the
 * host under rtl::RunGuarded. PixelAt reads FStore's premultiplied pixels back as straight colour.
 */
#include "backends/headless/headless_window.h"

#include <cmath>

#include "backends/headless/headless_platform.h"
#include "rtl/exception.h"

namespace headless {

// Paints with the raster device of the build's drawing backend; the screen
// is the test's, which reads the pixels after Render.
class THeadlessWindow::TDevice : public fmx::IBackingStoreDevice {
public:
  explicit TDevice(THeadlessWindow& window) : FWindow(window) {}
  void PaintRects(const std::vector<fmx::TRectF>& rects, float scale,
                  const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint) override {
    THeadlessPlatform& platform = FWindow.FPlatform;
    platform.Raster().Paint(*FWindow.FStore, scale, rects, platform.DefaultFontFamily(),
                            [&](fmx::TCanvas& canvas, const fmx::TRectF& rect) {
                              paint(canvas, rect);
                              // Recorded after each rect is painted, so LastPaintedArea covers
                              // exactly the rects of the latest Render.
                              FWindow.FLastPainted.push_back(rect);
                            });
  }
  // Nothing to present: the test reads FStore directly.
  void Flush(const std::vector<fmx::TRectF>&) override {}

private:
  THeadlessWindow& FWindow;
};

THeadlessWindow::THeadlessWindow(THeadlessPlatform& platform, fmx::IWindowHost& host, fmx::TWindowKind kind,
                                 fmx::IPlatformWindow* owner)
    : FPlatform(platform),
      FHost(host),
      FKind(kind),
      FOwner(owner),
      FBackingStore(host),
      FStore(std::make_unique<fmx::TBitmapData>(0, 0)) {}

// Unlisting here keeps the platform's Windows() from holding a destroyed window.
THeadlessWindow::~THeadlessWindow() { FPlatform.Forget(this); }

void THeadlessWindow::SetCaption(const std::string& caption) { FCaption = caption; }

void THeadlessWindow::SetClientSize(float width, float height) {
  // Non-finite sizes are ignored, negative ones are clamped to 0, and an unchanged size does
  // nothing.
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  width = std::max(width, 0.0f);
  height = std::max(height, 0.0f);
  if (width == FAskedWidth && height == FAskedHeight) return;
  FAskedWidth = width;
  FAskedHeight = height;
  // A hidden window defers the report until Show.
  FSizeReported = false;
  if (FVisible) ReportSize(FAskedWidth, FAskedHeight, FBackingStore.Scale());
}

void THeadlessWindow::Show() {
  if (FVisible) return;
  FVisible = true;
  if (!FSizeReported) ReportSize(FAskedWidth, FAskedHeight, FBackingStore.Scale());
  // Show marks the whole window dirty, so the next Render paints every pixel.
  FBackingStore.InvalidateAll();
}

void THeadlessWindow::Hide() { FVisible = false; }

void THeadlessWindow::ReportSize(float width, float height, float scale) {
  FSizeReported = true;
  FBackingStore.Resize(width, height, scale);
  const float w = FBackingStore.Width(), h = FBackingStore.Height(), s = FBackingStore.Scale();
  // FStore takes its size from the backing store's own values after Resize. DeviceLength turns a
  // length and a scale into a pixel count.
  FStore = std::make_unique<fmx::TBitmapData>(fmx::DeviceLength(w, s), fmx::DeviceLength(h, s));
  rtl::RunGuarded([&] { FHost.ClientResized(w, h, s); });
}

// Resize reports even an unchanged size, as a new scale needs. Non-finite sizes keep the last ones
// asked.
void THeadlessWindow::Resize(float width, float height, float scale) {
  if (std::isfinite(width) && std::isfinite(height)) {
    FAskedWidth = std::max(width, 0.0f);
    FAskedHeight = std::max(height, 0.0f);
  }
  ReportSize(FAskedWidth, FAskedHeight, scale);
}

void THeadlessWindow::Invalidate(const fmx::TRectF& rect) { FBackingStore.Invalidate(rect); }

fmx::TRectF THeadlessWindow::PendingArea() const { return FBackingStore.DirtyArea(); }

fmx::TRectF THeadlessWindow::LastPaintedArea() const {
  fmx::TRectF area;
  for (const auto& r : FLastPainted) area = area.Union(r);
  return area;
}

const fmx::TBitmapData& THeadlessWindow::Render() {
  // Cleared so LastPaintedArea describes this render only.
  FLastPainted.clear();
  PaintDirty();
  // Work a paint queued for when the loop is idle (a large image decoded
  // after the first frame) shows in the same render, as it would on screen
  // a moment later.
  for (int pass = 0; pass < 4; ++pass) {
    FPlatform.Loop().RunQueued();
    if (!FBackingStore.HasDirty()) break;
    PaintDirty();
  }
  return *FStore;
}

void THeadlessWindow::PaintDirty() {
  TDevice device(*this);
  FBackingStore.Paint(device);
}

fmx::TAlphaColor THeadlessWindow::PixelAt(int x, int y) const {
  // Coordinates outside the store read as Null.
  if (x < 0 || y < 0 || x >= FStore->Width() || y >= FStore->Height()) return fmx::TAlphaColors::Null;
  const std::uint32_t p = FStore->Pixel(x, y);
  const std::uint32_t a = p >> 24;
  if (a == 0) return fmx::TAlphaColors::Null;
  // Undoes premultiplication with rounding and caps at 255: with a = 128 and c = 64, (16320 + 64)
  // / 128 gives 128.
  auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

void THeadlessWindow::SavePng(const std::string& path) const {
  if (FStore->Width() == 0 || FStore->Height() == 0) throw rtl::EInvalidOperation("la fenêtre n'a aucun pixel");
  FPlatform.Raster().SavePng(*FStore, path);
}

void THeadlessWindow::Pointer(fmx::TPointerEvent::TKind kind, float x, float y, fmx::TMouseButton button,
                              float wheel) {
  fmx::TPointerEvent event;
  event.Kind = kind;
  event.Position = {x, y};
  event.Button = button;
  event.WheelDelta = wheel;
  rtl::RunGuarded([&] { FHost.PointerEvent(event); });
}

void THeadlessWindow::Click(float x, float y) {
  MouseDown(x, y);
  MouseUp(x, y);
}

void THeadlessWindow::MouseDown(float x, float y, fmx::TMouseButton button) {
  Pointer(fmx::TPointerEvent::TKind::Down, x, y, button, 0);
}

void THeadlessWindow::MouseMove(float x, float y) {
  Pointer(fmx::TPointerEvent::TKind::Move, x, y, fmx::TMouseButton::Left, 0);
}

void THeadlessWindow::MouseUp(float x, float y, fmx::TMouseButton button) {
  Pointer(fmx::TPointerEvent::TKind::Up, x, y, button, 0);
}

void THeadlessWindow::Wheel(float x, float y, float delta) {
  Pointer(fmx::TPointerEvent::TKind::Wheel, x, y, fmx::TMouseButton::Left, delta);
}

// Leave carries a position of (-1, -1), outside any client area.
void THeadlessWindow::Leave() { Pointer(fmx::TPointerEvent::TKind::Leave, -1, -1, fmx::TMouseButton::Left, 0); }

void THeadlessWindow::Key(fmx::TKey key, bool shift) {
  fmx::TKeyEvent event;
  event.Key = key;
  event.Shift = shift;
  rtl::RunGuarded([&] { FHost.KeyDown(event); });
}

void THeadlessWindow::RequestClose() {
  rtl::RunGuarded([&] { FHost.CloseRequested(); });
}

}  // namespace headless
