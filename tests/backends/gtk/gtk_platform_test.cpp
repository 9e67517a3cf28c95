/*
 * Tests the GTK platform's loop and windows on a real display through the shared fixture: queued
 * callbacks, repeating timeouts, descriptor watches, the loop's exception handler, window size and
 * partial repaint, modal loops and a few desktop facts. DesktopScale is a plain function, so its
 * test runs without a display. Every loop test pumps with RunUntil, which gives up after a bounded
 * time so that a broken loop fails the test instead of hanging it.
 */
#include "backends/linux/gtk/gtk_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "backends/linux/gtk/gtk_loop.h"
#include "backends/linux/gtk/gtk_window.h"
#include "tests/backends/gtk/gtk_platform_fixture.h"
#include "rtl/exception.h"

namespace {

using fmx::TRectF;

// XftDpi is in 1024ths of a dot per inch and -1 means unset. The cases show the result is the
// larger of the window scale and dpi / 96, never below 1 and never above 8: 144 * 1024 gives 1.5,
// 48 * 1024 gives 0.5 and so 1, window scale 0 gives 1, and 1 << 30 gives 1048576 dpi, capped to
// 8.
TEST(DesktopScale, TakesTheLargerOfWindowScaleAndTextResolution) {
  struct {
    int WindowScale, XftDpi;
    float Expected;
  } cases[] = {
      {1, -1, 1},           {1, 96 * 1024, 1},     {1, 144 * 1024, 1.5f}, {2, 192 * 1024, 2},
      {2, 96 * 1024, 2},    {2, 288 * 1024, 3},    {0, -1, 1},            {1, 120 * 1024, 1.25f},
      {1, 48 * 1024, 1},    {1, 1 << 30, 8},
  };
  for (auto c : cases)
    EXPECT_FLOAT_EQ(linux_gtk::DesktopScale(c.WindowScale, c.XftDpi), c.Expected) << c.WindowScale << " " << c.XftDpi;
}

class TRecordingHost : public fmx::IWindowHost {
public:
  std::vector<TRectF> Painted;
  TRectF LastSize;
  float LastScale = 0;
  int Closes = 0;
  void PaintWindow(fmx::TCanvas& canvas, const TRectF& dirty) override {
    Painted.push_back(dirty);
    canvas.FillRect({0, 0, 2000, 2000}, {fmx::TBrushKind::Solid, 0xFF282F3B, {}}, 1);
  }
  void ClientResized(float w, float h, float scale) override {
    LastSize = {0, 0, w, h};
    LastScale = scale;
  }
  void PointerEvent(const fmx::TPointerEvent&) override {}
  void KeyDown(const fmx::TKeyEvent&) override {}
  void CloseRequested() override { ++Closes; }
};

using GtkPlatformTest = TGtkPlatformTest;

TEST_F(GtkPlatformTest, QueuedCallbacksRunOnTheLoopEvenFromOtherThreads) {
  std::atomic<int> runs = 0;
  // One callback is queued from another thread, which is joined first, and one from this thread;
  // both must run on the loop.
  std::thread([&] { Platform->Loop().Queue([&] { ++runs; }); }).join();
  Platform->Loop().Queue([&] { ++runs; });
  EXPECT_TRUE(RunUntil([&] { return runs == 2; }));
}

TEST_F(GtkPlatformTest, TimeoutRepeatsUntilItRemovesItself) {
  auto& loop = Platform->Loop();
  int ticks = 0;
  rtl::TLoopSource source = 0;
  // The timeout removes itself on its third tick, so RunUntil is expected to time out after 200 ms
  // with ticks never above 3.
  source = loop.AddTimeout(5, [&] {
    if (++ticks == 3) loop.Remove(source);
  });
  EXPECT_FALSE(RunUntil([&] { return ticks > 3; }, 200));
  EXPECT_EQ(ticks, 3);
  loop.Remove(source);  // removed already: nothing happens
}

TEST_F(GtkPlatformTest, WatchFiresWhenTheDescriptorIsReadableOrHungUp) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto& loop = Platform->Loop();
  int reads = 0;
  rtl::TLoopSource watch = 0;
  watch = loop.WatchDescriptor(fds[0], [&] {
    char c;
    // Once the write end is closed, read returns 0, and the callback removes its own watch after
    // counting that second call.
    if (read(fds[0], &c, 1) <= 0) loop.Remove(watch);
    ++reads;
  });
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(RunUntil([&] { return reads == 1; }));
  close(fds[1]);
  EXPECT_TRUE(RunUntil([&] { return reads == 2; }));
  close(fds[0]);
  // A negative descriptor is rejected with an exception, not watched.
  EXPECT_THROW(loop.WatchDescriptor(-1, [] {}), rtl::EArgumentException);
}

