// Repaint figures of the main window on the headless platform, which draws
// with the same cairo canvas as the GTK window, at a window size and display
// scale (401 × 568 at scale 1 by default):
//   - the time of one full repaint (the whole client area invalidated, then
//     drawn), as opened and with all six readouts filled, the median of N
//     repaints after a warm-up;
//   - the area and time of the repaint after one label's text changes, and
//     after a switch is toggled;
//   - the time of a resize to that size from the design size and back.
// Usage: veloria-bench-repaint [N [WIDTHxHEIGHT [SCALE]]]   (N = 300 by default)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "fmx/forms.h"
#include "ui/principale.h"

namespace {

using TClock = std::chrono::steady_clock;

struct TTimes {
  double Median = 0, Min = 0, P90 = 0;
};

TTimes Measure(int runs, const std::function<void()>& prepare, const std::function<void()>& repaint) {
  std::vector<double> ms;
  const int warmUp = std::max(5, runs / 10);
  for (int i = 0; i < warmUp + runs; ++i) {
    prepare();
    const auto t0 = TClock::now();
    repaint();
    const auto t1 = TClock::now();
    if (i >= warmUp) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms[ms.size() * 9 / 10]};
}

void PrintTimes(const char* what, const TTimes& t, int runs) {
  std::printf("%s: median %.3f ms (min %.3f, 90th percentile %.3f; %d repaints)\n", what, t.Median, t.Min, t.P90,
              runs);
}

double AreaOf(const std::vector<fmx::TRectF>& rects) {
  double area = 0;
  for (const fmx::TRectF& r : rects) area += double(r.Right - r.Left) * double(r.Bottom - r.Top);
  return area;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  float width = 401, height = 568, scale = 1;
  if (argc > 2 && (std::sscanf(argv[2], "%fx%f", &width, &height) != 2 || !(width >= 1 && height >= 1 &&
                                                                          width <= 16384 && height <= 16384))) {
    std::fprintf(stderr, "veloria-bench-repaint: the size is WIDTHxHEIGHT, 1 to 16384 each\n");
    return 2;
  }
  if (argc > 3 && !(std::sscanf(argv[3], "%f", &scale) == 1 && scale >= 1 && scale <= 4)) {
    std::fprintf(stderr, "veloria-bench-repaint: the scale lies between 1 and 4\n");
    return 2;
  }
  try {
    headless::THeadlessPlatform platform;
    fmx::TApplication app{nullptr};
    ui::TForm1* form = nullptr;
    app.Initialize();
    app.CreateForm(form);
    platform.SetRunScript([&](headless::THeadlessPlatform& p) {
      headless::THeadlessWindow& window = *p.MainWindow();
      window.Render();
      window.Resize(width, height, scale);
      window.Render();
      const fmx::TSizeF size = window.ClientSize();
      const fmx::TRectF all{0, 0, size.Width, size.Height};
      std::printf("client area %.0f × %.0f at scale %.0f\n", size.Width, size.Height, window.Scale());
      auto invalidateAll = [&] { window.Invalidate(all); };
      auto render = [&] { window.Render(); };

      PrintTimes("full repaint, as opened", Measure(runs, invalidateAll, render), runs);

      form->lblLatitude->SetText("Latitude :  48.86 Nord \r\n     en DMS : 48°51'23\"760");
      form->lblLongitude->SetText("Longitude :  2.35 Est\r\n     en DMS : 2°21'07\"919");
      form->lblAltitude->SetText("Altitude :  35.00 m");
      form->lblTemperature->SetText("Température: 21.50 °C");
      form->lblPression->SetText("Pression: 1013.25 hPa");
      form->lblHumidite->SetText("Humidité: 45.00%");
      window.Render();
      PrintTimes("full repaint, six readouts filled", Measure(runs, invalidateAll, render), runs);

      // One ambient reading changes, as at a timer tick.
      int tenths = 0;
      auto nextTemperature = [&] {
        tenths = (tenths + 1) % 100;
        char text[64];
        std::snprintf(text, sizeof text, "Température: 21.%02d °C", tenths);
        form->lblTemperature->SetText(text);
      };
      nextTemperature();
      const fmx::TRectF pending = window.PendingArea();
      window.Render();
      const double area = AreaOf(window.LastPaintedRects());
      std::printf("one label changed: %zu rectangle(s) repainted, %.0f px² (%.1f %% of the window); union %.0f,%.0f %.0f × %.0f\n",
                  window.LastPaintedRects().size(), area, 100.0 * area / (size.Width * size.Height), pending.Left,
                  pending.Top, pending.Right - pending.Left, pending.Bottom - pending.Top);
      PrintTimes("repaint after one label changed", Measure(runs, nextTemperature, render), runs);

      // The weather switch: its handler only starts or stops a timer.
      auto toggle = [&] { form->swMeteo->SetIsChecked(!form->swMeteo->IsChecked()); };
      toggle();
      window.Render();
      toggle();
      window.Render();
      std::printf("one switch toggled: %.0f px² repainted\n", AreaOf(window.LastPaintedRects()));
      PrintTimes("repaint after one switch toggled", Measure(runs, toggle, render), runs);

      // A maximise and a restore: the resize and its repaint.
      const int resizes = std::max(10, runs / 10);
      auto toDesign = [&] {
        window.Resize(401, 568, 1);
        window.Render();
      };
      auto toSize = [&] {
        window.Resize(width, height, scale);
        window.Render();
      };
      PrintTimes("resize from 401 × 568 to this size", Measure(resizes, toDesign, toSize), resizes);
      PrintTimes("resize from this size to 401 × 568", Measure(resizes, toSize, toDesign), resizes);
    });
    app.Run();
    app.DestroyForms();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veloria-bench-repaint: %s\n", e.what());
    return 1;
  }
  return 0;
}
