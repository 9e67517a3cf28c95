#pragma once
// The platform integration for tests: windows drawn into memory with the
// canvas of the build's drawing backend, the loop of THeadlessLoop, modal
// dialogs answered by the test.
// One per test: it installs itself and its loop when created and removes
// them when destroyed.

#include <functional>
#include <string>
#include <vector>

#include "backends/headless/headless_loop.h"
#include "backends/headless/headless_window.h"
#include "fmx/platform.h"
#include "fmx/raster.h"

namespace headless {

struct TModalRecord {
  std::string Caption;  // the dialog window's caption
  std::string Text;     // its host's AccessibleText()
};

class THeadlessPlatform : public fmx::IPlatformIntegration {
public:
  THeadlessPlatform();
  ~THeadlessPlatform() override;
  THeadlessPlatform(const THeadlessPlatform&) = delete;
  THeadlessPlatform& operator=(const THeadlessPlatform&) = delete;

  THeadlessLoop& Loop() override { return FLoop; }
  std::unique_ptr<fmx::IPlatformWindow> CreatePlatformWindow(fmx::IWindowHost& host, fmx::TWindowKind kind,
                                                     fmx::IPlatformWindow* owner) override;
  // Runs the script set by the test, then the queued callbacks, and returns:
  // a test never waits for a Terminate that does not come.
  void Run() override;
  void Terminate() override { FTerminated = true; }
  // Logs the newest visible dialog, lets the modal handler answer it (by
  // default: Return pressed in it), runs the queue, and throws
  // rtl::EInvalidOperation when finished() still does not hold.
  void RunModal(const std::function<bool()>& finished) override;
  std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes) override;
  std::string DefaultFontFamily() override { return FFontFamily; }
  fmx::THighContrast HighContrast() override { return FHighContrast; }
  std::string ModuleFileName() override { return "veloria"; }

  // Test controls.
  void SetRunScript(std::function<void(THeadlessPlatform&)> script) { FRunScript = std::move(script); }
  void SetModalHandler(std::function<void(THeadlessWindow& dialog)> handler) { FModalHandler = std::move(handler); }
  // DejaVu Sans unless changed: the same renders on every machine.
  void SetDefaultFontFamily(std::string family) { FFontFamily = std::move(family); }
  // As a user who turns high contrast on would.
  void SetHighContrast(fmx::THighContrast contrast) { FHighContrast = contrast; }
  bool Terminated() const { return FTerminated; }
  // What the windows draw with.
  fmx::IRasterDevice& Raster() const { return *FRaster; }
  const std::vector<TModalRecord>& ModalLog() const { return FModalLog; }
  // The windows alive now, oldest first, and how many were ever created.
  const std::vector<THeadlessWindow*>& Windows() const { return FWindows; }
  int CreatedWindowCount() const { return FCreatedCount; }
  // The oldest main window alive, or nullptr.
  THeadlessWindow* MainWindow() const;
  // The newest visible dialog, or nullptr.
  THeadlessWindow* ActiveDialog() const;

private:
  friend class THeadlessWindow;
  void Forget(THeadlessWindow* window);

  THeadlessLoop FLoop;
  std::unique_ptr<fmx::IRasterDevice> FRaster;
  fmx::IPlatformIntegration* FPrevious;
  std::vector<THeadlessWindow*> FWindows;
  int FCreatedCount = 0;
  bool FTerminated = false;
  std::string FFontFamily = "DejaVu Sans";
  fmx::THighContrast FHighContrast;
  std::function<void(THeadlessPlatform&)> FRunScript;
  std::function<void(THeadlessWindow&)> FModalHandler;
  std::vector<TModalRecord> FModalLog;
};

}  // namespace headless
