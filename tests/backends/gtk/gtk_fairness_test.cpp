// A descriptor that never stops being readable, as a peer flooding gpsd's
// port makes it, against a real GTK window on the real loop: the window
// must keep drawing, and the flood must get a bounded number of calls a
// frame. Bounds are in frames and calls, not in time, so a busy machine
// makes the test slower, never wrong.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "backends/linux/gtk/gtk_loop.h"
#include "backends/linux/gtk/gtk_platform.h"
#include "backends/linux/gtk/gtk_window.h"

namespace {

using fmx::TRectF;

class TPaintRecorder : public fmx::IWindowHost {
public:
  std::vector<TRectF> Painted;
  void PaintWindow(fmx::TCanvas& canvas, const TRectF& dirty) override {
    Painted.push_back(dirty);
    canvas.FillRect({0, 0, 2000, 2000}, {fmx::TBrushKind::Solid, 0xFF282F3B, {}}, 1);
  }
  void ClientResized(float, float, float) override {}
  void PointerEvent(const fmx::TPointerEvent&) override {}
  void KeyDown(const fmx::TKeyEvent&) override {}
  void CloseRequested() override {}
  bool PaintedSince(std::size_t from, const TRectF& rect) const {
    for (std::size_t i = from; i < Painted.size(); ++i) {
      const TRectF& p = Painted[i];
      if (p.Left <= rect.Left && p.Top <= rect.Top && p.Right >= rect.Right && p.Bottom >= rect.Bottom) return true;
    }
    return false;
  }
};

// Always readable: each call takes one byte and puts one back, and moves a
// label on the window, as each distinct position report would.
class TFlood {
public:
  TFlood(rtl::IMainThreadServices& loop, fmx::IPlatformWindow& window) : FLoop(loop) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, FEnds) != 0) std::abort();
    const char bytes[64] = {};
    if (write(FEnds[1], bytes, sizeof bytes) != sizeof bytes) std::abort();
    FWatch = loop.WatchDescriptor(FEnds[0], [this, &window] {
      char c;
      if (read(FEnds[0], &c, 1) != 1 || write(FEnds[1], &c, 1) != 1) std::abort();
      ++Calls;
      window.Invalidate(TRectF::FromSize(10, 240 + Calls % 3 * 37, 381, 37));
    });
  }
  ~TFlood() {
    FLoop.Remove(FWatch);
    close(FEnds[0]);
    close(FEnds[1]);
  }
  int Calls = 0;

private:
  rtl::IMainThreadServices& FLoop;
  int FEnds[2];
  rtl::TLoopSource FWatch;
};

class GtkFairness : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
      Platform = new linux_gtk::TGtkPlatform();
      fmx::SetPlatform(Platform);
    }
  }
  static void TearDownTestSuite() {
    fmx::SetPlatform(nullptr);
    delete Platform;
    Platform = nullptr;
  }
  void SetUp() override {
    if (!Platform) GTEST_SKIP() << "no display";
  }
  // Patience only: a loop that never draws again would keep the test
  // forever. The bounds checked are in frames and calls.
  static bool RunUntil(const std::function<bool()>& done) {
    bool late = false;
    auto& loop = static_cast<linux_gtk::TGtkLoop&>(Platform->Loop());
    auto timer = loop.AddTimeout(30000, [&] { late = true; });
    loop.RunUntil([&] { return late || done(); });
    loop.Remove(timer);
    return done();
  }
  static inline linux_gtk::TGtkPlatform* Platform = nullptr;
};

TEST_F(GtkFairness, AFloodedDescriptorGetsACallAFrameAndTheWindowKeepsDrawing) {
  TPaintRecorder host;
  auto window = Platform->CreatePlatformWindow(host, fmx::TWindowKind::Main, nullptr);
  auto& gtk = dynamic_cast<linux_gtk::TGtkWindow&>(*window);
  window->SetClientSize(401, 568);
  window->Show();
  ASSERT_TRUE(RunUntil([&] { return !host.Painted.empty(); }));
  int frames = 0;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gtk.Native()));
  ASSERT_NE(clock, nullptr);
  const gulong counting = g_signal_connect(
      clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer n) { ++*static_cast<int*>(n); }), &frames);

  TFlood flood(Platform->Loop(), *window);
  // What the user does meanwhile reaches the screen before the flood has
  // had more than a call or two.
  for (int i = 0; i < 10; ++i) {
    const TRectF touched = TRectF::FromSize(320, 17 + i, 66, 28);
    const std::size_t from = host.Painted.size();
    const int callsBefore = flood.Calls;
    window->Invalidate(touched);
    ASSERT_TRUE(RunUntil([&] { return host.PaintedSince(from, touched); })) << "never painted during the flood";
    EXPECT_LE(flood.Calls - callsBefore, 2) << "calls of the flooded watch between an invalidation and its paint";
  }
  // And GTK draws frame after frame, the flood getting about one call each.
  const int framesBefore = frames, callsBefore = flood.Calls;
  ASSERT_TRUE(RunUntil([&] { return frames >= framesBefore + 30; })) << "GTK stopped drawing frames";
  EXPECT_GT(flood.Calls, callsBefore) << "the flooded watch starved";
  EXPECT_LE(flood.Calls - callsBefore, 2 * (frames - framesBefore) + 2) << "calls of the flooded watch in "
                                                                         << frames - framesBefore << " frames";
  g_signal_handler_disconnect(clock, counting);
}

}  // namespace