TEST_F(GtkPlatformTest, ErrorInACallbackGoesToTheLoopHandler) {
  std::string message;
  // The handler is reset to nullptr at the end so that later tests keep the default.
  rtl::SetLoopExceptionHandler([&](std::exception_ptr e) { message = rtl::DescribeError(e).Message; });
  Platform->Loop().Queue([] { throw rtl::Exception("capteur perdu"); });
  EXPECT_TRUE(RunUntil([&] { return !message.empty(); }));
  EXPECT_EQ(message, "capteur perdu");
  rtl::SetLoopExceptionHandler(nullptr);
}

TEST_F(GtkPlatformTest, WindowTakesItsClientSizeAndRepaintsOnlyWhatIsInvalidated) {
  TRecordingHost host;
  auto window = Platform->CreatePlatformWindow(host, fmx::TWindowKind::Main, nullptr);
  auto& gtk = dynamic_cast<linux_gtk::TGtkWindow&>(*window);
  window->SetCaption("Veloria");
  window->SetClientSize(401, 568);
  window->Show();
  ASSERT_TRUE(RunUntil([&] { return !host.Painted.empty(); }));
  EXPECT_EQ(host.LastSize, (TRectF{0, 0, 401, 568}));
  // The host is told the exact client size and the same scale the window reports.
  EXPECT_FLOAT_EQ(host.LastScale, window->Scale());
  EXPECT_STREQ(gtk_window_get_title(gtk.Native()), "Veloria");

  const double before = gtk.RepaintedArea();
  const std::size_t paints = host.Painted.size();
  window->Invalidate(TRectF::FromSize(320, 17, 66, 28));
  window->Invalidate(TRectF::FromSize(5, 400, 391, 37));
  ASSERT_TRUE(RunUntil([&] { return host.Painted.size() >= paints + 2; }));
  // Only the invalidated rectangles are repainted: 66 * 28 = 1848 plus 391 * 37 = 14467, 16315 in
  // all.
  EXPECT_DOUBLE_EQ(gtk.RepaintedArea() - before, 66.0 * 28 + 391.0 * 37);

  // The window manager's close button asks; the window stays until the
  // framework closes it.
  gtk_window_close(gtk.Native());
  // Closing from the window manager only asks the host, once, and the window stays visible.
  EXPECT_EQ(host.Closes, 1);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(gtk.Native())));
}

TEST_F(GtkPlatformTest, ModalLoopEndsWhenFinished) {
  bool done = false;
  Platform->Loop().Queue([&] { done = true; });
  // The callback that sets done is queued before RunModal, which must run it and then return.
  Platform->RunModal([&] { return done; });
  EXPECT_TRUE(done);
}

TEST_F(GtkPlatformTest, DesktopFacts) {
  EXPECT_FALSE(Platform->DefaultFontFamily().empty());
  // ModuleFileName gives the name of the test program, and three bytes that are no PNG decode to
  // nullptr.
  EXPECT_EQ(Platform->ModuleFileName(), "gtk_tests");
  const unsigned char notPng[] = {1, 2, 3};
  EXPECT_EQ(Platform->DecodePng(notPng), nullptr);
}

}  // namespace
