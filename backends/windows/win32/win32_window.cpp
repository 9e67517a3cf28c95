#include "backends/windows/win32/win32_window.h"

#include <dwmapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "backends/windows/direct2d/d2d_factories.h"
#include "backends/windows/uia/uia_bridge.h"
#include "rtl/exception.h"

namespace win32 {

namespace {

const wchar_t* const WindowClass = FormWindowClass;
// One wheel notch moves the content three lines of 16 logical units.
constexpr float WheelNotch = 48;
// The immersive dark-mode attribute: 20 since Windows 10 20H1, 19 before.
constexpr DWORD DarkModeAttribute = 20;
constexpr DWORD DarkModeAttributeBefore20H1 = 19;

// Functions of Windows 10 (1607 and later), looked up so that the program
// still starts where they are missing.
template <typename F>
F User32(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT WindowDpi(HWND hwnd) {
  static auto getDpiForWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  if (getDpiForWindow) {
    const UINT dpi = getDpiForWindow(hwnd);
    if (dpi > 0) return dpi;
  }
  HDC dc = GetDC(hwnd);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(hwnd, dc);
  return dpi > 0 ? UINT(dpi) : 96;
}

RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
  RECT r{0, 0, width, height};
  static auto adjustForDpi = User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, dpi)) AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return r;
}

bool EnvFlag(const char* name) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, "1") == 0;
}

long long UnixMilliseconds() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const unsigned long long t = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<long long>((t - 116444736000000000ull) / 10000);
}

}  // namespace

