#pragma once
// The platform integration for Windows: Win32 windows and message loop,
// Direct2D drawing, WIC images. The main module creates one before the
// application runs.

#include <memory>
#include <string>

#include "fmx/platform.h"

namespace win32 {

class TWin32Loop;
class TSingleInstance;

class TWin32Platform : public fmx::IPlatformIntegration {
public:
  TWin32Platform();
  ~TWin32Platform() override;
  TWin32Platform(const TWin32Platform&) = delete;
  TWin32Platform& operator=(const TWin32Platform&) = delete;

  rtl::IMainThreadServices& Loop() override;
  std::unique_ptr<fmx::IPlatformWindow> CreatePlatformWindow(fmx::IWindowHost& host, fmx::TWindowKind kind,
                                                             fmx::IPlatformWindow* owner) override;
  void Run() override;
  void Terminate() override;
  void RunModal(const std::function<bool()>& finished) override;
  std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes) override;
  std::string DefaultFontFamily() override;
  // Windows' high-contrast setting and its system colours.
  fmx::THighContrast HighContrast() override;
  std::string ModuleFileName() override;
  bool ShowSystemErrorBox(const std::string& title, const std::string& text) override;
  bool HandOverToRunningInstance() override;

private:
  std::unique_ptr<TWin32Loop> FLoop;
  std::string FFontFamily;
  std::unique_ptr<TSingleInstance> FInstance;
};

// The run-time's box for an error that ends the program: task-modal, with
// the error icon.
void ShowFatalErrorBox(const std::string& title, const std::string& text);

}  // namespace win32
