#pragma once
// A window that lives in memory: the framework paints it into a pixel
// buffer, and the test plays the window system (resizing, input, closing).

#include <memory>
#include <string>
#include <vector>

#include "fmx/backing_store.h"
#include "fmx/platform.h"

namespace headless {

class THeadlessPlatform;

class THeadlessWindow : public fmx::IPlatformWindow {
public:
  THeadlessWindow(THeadlessPlatform& platform, fmx::IWindowHost& host, fmx::TWindowKind kind,
                  fmx::IPlatformWindow* owner);
  ~THeadlessWindow() override;
  THeadlessWindow(const THeadlessWindow&) = delete;
  THeadlessWindow& operator=(const THeadlessWindow&) = delete;

  void SetCaption(const std::string& caption) override;
  // Reported to the host through ClientResized once the window is shown,
  // as a window system reports a resize.
  void SetClientSize(float width, float height) override;
  void Show() override;
  void Hide() override;
  void Invalidate(const fmx::TRectF& rect) override;
  float Scale() const override { return FBackingStore.Scale(); }

  const std::string& Caption() const { return FCaption; }
  fmx::TSizeF ClientSize() const { return {FBackingStore.Width(), FBackingStore.Height()}; }
  bool Visible() const { return FVisible; }
  fmx::TWindowKind Kind() const { return FKind; }
  fmx::IPlatformWindow* Owner() const { return FOwner; }
  fmx::IWindowHost& Host() const { return FHost; }

  // The user resizes the window or moves it to a monitor of another scale.
  void Resize(float width, float height, float scale = 1);

  // Paints what was invalidated since the last render (everything after a
  // resize), runs what the loop queued meanwhile and paints again until the
  // window settles, as a real loop would a moment later; returns the
  // window's pixels: premultiplied ARGB, device pixels, ceil(size × scale).
  const fmx::TBitmapData& Render();
  // What the last Render painted, in logical units: each rectangle handed to
  // PaintWindow, and their union; empty when it painted nothing.
  const std::vector<fmx::TRectF>& LastPaintedRects() const { return FLastPainted; }
  fmx::TRectF LastPaintedArea() const;
  // What Render would paint now, in logical units.
  fmx::TRectF PendingArea() const;
  // The colour at a device pixel as 0xAARRGGBB (not premultiplied), as of
  // the last Render; transparent outside the window.
  fmx::TAlphaColor PixelAt(int x, int y) const;
  const fmx::TBitmapData& Pixels() const { return *FStore; }
  // Writes the pixels of the last Render; throws rtl::Exception on failure.
  void SavePng(const std::string& path) const;

  // Input, in logical units; each call reaches the host as the loop would
  // dispatch it, errors going to the loop's exception handler.
  void Click(float x, float y);
  void MouseDown(float x, float y, fmx::TMouseButton button = fmx::TMouseButton::Left);
  void MouseMove(float x, float y);
  void MouseUp(float x, float y, fmx::TMouseButton button = fmx::TMouseButton::Left);
  // delta in logical units, positive towards the end of the content.
  void Wheel(float x, float y, float delta);
  void Leave();
  void Key(fmx::TKey key, bool shift = false);
  // The user clicks the close button.
  void RequestClose();

private:
  class TDevice;
  void ReportSize(float width, float height, float scale);
  void PaintDirty();
  void Pointer(fmx::TPointerEvent::TKind kind, float x, float y, fmx::TMouseButton button, float wheel);

  THeadlessPlatform& FPlatform;
  fmx::IWindowHost& FHost;
  fmx::TWindowKind FKind;
  fmx::IPlatformWindow* FOwner;
  std::string FCaption;
  // The size asked for, reported once shown.
  float FAskedWidth = 0;
  float FAskedHeight = 0;
  bool FVisible = false;
  bool FSizeReported = false;
  fmx::TBackingStore FBackingStore;
  std::unique_ptr<fmx::TBitmapData> FStore;
  std::vector<fmx::TRectF> FLastPainted;
};

}  // namespace headless
