#pragma once
// A top-level Win32 window whose client area the framework paints through
// the Direct2D canvas into memory; the painted part is then copied to the
// screen. Aware of each monitor's DPI (per-monitor v2).

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/windows/direct2d/d2d_surface.h"
#include "fmx/backing_store.h"
#include "fmx/platform.h"

namespace uia {
class TUiaBridge;
}

namespace win32 {

// The window class of every form, the main window and its dialogs alike.
inline constexpr wchar_t FormWindowClass[] = L"VeloriaForm";

class TWin32Window : public fmx::IPlatformWindow {
public:
  // owner: the window a dialog is modal to, or nullptr.
  TWin32Window(fmx::IWindowHost& host, fmx::TWindowKind kind, TWin32Window* owner, std::string fontFamily);
  ~TWin32Window() override;
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  void SetCaption(const std::string& caption) override;
  void SetClientSize(float width, float height) override;
  void Show() override;
  void Hide() override;
  void Invalidate(const fmx::TRectF& rect) override;
  float Scale() const override { return FScale; }

  HWND Handle() const { return FWindow; }
  // The bridge to UI Automation; nullptr until a client has asked.
  uia::TUiaBridge* Accessibility() const { return FAccessibility.get(); }

private:
  friend void InitWindowing();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  class TDevice;
  void Reallocate();
  void Paint();
  // Throws; Paint shows the error once the paint has ended.
  void PaintSurface(HDC dc);
  // Copies the whole picture, BeginPaint's clip keeping the copy to what
  // needs it.
  void CopyToScreen(HDC dc);
  void CopyToScreen(HDC dc, const std::vector<fmx::TRectF>& rects);
  void Pointer(fmx::TPointerEvent::TKind kind, LPARAM position, fmx::TMouseButton button, float wheel = 0);
  bool Key(WPARAM virtualKey);
  fmx::TPointF ToLogical(int x, int y) const;
  LRESULT AnswerGetObject(WPARAM wParam, LPARAM lParam);

  fmx::IWindowHost& FHost;
  fmx::TWindowKind FKind;
  TWin32Window* FOwner;
  std::string FFontFamily;
  // The traces that the tests and benchmarks read from stderr, as on Linux.
  const bool FTraceStartup;
  const bool FTraceRepaint;
  HWND FWindow = nullptr;
  float FScale = 1;
  fmx::TBackingStore FBackingStore;
  std::unique_ptr<win_d2d::TD2DSurface> FSurface;
  bool FTrackingLeave = false;
  // A left press under way, with the mouse captured for it.
  bool FPressing = false;
  // Made for the first UI Automation client that asks.
  std::unique_ptr<uia::TUiaBridge> FAccessibility;
};

// Registers the window class and makes the process aware of each monitor's
// DPI where the manifest has not already; called once by the platform.
void InitWindowing();

}  // namespace win32
