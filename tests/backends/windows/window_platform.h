#pragma once
// Just enough of a platform to run the real window on the Windows adapters
// without drawing it: windows that only keep their host, the test's loop,
// and modal dialogs that are logged and answered at once. The test body runs
// where the message loop would.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fmx/platform.h"
#include "tests/backends/windows/test_loop.h"

namespace wintest {

class TWindowPlatform : public fmx::IPlatformIntegration {
public:
  TWindowPlatform() : FPrevious(fmx::HasPlatform() ? &fmx::Platform() : nullptr) { fmx::SetPlatform(this); }
  ~TWindowPlatform() override { fmx::SetPlatform(FPrevious); }

  TTestLoop& Loop() override { return FLoop; }
  std::unique_ptr<fmx::IPlatformWindow> CreatePlatformWindow(fmx::IWindowHost& host, fmx::TWindowKind kind,
                                                             fmx::IPlatformWindow*) override {
    if (kind == fmx::TWindowKind::Dialog) FDialog = &host;
    return std::make_unique<TWindow>();
  }
  void Run() override {
    if (FRunScript) FRunScript();
    FLoop.RunQueued();
  }
  void Terminate() override {}
  void RunModal(const std::function<bool()>& finished) override {
    if (finished() || !FDialog) return;
    Dialogs.push_back(FDialog->AccessibleText());
    FDialog->KeyDown({fmx::TKey::Return});
  }
  std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char>) override {
    return std::make_shared<fmx::TBitmapData>(1, 1);
  }
  std::string DefaultFontFamily() override { return "DejaVu Sans"; }
  std::string ModuleFileName() override { return "veloria.exe"; }

  void SetRunScript(std::function<void()> script) { FRunScript = std::move(script); }
  std::vector<std::string> Dialogs;

private:
  class TWindow : public fmx::IPlatformWindow {
  public:
    void SetCaption(const std::string&) override {}
    void SetClientSize(float, float) override {}
    void Show() override {}
    void Hide() override {}
    void Invalidate(const fmx::TRectF&) override {}
    float Scale() const override { return 1; }
  };

  TTestLoop FLoop;
  fmx::IPlatformIntegration* FPrevious;
  fmx::IWindowHost* FDialog = nullptr;
  std::function<void()> FRunScript;
};

}  // namespace wintest
