/*
 * Implements the Windows platform integration. Construction joins a COM apartment, then registers
 * the window class, then creates the message loop; most calls then forward to the loop, the
 * Direct2D and WIC helpers or the window class. The single-instance guard is made on the first
 * HandOverToRunningInstance and kept until destruction, which releases it before the loop.
 */
#include "backends/windows/win32/win32_platform.h"

#include <windows.h>

#include "backends/windows/com/com_apartment.h"
#include "backends/windows/direct2d/d2d_factories.h"
#include "backends/windows/direct2d/font_family.h"
#include "backends/windows/direct2d/wic_png.h"
#include "backends/windows/win32/single_instance.h"
#include "backends/windows/win32/win32_loop.h"
#include "backends/windows/win32/win32_window.h"
#include "rtl/exception.h"

namespace win32 {

void ShowFatalErrorBox(const std::string& title, const std::string& text) {
  // The box's own text wants Windows line breaks.
  std::string crlf;
  // Each \n gains a \r before it: "a\nb" becomes "a\r\nb".
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  MessageBoxW(nullptr, win_d2d::Widen(crlf).c_str(), win_d2d::Widen(title).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

TWin32Platform::TWin32Platform() {
  // The sensor and location services, the camera and WIC are COM servers,
  // used from this thread. Without COM the window could not even decode its
  // images: say so at start rather than at the first paint.
  if (!wincom::JoinComApartment()) throw rtl::Exception("COM ne démarre pas sur ce système");
  // Before the loop and any window: it sets DPI awareness and registers the class each form window
  // is created with.
  InitWindowing();
  FLoop = std::make_unique<TWin32Loop>();
}

TWin32Platform::~TWin32Platform() {
  // The guard's mutex goes first, then the loop with its message window.
  FInstance.reset();
  FLoop.reset();
}

rtl::IMainThreadServices& TWin32Platform::Loop() { return *FLoop; }

bool TWin32Platform::HandOverToRunningInstance() {
  // Kept after the first call, so a later call reuses it and its HandOver then returns false.
  if (!FInstance) FInstance = std::make_unique<TSingleInstance>();
  return FInstance->HandOver();
}

fmx::THighContrast TWin32Platform::HighContrast() {
  HIGHCONTRASTW setting{};
  setting.cbSize = sizeof setting;
  fmx::THighContrast contrast;
  if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) || !(setting.dwFlags & HCF_HIGHCONTRASTON))
    return contrast;
  auto color = [](int index) {
    const COLORREF c = GetSysColor(index);
    // COLORREF keeps red in the low byte; this repacks it as opaque ARGB, e.g. 0x00336699 (red
    // 0x99, green 0x66, blue 0x33) becomes 0xFF996633.
    return fmx::TAlphaColor(0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  contrast.On = true;
  contrast.Window = color(COLOR_WINDOW);
  contrast.WindowText = color(COLOR_WINDOWTEXT);
  contrast.Highlight = color(COLOR_HIGHLIGHT);
  contrast.ButtonFace = color(COLOR_BTNFACE);
  contrast.ButtonText = color(COLOR_BTNTEXT);
  return contrast;
}

std::unique_ptr<fmx::IPlatformWindow> TWin32Platform::CreatePlatformWindow(fmx::IWindowHost& host,
                                                                           fmx::TWindowKind kind,
                                                                           fmx::IPlatformWindow* owner) {
  // The owner becomes nullptr when it is not a TWin32Window, and the window then has no owner.
  return std::make_unique<TWin32Window>(host, kind, dynamic_cast<TWin32Window*>(owner), DefaultFontFamily());
}

void TWin32Platform::Run() { FLoop->Run(); }

void TWin32Platform::Terminate() { FLoop->Quit(); }

void TWin32Platform::RunModal(const std::function<bool()>& finished) { FLoop->RunUntil(finished); }

std::shared_ptr<fmx::TBitmapData> TWin32Platform::DecodePng(std::span<const unsigned char> bytes) {
  return win_d2d::DecodePng(bytes);
}

std::string TWin32Platform::DefaultFontFamily() {
  // Cached after the first lookup; an empty answer is looked up again next time.
  if (FFontFamily.empty()) FFontFamily = win_d2d::InterfaceFontFamily();
  return FFontFamily;
}

std::string TWin32Platform::ModuleFileName() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // Zero is a failure and MAX_PATH a truncated path; both give the fixed name.
  if (n == 0 || n >= MAX_PATH) return "veloria.exe";
  std::wstring full(path, n);
  const auto slash = full.find_last_of(L"\\/");
  // Only the part after the last slash of either kind, e.g. C:\apps\veloria.exe gives veloria.exe.
  return win_d2d::Narrow(slash == std::wstring::npos ? full : full.substr(slash + 1));
}

bool TWin32Platform::ShowSystemErrorBox(const std::string& title, const std::string& text) {
  ShowFatalErrorBox(title, text);
  return true;
}

}  // namespace win32
