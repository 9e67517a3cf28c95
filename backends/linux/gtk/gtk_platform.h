#pragma once
// The platform integration for Linux desktops, on GTK 4. The main module
// creates one before the application runs; this header needs no GTK header.

#include <memory>
#include <string>

#include "fmx/platform.h"

namespace cairo_backend {
class TDrawingCache;
}

namespace linux_gtk {

class TGtkLoop;
class TSessionInstance;

// The program's reverse-DNS id: its window's icon name and WM_CLASS (app id
// on Wayland), and the name of its desktop entry, icon and AppStream
// component as installed by the package.
inline constexpr char AppId[] = "org.veloria.Veloria";

class TGtkPlatform : public fmx::IPlatformIntegration {
public:
  // Opens the display; throws rtl::Exception when there is no display to
  // open. fmx::SetPlatform installs it.
  TGtkPlatform();
  ~TGtkPlatform() override;
  TGtkPlatform(const TGtkPlatform&) = delete;
  TGtkPlatform& operator=(const TGtkPlatform&) = delete;

  rtl::IMainThreadServices& Loop() override;
  std::unique_ptr<fmx::IPlatformWindow> CreatePlatformWindow(fmx::IWindowHost& host, fmx::TWindowKind kind,
                                                     fmx::IPlatformWindow* owner) override;
  void Run() override;
  void Terminate() override;
  void RunModal(const std::function<bool()>& finished) override;
  std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes) override;
  std::string DefaultFontFamily() override;
  std::string ModuleFileName() override;
  bool HandOverToRunningInstance() override;

private:
  std::unique_ptr<TGtkLoop> FLoop;
  // Shared by all the windows: they draw the same texts and background.
  std::unique_ptr<cairo_backend::TDrawingCache> FDrawingCache;
  std::string FFontFamily;
  std::unique_ptr<TSessionInstance> FInstance;
};

// The display scale a desktop asks for: the window system's integer scale,
// or the text resolution's (xftDpi is Xft.dpi × 1024, <= 0 when unset) where
// that is larger, as on an X11 desktop that expresses 150 % as 144 dpi.
// The two are not multiplied: with GDK_SCALE=2 the desktop sets 192 dpi too.
float DesktopScale(int windowScale, int xftDpi);

}  // namespace linux_gtk
