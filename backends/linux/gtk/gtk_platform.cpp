#include "backends/linux/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "backends/cairo/drawing_cache.h"
#include "backends/cairo/font_family.h"
#include "backends/cairo/png_decoder.h"
#include "backends/linux/gtk/gtk_loop.h"
#include "backends/linux/gtk/gtk_window.h"
#include "backends/linux/gtk/session_instance.h"
#include "rtl/exception.h"

namespace linux_gtk {

namespace {
std::string DesktopFontFamily() {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  std::string family;
  if (name) {
    PangoFontDescription* desc = pango_font_description_from_string(name);
    if (const char* f = pango_font_description_get_family(desc)) family = f;
    pango_font_description_free(desc);
    g_free(name);
  }
  return family;
}

// What the user can check: the display named, or that none is.
std::string DisplayProblem() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  std::string named;
  for (const char* name : {wayland, x11})
    if (name && *name) named += (named.empty() ? "« " : " ni « ") + std::string(name) + " »";
  if (named.empty()) return "impossible d'ouvrir l'affichage : ni DISPLAY ni WAYLAND_DISPLAY n'est défini";
  return "impossible d'ouvrir l'affichage " + named;
}
}  // namespace

float DesktopScale(int windowScale, int xftDpi) {
  const float integer = static_cast<float>(std::max(1, windowScale));
  if (xftDpi <= 0) return integer;
  const float text = std::clamp(static_cast<float>(xftDpi) / 1024.0f / 96.0f, 0.5f, 8.0f);
  return std::max(integer, text);
}

TGtkPlatform::TGtkPlatform() {
  // The cairo renderer without GL starts faster and uses a third of the
  // memory, and a window of flat drawing gains nothing from GL. The user's
  // own choice stands.
  setenv("GSK_RENDERER", "cairo", 0);
  setenv("GDK_DEBUG", "gl-disable", 0);
  // GDK names the windows after the program: WM_CLASS on X11, the app id on
  // Wayland. Desktops match either against the desktop entry's name and its
  // StartupWMClass, so both carry the program's id.
  g_set_prgname(AppId);
  if (!gtk_init_check()) throw rtl::EEnvironmentError(DisplayProblem());
  // Title bars are the one part of the window that the theme draws: where
  // GTK draws them itself (GNOME's and weston's Wayland) they take the dark
  // variant, and on X11 GTK asks the window manager for it
  // (_GTK_THEME_VARIANT). Compositors that draw their own keep their look.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  FLoop = std::make_unique<TGtkLoop>();
  FDrawingCache = std::make_unique<cairo_backend::TDrawingCache>();
}

TGtkPlatform::~TGtkPlatform() = default;

rtl::IMainThreadServices& TGtkPlatform::Loop() { return *FLoop; }

std::unique_ptr<fmx::IPlatformWindow> TGtkPlatform::CreatePlatformWindow(fmx::IWindowHost& host, fmx::TWindowKind kind,
                                                                  fmx::IPlatformWindow* owner) {
  return std::make_unique<TGtkWindow>(host, kind, dynamic_cast<TGtkWindow*>(owner), DefaultFontFamily(),
                                      *FDrawingCache);
}

void TGtkPlatform::Run() { FLoop->Run(); }

void TGtkPlatform::Terminate() { FLoop->Quit(); }

void TGtkPlatform::RunModal(const std::function<bool()>& finished) { FLoop->RunUntil(finished); }

std::shared_ptr<fmx::TBitmapData> TGtkPlatform::DecodePng(std::span<const unsigned char> bytes) {
  return cairo_backend::DecodePng(bytes);
}

std::string TGtkPlatform::DefaultFontFamily() {
  if (FFontFamily.empty()) FFontFamily = cairo_backend::InterfaceFontFamily(DesktopFontFamily());
  return FFontFamily;
}

bool TGtkPlatform::HandOverToRunningInstance() {
  if (!FInstance) FInstance = std::make_unique<TSessionInstance>();
  return FInstance->HandOver();
}

std::string TGtkPlatform::ModuleFileName() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "veloria";
  path[n] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace linux_gtk
