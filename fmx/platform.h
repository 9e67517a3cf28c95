#pragma once
// The boundary between the framework and an operating system. One platform
// integration per backend makes windows, runs the message loop and decodes
// images; the application does not call it directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "fmx/accessibility.h"
#include "fmx/canvas.h"
#include "fmx/input.h"
#include "fmx/types.h"
#include "rtl/main_thread.h"

namespace fmx {

// What a platform window reports to the framework; every call comes on the
// user-interface thread.
class IWindowHost {
public:
  virtual ~IWindowHost() = default;
  // Draw the part of the client area in dirty (logical units). The canvas is
  // clipped to it already.
  virtual void PaintWindow(TCanvas& canvas, const TRectF& dirty) = 0;
  // The client area changed size or display scale.
  virtual void ClientResized(float width, float height, float scale) = 0;
  virtual void PointerEvent(const TPointerEvent& event) = 0;
  virtual void KeyDown(const TKeyEvent& event) = 0;
  // The user or the system asks to close the window.
  virtual void CloseRequested() = 0;
  // Text that stands for the window's content, for assistive tools and tests.
  virtual std::string AccessibleText() const { return {}; }
  // Whether what PaintWindow draws now is the whole window, images
  // included: the backends mark the first such frame for start-up figures.
  virtual bool FrameComplete() const { return true; }
  // The root of the window's accessible tree, which the platform's bridge to
  // assistive technology publishes and listens to; nullptr for none.
  virtual TAccessible* AccessibleRoot() { return nullptr; }
};

enum class TWindowKind { Main, Dialog };

class IPlatformWindow {
public:
  virtual ~IPlatformWindow() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // Client area in logical units.
  virtual void SetClientSize(float width, float height) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Asks for the rectangle (logical units) to be painted again, soon.
  virtual void Invalidate(const TRectF& rect) = 0;
  virtual float Scale() const = 0;
};

// The system's colours while the user has asked for high contrast: what
// must stay visible (the focus mark, the dialogs) then takes them, while the
// night-sky design of the rest may stay.
struct THighContrast {
  bool On = false;
  TAlphaColor Window = 0;
  TAlphaColor WindowText = 0;
  TAlphaColor Highlight = 0;
  TAlphaColor ButtonFace = 0;
  TAlphaColor ButtonText = 0;
};

class IPlatformIntegration {
public:
  virtual ~IPlatformIntegration() = default;

  // The message loop's services, installed with the integration.
  virtual rtl::IMainThreadServices& Loop() = 0;

  // owner: for a dialog, the window it is modal to (may be nullptr).
  virtual std::unique_ptr<IPlatformWindow> CreatePlatformWindow(IWindowHost& host, TWindowKind kind,
                                                        IPlatformWindow* owner) = 0;
  // Runs the message loop until Terminate is called.
  virtual void Run() = 0;
  virtual void Terminate() = 0;
  // Runs a nested loop until finished() holds, for modal dialogs.
  virtual void RunModal(const std::function<bool()>& finished) = 0;

  // Decodes a PNG; nullptr when the data is not a readable PNG.
  virtual std::shared_ptr<TBitmapData> DecodePng(std::span<const unsigned char> bytes) = 0;
  // The desktop's interface font family.
  virtual std::string DefaultFontFamily() = 0;
  // The executable's file name, for error boxes.
  virtual std::string ModuleFileName() = 0;
  // One window per user session: claims the session's instance of the
  // program, or, when another process holds it already, asks that one to
  // bring its window forward and answers true (this process then ends
  // without a window). False where the system offers no way to tell.
  virtual bool HandOverToRunningInstance() { return false; }
  // Shows the system's own box for an error that ends the program, where
  // the system has one that users know (Windows); false when the framework
  // should show its dialog instead.
  virtual bool ShowSystemErrorBox(const std::string& title, const std::string& text) {
    (void)title;
    (void)text;
    return false;
  }
  // Asked at each paint; a platform whose setting changes repaints its
  // windows.
  virtual THighContrast HighContrast() { return {}; }
};

// The integration of this process. SetPlatform is the one place that
// installs an integration and its loop (rtl::MainThread) together; the
// application calls it with the integration of the backend linked in, the
// headless platform of a test for its own lifetime.
IPlatformIntegration& Platform();
bool HasPlatform();
void SetPlatform(IPlatformIntegration* platform);

}  // namespace fmx
