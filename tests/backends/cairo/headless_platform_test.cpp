/*
 * Exercises the headless platform backend end to end: window lifetime, dirty-region painting,
 * scale changes, input order, handler errors, run scripts, modal dialogs and PNG round trips.
 * TRecordingHost stands in for a window's content; the window calls its paint, resize, pointer,
 * key and close methods, and it turns each call into a string that tests compare with an expected
 * log. The fixture's Open creates a window through the platform, sizes it and shows it, and hands
 * it back as a headless window so tests can drive input and rendering directly. SetUp and TearDown
 * install and remove a loop exception handler that collects messages in Errors.
 */
#include "backends/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "rtl/exception.h"

namespace {

using fmx::TRectF;

// A window's content as a test sees it: a background colour, and a log of
// everything the window system reported.
class TRecordingHost : public fmx::IWindowHost {
public:
  // Tests change this between renders, so a pixel's colour tells whether it was repainted or kept
  // from the previous frame.
  fmx::TAlphaColor Background = 0xFF282F3B;
  // One entry per PaintWindow call; a render with nothing invalidated adds none.
  std::vector<TRectF> Painted;
  std::vector<std::string> Log;
  // Optional hook run after the key is logged; tests use it to throw from a handler or to mark a
  // dialog as answered.
  std::function<void()> OnKey;
  // Returned by AccessibleText; the modal test expects the platform's modal log to carry this
  // string.
  std::string Text;

  void PaintWindow(fmx::TCanvas& canvas, const TRectF& dirty) override {
    Painted.push_back(dirty);
    // Fills more than the dirty rectangle: the clip must keep the rest.
    canvas.FillRect({-1000, -1000, 1000, 1000}, {fmx::TBrushKind::Solid, Background, {}}, 1);
  }
  // The scale is logged as int(scale * 10), so 1.0 appears as "@10" and 1.5 as "@15"; width and
  // height are truncated to whole numbers.
  void ClientResized(float w, float h, float scale) override {
    Log.push_back("resized " + std::to_string(int(w)) + "x" + std::to_string(int(h)) + "@" +
                  std::to_string(int(scale * 10)));
  }
  void PointerEvent(const fmx::TPointerEvent& e) override {
    // Indexed by the numeric value of e.Kind, so the names follow the enumeration's order.
    static const char* kinds[] = {"down", "move", "up", "wheel", "leave"};
    // Only wheel events get their delta appended, e.g. "wheel 200,300 48"; other kinds log just
    // the kind and the truncated position.
    Log.push_back(std::string(kinds[int(e.Kind)]) + " " + std::to_string(int(e.Position.X)) + "," +
                  std::to_string(int(e.Position.Y)) + (e.Kind == fmx::TPointerEvent::TKind::Wheel
                                                           ? " " + std::to_string(int(e.WheelDelta))
                                                           : ""));
  }
  void KeyDown(const fmx::TKeyEvent& e) override {
    // The key is logged by its numeric TKey value, e.g. Tab with Shift as "key 1 shift".
    Log.push_back("key " + std::to_string(int(e.Key)) + (e.Shift ? " shift" : ""));
    if (OnKey) OnKey();
  }
  void CloseRequested() override { Log.push_back("close"); }
  std::string AccessibleText() const override { return Text; }
};

class HeadlessPlatformTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Errors that reach the loop handler are reduced to their message text, which tests compare
    // directly.
    rtl::SetLoopExceptionHandler([this](std::exception_ptr e) { Errors.push_back(rtl::DescribeError(e).Message); });
  }
  // Removes the handler so it cannot write into this fixture once the test has ended.
  void TearDown() override { rtl::SetLoopExceptionHandler(nullptr); }

  // The default size of 401 × 568 at scale 1 is the size the paint tests check pixel dimensions
  // against.
  std::unique_ptr<headless::THeadlessWindow> Open(TRecordingHost& host, float w = 401, float h = 568,
                                                  fmx::TWindowKind kind = fmx::TWindowKind::Main) {
    // The static_cast below depends on the headless platform creating its own window type here.
    auto window = Platform.CreatePlatformWindow(host, kind, nullptr);
    // The size is set before Show; the first test expects exactly one resize report once the
    // window is shown.
    window->SetClientSize(w, h);
    window->Show();
    // Re-wraps the window as its headless type so tests can reach Render, Click, Key, PixelAt and
    // the other helpers.
    return std::unique_ptr<headless::THeadlessWindow>(static_cast<headless::THeadlessWindow*>(window.release()));
  }

  // Created for every fixture test; as the lifetime test shows, it installs itself as the global
  // platform and main-thread loop for as long as it lives.
  headless::THeadlessPlatform Platform;
  std::vector<std::string> Errors;
};

