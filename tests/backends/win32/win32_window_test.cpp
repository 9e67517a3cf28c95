// The Win32 window's input on a real window under wine: a press that the
// system cuts short.

#include <gtest/gtest.h>
#include <windows.h>

#include "backends/windows/win32/win32_platform.h"
#include "fmx/forms.h"
#include "fmx/std_ctrls.h"

namespace {

TEST(Win32Window, APressCutShortByLosingTheMouseNeitherClicksNorStaysPressed) {
  win32::TWin32Platform platform;
  fmx::SetPlatform(&platform);
  {
    fmx::TForm form(nullptr);
    form.SetCaption("Capture");
    form.SetClientWidth(120);
    form.SetClientHeight(60);
    auto* sw = new fmx::TSwitch(&form);
    sw->SetParent(&form);
    sw->SetAlign(fmx::TAlignLayout::Client);
    form.Show();
    HWND window = FindWindowW(nullptr, L"Capture");
    ASSERT_NE(window, nullptr);
    const fmx::TRectF r = sw->AbsoluteRect();
    const LPARAM middle = MAKELPARAM(int((r.Left + r.Right) / 2 * form.Scale()), int((r.Top + r.Bottom) / 2 * form.Scale()));

    // Alt+Tab during the press: another window takes the mouse, and the
    // release, if it ever comes back, lands on the switch.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    HWND other = CreateWindowW(L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetCapture(other);
    SendMessageW(window, WM_LBUTTONUP, 0, middle);
    EXPECT_FALSE(sw->IsChecked());
    ReleaseCapture();
    DestroyWindow(other);

    // A whole click still switches.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(window, WM_LBUTTONUP, 0, middle);
    EXPECT_TRUE(sw->IsChecked());
  }
  fmx::SetPlatform(nullptr);
}

}  // namespace
