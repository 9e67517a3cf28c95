#include "backends/headless/headless_window.h"

#include <cmath>

#include "backends/headless/headless_platform.h"
#include "fmx/dirty_region.h"
#include "rtl/exception.h"

namespace headless {

namespace {
int DeviceLength(float logical, float scale) {
  const float v = std::ceil(logical * scale - 1e-3f);
  return std::isfinite(v) && v > 0 ? static_cast<int>(std::min(v, 16384.0f)) : 0;
}
}  // namespace

THeadlessWindow::THeadlessWindow(THeadlessPlatform& platform, fmx::IWindowHost& host, fmx::TWindowKind kind,
                                 fmx::IPlatformWindow* owner)
    : FPlatform(platform), FHost(host), FKind(kind), FOwner(owner), FStore(std::make_unique<fmx::TBitmapData>(0, 0)) {}

THeadlessWindow::~THeadlessWindow() { FPlatform.Forget(this); }

void THeadlessWindow::SetCaption(const std::string& caption) { FCaption = caption; }

void THeadlessWindow::SetClientSize(float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  width = std::max(width, 0.0f);
  height = std::max(height, 0.0f);
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  FSizeReported = false;
  if (FVisible) ReportSize();
}

void THeadlessWindow::Show() {
  if (FVisible) return;
  FVisible = true;
  if (!FSizeReported) ReportSize();
  Invalidate(fmx::TRectF::FromSize(0, 0, FWidth, FHeight));
}

void THeadlessWindow::Hide() { FVisible = false; }

void THeadlessWindow::ReportSize() {
  FSizeReported = true;
  FStore = std::make_unique<fmx::TBitmapData>(DeviceLength(FWidth, FScale), DeviceLength(FHeight, FScale));
  FDirty.assign(1, fmx::SnapToPixels(fmx::TRectF::FromSize(0, 0, FWidth, FHeight), FScale));
  rtl::RunGuarded([&] { FHost.ClientResized(FWidth, FHeight, FScale); });
}

void THeadlessWindow::Resize(float width, float height, float scale) {
  if (std::isfinite(scale) && scale > 0) FScale = scale;
  if (std::isfinite(width) && std::isfinite(height)) {
    FWidth = std::max(width, 0.0f);
    FHeight = std::max(height, 0.0f);
  }
  ReportSize();
}

void THeadlessWindow::Invalidate(const fmx::TRectF& rect) {
  fmx::TRectF clipped = rect.Intersect(fmx::TRectF::FromSize(0, 0, FWidth, FHeight));
  if (clipped.IsEmpty()) return;
  fmx::TDirtyRegion region;
  for (const auto& r : FDirty) region.Add(r);
  region.Add(fmx::SnapToPixels(clipped, FScale));
  FDirty = region.Take();
}

fmx::TRectF THeadlessWindow::PendingArea() const {
  fmx::TRectF area;
  for (const auto& r : FDirty) area = area.Union(r);
  return area;
}

fmx::TRectF THeadlessWindow::LastPaintedArea() const {
  fmx::TRectF area;
  for (const auto& r : FLastPainted) area = area.Union(r);
  return area;
}

const fmx::TBitmapData& THeadlessWindow::Render() {
  FLastPainted.clear();
  PaintDirty();
  // Work a paint queued for when the loop is idle (a large image decoded
  // after the first frame) shows in the same render, as it would on screen
  // a moment later.
  for (int pass = 0; pass < 4; ++pass) {
    FPlatform.Loop().RunQueued();
    if (FDirty.empty()) break;
    PaintDirty();
  }
  return *FStore;
}

void THeadlessWindow::PaintDirty() {
  if (FDirty.empty() || FStore->Width() == 0 || FStore->Height() == 0) {
    FDirty.clear();
    return;
  }
  // What a paint itself invalidates is dropped, as it is already painted.
  const std::vector<fmx::TRectF> dirty = FDirty;
  FPlatform.Raster().Paint(*FStore, FScale, dirty, FPlatform.DefaultFontFamily(),
                           [&](fmx::TCanvas& canvas, const fmx::TRectF& rect) {
                             rtl::RunGuarded([&] { FHost.PaintWindow(canvas, rect); });
                             FLastPainted.push_back(rect);
                           });
  FDirty.clear();
}

fmx::TAlphaColor THeadlessWindow::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= FStore->Width() || y >= FStore->Height()) return fmx::TAlphaColors::Null;
  const std::uint32_t p = FStore->Pixel(x, y);
  const std::uint32_t a = p >> 24;
  if (a == 0) return fmx::TAlphaColors::Null;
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