// A plain TEST with no fixture, because it needs no platform to be installed when it starts.
TEST(HeadlessPlatformLifetime, InstallsItselfAndItsLoopForItsLifetime) {
  ASSERT_FALSE(fmx::HasPlatform());
  {
    headless::THeadlessPlatform platform;
    EXPECT_EQ(&fmx::Platform(), &platform);
    EXPECT_EQ(&rtl::MainThread(), &platform.Loop());
  }
  EXPECT_FALSE(fmx::HasPlatform());
  EXPECT_FALSE(rtl::HasMainThread());
}

// The first Render paints the whole client area in one call; the second, with nothing invalidated,
// paints no rectangles and never calls the host.
TEST_F(HeadlessPlatformTest, ShownWindowReportsItsSizeOnceAndPaintsWhole) {
  TRecordingHost host;
  auto window = Open(host);
  EXPECT_EQ(host.Log, (std::vector<std::string>{"resized 401x568@10"}));
  const auto& pixels = window->Render();
  EXPECT_EQ(pixels.Width(), 401);
  EXPECT_EQ(pixels.Height(), 568);
  EXPECT_EQ(window->LastPaintedArea(), (TRectF{0, 0, 401, 568}));
  // Pixel (400, 567) is the last column and row of a 401 × 568 buffer.
  EXPECT_EQ(window->PixelAt(400, 567), 0xFF282F3Bu);
  window->Render();
  EXPECT_TRUE(window->LastPaintedRects().empty());
  EXPECT_EQ(host.Painted.size(), 1u);
}

TEST_F(HeadlessPlatformTest, RepaintsOnlyTheInvalidatedParts) {
  TRecordingHost host;
  auto window = Open(host);
  window->Render();
  host.Background = 0xFFFF0000;
  window->Invalidate(TRectF::FromSize(320, 17, 66, 28));
  window->Invalidate(TRectF::FromSize(5, 400, 391, 37));
  window->Invalidate(TRectF::FromSize(380, 560, 100, 100));  // partly outside
  window->Render();
  ASSERT_EQ(window->LastPaintedRects().size(), 3u);
  // The union of the three rectangles: left 5 and top 17 come from the second and first, and the
  // third, reaching 480 × 660, is cut to the 401 × 568 client.
  EXPECT_EQ(window->LastPaintedArea(), (TRectF{5, 17, 401, 568}));
  EXPECT_EQ(window->PixelAt(330, 20), 0xFFFF0000u);
  EXPECT_EQ(window->PixelAt(330, 50), 0xFF282F3Bu);  // between the parts
  EXPECT_EQ(window->PixelAt(10, 410), 0xFFFF0000u);
}

TEST_F(HeadlessPlatformTest, ResizeToAnotherScaleRepaintsAtDevicePixels) {
  TRecordingHost host;
  auto window = Open(host);
  // 401 × 300 logical at scale 1.5 gives 602 × 450 device pixels, since 401 × 1.5 = 601.5 rounds
  // up.
  window->Resize(401, 300, 1.5f);
  EXPECT_EQ(host.Log.back(), "resized 401x300@15");
  EXPECT_FLOAT_EQ(window->Scale(), 1.5f);
  const auto& pixels = window->Render();
  EXPECT_EQ(pixels.Width(), 602);
  EXPECT_EQ(pixels.Height(), 450);
  // 401 × 1.5 ends half-way through the last column; the clip gives the
  // content all of it.
  EXPECT_EQ(window->PixelAt(601, 449), 0xFF282F3Bu);
  // Column 602 is past the 602-pixel width; this expectation has PixelAt return 0 there.
  EXPECT_EQ(window->PixelAt(602, 0), 0u);
}

TEST_F(HeadlessPlatformTest, InputReachesTheHostInOrder) {
  TRecordingHost host;
  auto window = Open(host);
  host.Log.clear();
  // One Click produces a down and an up at the same point, in that order, before the move that
  // follows.
  window->Click(330, 31);
  window->MouseMove(10, 20);
  window->Wheel(200, 300, 48);
  window->Key(fmx::TKey::Tab, true);
  window->RequestClose();
  EXPECT_EQ(host.Log, (std::vector<std::string>{"down 330,31", "up 330,31", "move 10,20", "wheel 200,300 48",
                                                "key 1 shift", "close"}));
}

