// What the Windows program links in: Win32 windows and message loop with
// Direct2D drawing. Without a sensor or camera source linked, the program
// behaves as on a machine without that hardware.

#include <memory>

#include "backends/windows/win32/console_text.h"
#include "backends/windows/win32/win32_platform.h"
#include "fmx/forms.h"
#include "rtl/program.h"
#include "rtl/user_text.h"

namespace {

const bool registered = [] {
  fmx::RegisterPlatformFactory([] { return std::make_unique<win32::TWin32Platform>(); });
  // Until the application takes over: an error before its start (no window
  // station, say) still reaches the user, who sees no console.
  rtl::SetUnhandledErrorBox(win32::ShowFatalErrorBox);
  rtl::SetUserTextWriter(win32::WriteToConsoleOrBox);
  return true;
}();

}  // namespace
