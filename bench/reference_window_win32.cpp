// The yardstick of the Windows start-up benchmark: the least a Win32
// program does to show a window of the program's size with one frame drawn
// by Direct2D (the window's gradient), aware of each monitor's DPI like the
// program. With VELORIA_TRACE_STARTUP=1 it prints "veloria-first-frame <ms
// since the epoch>" once the frame is drawn, like the program. It ends when
// its window is closed.
#include <d2d1.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

ID2D1Factory* factory = nullptr;
ID2D1HwndRenderTarget* target = nullptr;
bool firstFrame = true;

long long UnixMilliseconds() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const unsigned long long t = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<long long>((t - 116444736000000000ull) / 10000);
}

void Paint(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (!target)
    factory->CreateHwndRenderTarget(D2D1::RenderTargetProperties(),
                                    D2D1::HwndRenderTargetProperties(hwnd, D2D1::SizeU(rc.right, rc.bottom)), &target);
  const D2D1_GRADIENT_STOP stops[] = {{0, D2D1::ColorF(40 / 255.0f, 47 / 255.0f, 59 / 255.0f)},
                                      {1, D2D1::ColorF(0, 0, 0)}};
  ID2D1GradientStopCollection* collection = nullptr;
  ID2D1LinearGradientBrush* brush = nullptr;
  target->BeginDraw();
  target->CreateGradientStopCollection(stops, 2, &collection);
  target->CreateLinearGradientBrush(
      D2D1::LinearGradientBrushProperties(D2D1::Point2F(0, 0), D2D1::Point2F(float(rc.right), float(rc.bottom))),
      collection, &brush);
  target->FillRectangle(D2D1::RectF(0, 0, float(rc.right), float(rc.bottom)), brush);
  target->EndDraw();
  brush->Release();
  collection->Release();
  ValidateRect(hwnd, nullptr);
  if (firstFrame) {
    firstFrame = false;
    const char* trace = std::getenv("VELORIA_TRACE_STARTUP");
    if (trace && std::strcmp(trace, "1") == 0) {
      std::fprintf(stderr, "veloria-first-frame %lld\n", UnixMilliseconds());
      std::fflush(stderr);
    }
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  using SetAwareness = BOOL(WINAPI*)(HANDLE);
  if (auto set = reinterpret_cast<SetAwareness>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
    set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));
  D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &factory);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"Reference";
  RegisterClassExW(&wc);
  RECT r{0, 0, 401, 568};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND hwnd = CreateWindowExW(0, L"Reference", L"Reference", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (target) target->Release();
  factory->Release();
  return 0;
}