void InitWindowing() {
  static auto setAwareness = User32<BOOL(WINAPI*)(HANDLE)>("SetProcessDpiAwarenessContext");
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2; fails harmlessly when the
  // manifest has set it already.
  if (setAwareness) setAwareness(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = TWin32Window::WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
  wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = WindowClass;
  RegisterClassExW(&wc);
}

TWin32Window::TWin32Window(fmx::IWindowHost& host, fmx::TWindowKind kind, TWin32Window* owner, std::string fontFamily)
    : FHost(host),
      FKind(kind),
      FOwner(owner),
      FFontFamily(std::move(fontFamily)),
      FTraceStartup(EnvFlag("VELORIA_TRACE_STARTUP")),
      FTraceRepaint(EnvFlag("VELORIA_TRACE_REPAINT")),
      FBackingStore(host) {
  const bool dialog = kind == fmx::TWindowKind::Dialog;
  const DWORD style = dialog ? WS_POPUP | WS_CAPTION | WS_SYSMENU : WS_OVERLAPPEDWINDOW;
  FWindow = CreateWindowExW(dialog ? WS_EX_DLGMODALFRAME : 0, WindowClass, L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, owner ? owner->Handle() : nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!FWindow) throw rtl::Exception("impossible de créer une fenêtre");
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // A dark frame, so that the title bar does not dazzle at night.
  const BOOL dark = TRUE;
  if (FAILED(DwmSetWindowAttribute(FWindow, DarkModeAttribute, &dark, sizeof dark)))
    DwmSetWindowAttribute(FWindow, DarkModeAttributeBefore20H1, &dark, sizeof dark);
  FScale = WindowDpi(FWindow) / 96.0f;
}

TWin32Window::~TWin32Window() {
  if (FOwner && FKind == fmx::TWindowKind::Dialog) EnableWindow(FOwner->Handle(), TRUE);
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
  FAccessibility.reset();
  uia::ReleaseWindowProviders(FWindow);
  DestroyWindow(FWindow);
}

void TWin32Window::SetCaption(const std::string& caption) {
  SetWindowTextW(FWindow, win_d2d::Widen(caption).c_str());
}

void TWin32Window::SetClientSize(float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  const UINT dpi = WindowDpi(FWindow);
  FScale = dpi / 96.0f;
  const RECT r = WindowRectForClient(std::max(1, fmx::DeviceLength(width, FScale)), std::max(1, fmx::DeviceLength(height, FScale)),
                                     DWORD(GetWindowLongPtrW(FWindow, GWL_STYLE)),
                                     DWORD(GetWindowLongPtrW(FWindow, GWL_EXSTYLE)), dpi);
  SetWindowPos(FWindow, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Window::Show() {
  if (FKind == fmx::TWindowKind::Dialog && FOwner) {
    // Centred over its owner, which takes no input while the dialog shows.
    RECT o, d;
    GetWindowRect(FOwner->Handle(), &o);
    GetWindowRect(FWindow, &d);
    const int w = d.right - d.left, h = d.bottom - d.top;
    SetWindowPos(FWindow, nullptr, o.left + (o.right - o.left - w) / 2, o.top + (o.bottom - o.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EnableWindow(FOwner->Handle(), FALSE);
  }
  if (FKind == fmx::TWindowKind::Dialog && !FAccessibility)
    FAccessibility = uia::NewBridge(FHost.AccessibleRoot(), FWindow, [this] { return FScale; }, true);
  ShowWindow(FWindow, SW_SHOW);
  Reallocate();
  UpdateWindow(FWindow);
  SetFocus(FWindow);
}

void TWin32Window::Hide() {
  // The owner first, or Windows activates another program's window.
  if (FOwner && FKind == fmx::TWindowKind::Dialog) EnableWindow(FOwner->Handle(), TRUE);
  ShowWindow(FWindow, SW_HIDE);
}

void TWin32Window::Invalidate(const fmx::TRectF& rect) {
  if (!FSurface) return;
  const fmx::TRectF snapped = FBackingStore.Invalidate(rect);
  if (snapped.IsEmpty()) return;
  RECT r{LONG(std::lround(snapped.Left * FScale)), LONG(std::lround(snapped.Top * FScale)),
         LONG(std::lround(snapped.Right * FScale)), LONG(std::lround(snapped.Bottom * FScale))};
  InvalidateRect(FWindow, &r, FALSE);
}

void TWin32Window::Reallocate() {
  RECT client;
  GetClientRect(FWindow, &client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;  // minimised: keep the picture
  FScale = WindowDpi(FWindow) / 96.0f;
  if (FSurface && FSurface->Width() == w && FSurface->Height() == h && FBackingStore.Width() == w / FScale &&
      FBackingStore.Height() == h / FScale && FBackingStore.Scale() == FScale)
    return;
  FSurface = std::make_unique<win_d2d::TD2DSurface>(w, h);
  FBackingStore.Resize(w / FScale, h / FScale, FScale);
  rtl::RunGuarded([&] { FHost.ClientResized(FBackingStore.Width(), FBackingStore.Height(), FScale); });
  FBackingStore.InvalidateAll();
  InvalidateRect(FWindow, nullptr, FALSE);
}

// Paints into the Direct2D surface and copies to the device context of the
// WM_PAINT under way.
class TWin32Window::TDevice : public fmx::IBackingStoreDevice {
public:
  TDevice(TWin32Window& window, HDC dc) : FWindow(window), FDc(dc) {}
  void PaintRects(const std::vector<fmx::TRectF>& rects, float scale,
                  const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint) override {
    if (!FWindow.FSurface->Paint(rects, scale, FWindow.FFontFamily, paint)) Lost = true;
  }
  void Flush(const std::vector<fmx::TRectF>& rects) override {
    if (Lost) return;
    FWindow.CopyToScreen(FDc, rects);
    Flushed = true;
  }
  bool Flushed = false;
  // The device was lost: nothing painted is on the new target.
  bool Lost = false;

private:
  TWin32Window& FWindow;
  HDC FDc;
};

void TWin32Window::Paint() {
  // Ended before any error is shown: a dialog's modal loop inside an open
  // paint would only bring this WM_PAINT back.
  std::exception_ptr failure;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FWindow, &ps);
  try {
    if (FSurface) PaintSurface(dc);
  } catch (...) {
    failure = std::current_exception();
  }
  EndPaint(FWindow, &ps);
  if (failure) rtl::RunGuarded([&] { std::rethrow_exception(failure); });
  // The tests read the traces while the program runs.
  if (FTraceRepaint || FTraceStartup) std::fflush(stderr);
}

void TWin32Window::PaintSurface(HDC dc) {
  TDevice device(*this, dc);
  FBackingStore.Paint(device);
  if (device.Lost) {
    // The new target starts from nothing.
    FBackingStore.InvalidateAll();
    InvalidateRect(FWindow, nullptr, FALSE);
    return;
  }
  // Uncovered by another window: the picture as it is.
  if (!device.Flushed) CopyToScreen(dc);
  const fmx::TFrameMarks marks = FBackingStore.FrameShown();
  if (FTraceStartup && marks.First) std::fprintf(stderr, "veloria-first-frame %lld\n", UnixMilliseconds());
  if (FTraceStartup && marks.FirstComplete)
    std::fprintf(stderr, "veloria-first-complete-frame %lld\n", UnixMilliseconds());
}

// A top-down DIB numbers its rows from the top.
void TWin32Window::CopyToScreen(HDC dc) {
  CopyToScreen(dc, {fmx::TRectF{0, 0, FSurface->Width() / FScale, FSurface->Height() / FScale}});
}

// Only the rectangles go to the screen: a small change costs the same in a
// maximised window.
void TWin32Window::CopyToScreen(HDC dc, const std::vector<fmx::TRectF>& rects) {
  FSurface->WithPixels([&](const unsigned char* pixels, unsigned stride) {
    for (const fmx::TRectF& r : rects) {
      const int left = std::clamp(int(std::floor(r.Left * FScale)), 0, FSurface->Width());
      const int top = std::clamp(int(std::floor(r.Top * FScale)), 0, FSurface->Height());
      const int right = std::clamp(int(std::ceil(r.Right * FScale)), 0, FSurface->Width());
      const int bottom = std::clamp(int(std::ceil(r.Bottom * FScale)), 0, FSurface->Height());
      if (right <= left || bottom <= top) continue;
      // The rectangle as a picture of its own, from its first pixel with the
      // surface's rows: copied whole, so no rule of which row comes first in
      // a source rectangle applies.
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = LONG(stride / 4);
      info.bmiHeader.biHeight = -LONG(bottom - top);
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      StretchDIBits(dc, left, top, right - left, bottom - top, 0, 0, right - left, bottom - top,
                    pixels + std::size_t(top) * stride + std::size_t(left) * 4, &info, DIB_RGB_COLORS, SRCCOPY);
    }
  });
}

fmx::TPointF TWin32Window::ToLogical(int x, int y) const { return {x / FScale, y / FScale}; }

void TWin32Window::Pointer(fmx::TPointerEvent::TKind kind, LPARAM position, fmx::TMouseButton button, float wheel) {
  fmx::TPointerEvent e;
  e.Kind = kind;
  e.Position = ToLogical(GET_X_LPARAM(position), GET_Y_LPARAM(position));
  e.Button = button;
  e.WheelDelta = wheel;
  rtl::RunGuarded([&] { FHost.PointerEvent(e); });
}

bool TWin32Window::Key(WPARAM virtualKey) {
  fmx::TKeyEvent e;
  e.Shift = GetKeyState(VK_SHIFT) < 0;
  switch (virtualKey) {
    case VK_TAB: e.Key = fmx::TKey::Tab; break;
    case VK_SPACE: e.Key = fmx::TKey::Space; break;
    case VK_RETURN: e.Key = fmx::TKey::Return; break;
    case VK_ESCAPE: e.Key = fmx::TKey::Escape; break;
    case VK_UP: e.Key = fmx::TKey::Up; break;
    case VK_DOWN: e.Key = fmx::TKey::Down; break;
    case VK_PRIOR: e.Key = fmx::TKey::PageUp; break;
    case VK_NEXT: e.Key = fmx::TKey::PageDown; break;
    case VK_HOME: e.Key = fmx::TKey::Home; break;
    case VK_END: e.Key = fmx::TKey::End; break;
    default: return false;
  }
  rtl::RunGuarded([&] { FHost.KeyDown(e); });
  return true;
}

LRESULT TWin32Window::AnswerGetObject(WPARAM wParam, LPARAM lParam) {
  if (static_cast<LONG>(lParam) != uia::RootObjectId) return 0;
  if (!FAccessibility) FAccessibility = uia::NewBridge(FHost.AccessibleRoot(), FWindow, [this] { return FScale; });
  return FAccessibility ? FAccessibility->AnswerGetObject(wParam, lParam) : 0;
}

LRESULT CALLBACK TWin32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* w = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!w) return DefWindowProcW(hwnd, message, wParam, lParam);
  // An exception must not cross the system's frames back to DispatchMessage:
  // it ends in the error dialog, as an error in a handler does.
  LRESULT result = 0;
  rtl::RunGuarded([&] { result = w->HandleMessage(message, wParam, lParam); });
  return result;
}

LRESULT TWin32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  using K = fmx::TPointerEvent::TKind;
  switch (message) {
    case WM_ERASEBKGND: return 1;  // every pixel is painted
    case WM_PAINT: Paint(); return 0;
    case WM_SIZE: Reallocate(); return 0;
    case WM_DPICHANGED: {
      // The system's suggested rectangle keeps the window's logical size on
      // the new monitor; the resize that follows lays it out again.
      const RECT* r = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(FWindow, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FSurface.reset();
      Reallocate();
      return 0;
    }
    case WM_CLOSE: rtl::RunGuarded([&] { FHost.CloseRequested(); }); return 0;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
      SetFocus(FWindow);
      FPressing = true;
      SetCapture(FWindow);
      Pointer(K::Down, lParam, fmx::TMouseButton::Left);
      return 0;
    case WM_CAPTURECHANGED:
      // Taken away mid-press (Alt+Tab, another program's window): the press
      // ends outside every control, so nothing is clicked or left pressed.
      if (FPressing && reinterpret_cast<HWND>(lParam) != FWindow) {
        FPressing = false;
        Pointer(K::Up, MAKELPARAM(-1, -1), fmx::TMouseButton::Left);
      }
      return 0;
    case WM_RBUTTONDOWN: Pointer(K::Down, lParam, fmx::TMouseButton::Right); return 0;
    case WM_MBUTTONDOWN: Pointer(K::Down, lParam, fmx::TMouseButton::Middle); return 0;
    case WM_LBUTTONUP:
      FPressing = false;
      if (GetCapture() == FWindow) ReleaseCapture();
      Pointer(K::Up, lParam, fmx::TMouseButton::Left);
      return 0;
    case WM_RBUTTONUP: Pointer(K::Up, lParam, fmx::TMouseButton::Right); return 0;
    case WM_MBUTTONUP: Pointer(K::Up, lParam, fmx::TMouseButton::Middle); return 0;
    case WM_MOUSEMOVE:
      if (!FTrackingLeave) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, FWindow, 0};
        FTrackingLeave = TrackMouseEvent(&track) != 0;
      }
      Pointer(K::Move, lParam, fmx::TMouseButton::Left);
      return 0;
    case WM_MOUSELEAVE: {
      FTrackingLeave = false;
      fmx::TPointerEvent e;
      e.Kind = K::Leave;
      e.Position = {-1, -1};
      rtl::RunGuarded([&] { FHost.PointerEvent(e); });
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // The wheel's position comes in screen coordinates; a positive delta
      // is a turn away from the user, which scrolls towards the start.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(FWindow, &p);
      const float notches = GET_WHEEL_DELTA_WPARAM(wParam) / float(WHEEL_DELTA);
      if (notches != 0) Pointer(K::Wheel, MAKELPARAM(p.x, p.y), fmx::TMouseButton::Left, -notches * WheelNotch);
      return 0;
    }
    case WM_KEYDOWN:
      if (Key(wParam)) return 0;
      break;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_SETTINGCHANGE: case WM_SYSCOLORCHANGE:
      // High contrast turned on or off, or its colours changed: the focus
      // mark and a dialog take them at the next paint.
      FBackingStore.InvalidateAll();
      InvalidateRect(FWindow, nullptr, FALSE);
      break;
    case WM_GETOBJECT:
      if (LRESULT answer = AnswerGetObject(wParam, lParam)) return answer;
      break;
    default: break;
  }
  return DefWindowProcW(FWindow, message, wParam, lParam);
}

}  // namespace win32
