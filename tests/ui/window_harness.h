#pragma once
// Runs the main window as the program does (application object, form
// description, message loop) on the headless platform, with simulated
// sensors that the test prepares before the window is created.

#include <functional>
#include <memory>

#include "backends/headless/headless_platform.h"
#include "backends/headless/simulated_sensors.h"
#include "fmx/forms.h"
#include "rtl/format.h"
#include "rtl/program.h"
#include "sensors/sensor_manager.h"
#include "ui/principale.h"

namespace uitest {

class TWindowHarness {
public:
  // Starts from a fresh process: a camera a test wants comes after this.
  TWindowHarness() {
    rtl::ResetProcessState();
    auto source = std::make_unique<headless::TSimulatedSensorSource>();
    Sensors = source.get();
    sensors::TSensorManager::Current().AddSource(std::move(source));
    App.Initialize();
  }
  ~TWindowHarness() { rtl::ResetProcessState(); }

  // Creates the window, runs body while the loop runs, ends the loop, runs
  // afterLoop, then destroys the window as the program's end does.
  void Run(const std::function<void(headless::THeadlessWindow&)>& body,
           const std::function<void()>& afterLoop = nullptr) {
    App.CreateForm(Form);
    Platform.SetRunScript([&](headless::THeadlessPlatform& p) {
      headless::THeadlessWindow* window = p.MainWindow();
      window->Render();
      body(*window);
    });
    App.Run();
    if (afterLoop) afterLoop();
    App.DestroyForms();
  }

  // Clicks the middle of a control, as the user would.
  static void ClickOn(headless::THeadlessWindow& window, const fmx::TControl& control) {
    const fmx::TRectF r = control.AbsoluteRect();
    window.Click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  headless::THeadlessPlatform Platform;
  fmx::TApplication App{nullptr};
  headless::TSimulatedSensorSource* Sensors = nullptr;
  ui::TForm1* Form = nullptr;
};

}  // namespace uitest