// The exception thrown from the host's key handler does not leave Key; it reaches the loop handler
// installed in SetUp.
TEST_F(HeadlessPlatformTest, ErrorsInHandlersGoToTheLoopHandler) {
  TRecordingHost host;
  auto window = Open(host);
  host.OnKey = [] { throw rtl::Exception("caméra absente"); };
  window->Key(fmx::TKey::Space);
  EXPECT_EQ(Errors, (std::vector<std::string>{"caméra absente"}));
}

// Run calls the script once and also runs the work it queued before returning, so calls ends at 2;
// Run alone does not mark the platform terminated.
TEST_F(HeadlessPlatformTest, RunPlaysTheScriptAndReturns) {
  int calls = 0;
  Platform.SetRunScript([&](headless::THeadlessPlatform& p) {
    ++calls;
    p.Loop().Queue([&] { ++calls; });
  });
  Platform.Run();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(Platform.Terminated());
  Platform.Terminate();
  EXPECT_TRUE(Platform.Terminated());
}

// Without a custom handler, RunModal answers the dialog by sending it a key, logged as "key 3",
// which sets closed through OnKey. The modal log keeps the dialog's caption and accessible text,
// and the platform still tells the main window from the dialog afterwards.
TEST_F(HeadlessPlatformTest, ModalDialogIsLoggedAndDismissedWithReturn) {
  TRecordingHost mainHost, dialogHost;
  auto main = Open(mainHost);
  auto dialog = Open(dialogHost, 300, 120, fmx::TWindowKind::Dialog);
  dialog->SetCaption("veloria");
  dialogHost.Text = "Caméra absente.";
  bool closed = false;
  dialogHost.OnKey = [&] { closed = true; };
  Platform.RunModal([&] { return closed; });
  ASSERT_EQ(Platform.ModalLog().size(), 1u);
  EXPECT_EQ(Platform.ModalLog()[0].Caption, "veloria");
  EXPECT_EQ(Platform.ModalLog()[0].Text, "Caméra absente.");
  EXPECT_EQ(dialogHost.Log.back(), "key 3");
  EXPECT_EQ(Platform.ActiveDialog(), dialog.get());
  EXPECT_EQ(Platform.MainWindow(), main.get());
}

// A predicate that never turns true makes RunModal throw EInvalidOperation rather than loop, with
// or without an open dialog. Windows() no longer lists the destroyed dialog, while
// CreatedWindowCount still counts both windows.
TEST_F(HeadlessPlatformTest, ModalThatNeverFinishesThrowsInsteadOfHanging) {
  TRecordingHost mainHost, dialogHost;
  auto main = Open(mainHost);
  auto dialog = Open(dialogHost, 300, 120, fmx::TWindowKind::Dialog);
  EXPECT_THROW(Platform.RunModal([] { return false; }), rtl::EInvalidOperation);
  dialog.reset();
  EXPECT_THROW(Platform.RunModal([] { return false; }), rtl::EInvalidOperation);
  EXPECT_EQ(Platform.Windows().size(), 1u);
  EXPECT_EQ(Platform.CreatedWindowCount(), 2);
}

TEST_F(HeadlessPlatformTest, CustomModalHandlerAnswersTheDialog) {
  TRecordingHost mainHost, dialogHost;
  auto main = Open(mainHost);
  auto dialog = Open(dialogHost, 300, 120, fmx::TWindowKind::Dialog);
  bool closed = false;
  // A custom handler replaces the default answer and receives the dialog window; the click ends in
  // an "up" event, which is the host's last log entry.
  Platform.SetModalHandler([&](headless::THeadlessWindow& d) {
    d.Click(150, 100);
    closed = true;
  });
  Platform.RunModal([&] { return closed; });
  EXPECT_EQ(dialogHost.Log.back(), "up 150,100");
}

TEST_F(HeadlessPlatformTest, SavedPngDecodesToTheSamePixels) {
  TRecordingHost host;
  auto window = Open(host, 20, 10);
  window->Render();
  const std::string path = ::testing::TempDir() + "headless-window.png";
  window->SavePng(path);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto bitmap = Platform.DecodePng(bytes);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 20);
  EXPECT_EQ(bitmap->Pixel(19, 9), 0xFF282F3Bu);
  std::remove(path.c_str());
  // Saving into a directory that does not exist raises rtl::Exception.
  EXPECT_THROW(window->SavePng("/nonexistent-dir/x.png"), rtl::Exception);
}

}  // namespace
