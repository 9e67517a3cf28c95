// The main window as the headless platform draws it, saved as a PNG, for
// comparison with a screenshot of the real program:
//   veloria-e2e-render OUT.png [--font FAMILY] [--scale N] [--click X,Y]...
// The window is created from its form description as the program does, on
// a monitor of scale N (1 by default); each click (logical units) is made
// and drawn in turn before the picture is saved. No sensor or camera is
// present.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "fmx/forms.h"
#include "ui/principale.h"

namespace {

struct TPoint {
  float X, Y;
};

int Usage() {
  std::fprintf(stderr, "usage: veloria-e2e-render OUT.png [--font FAMILY] [--scale N] [--click X,Y]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string out = argv[1];
  std::string font;
  float scale = 1;
  std::vector<TPoint> clicks;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--font") {
      font = argv[++i];
    } else if (arg == "--scale") {
      if (std::sscanf(argv[++i], "%f", &scale) != 1 || !(scale >= 1 && scale <= 4)) return Usage();
    } else if (arg == "--click") {
      TPoint p{};
      if (std::sscanf(argv[++i], "%f,%f", &p.X, &p.Y) != 2) return Usage();
      clicks.push_back(p);
    } else {
      return Usage();
    }
  }

  try {
    headless::THeadlessPlatform platform;
    if (!font.empty()) platform.SetDefaultFontFamily(font);
    fmx::TApplication app{nullptr};
    ui::TForm1* form = nullptr;
    app.Initialize();
    app.CreateForm(form);
    bool saved = false;
    platform.SetRunScript([&](headless::THeadlessPlatform& p) {
      headless::THeadlessWindow* window = p.MainWindow();
      if (!window) return;
      if (scale != 1) window->Resize(window->ClientSize().Width, window->ClientSize().Height, scale);
      window->Render();
      for (const TPoint& c : clicks) {
        window->Click(c.X, c.Y);
        window->Render();
      }
      window->SavePng(out);
      saved = true;
    });
    app.Run();
    app.DestroyForms();
    if (!saved) {
      std::fprintf(stderr, "veloria-e2e-render: the main window was not shown\n");
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veloria-e2e-render: %s\n", e.what());
    return 1;
  }
  return 0;
}
