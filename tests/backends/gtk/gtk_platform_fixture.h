#pragma once
// One GTK platform for each suite of the test program, as in the program
// (GTK opens its display once); without a display every test is skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "backends/linux/gtk/gtk_loop.h"
#include "backends/linux/gtk/gtk_platform.h"

class TGtkPlatformTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    Platform = new linux_gtk::TGtkPlatform();
    fmx::SetPlatform(Platform);
  }
  static void TearDownTestSuite() {
    if (Platform) fmx::SetPlatform(nullptr);
    delete Platform;
    Platform = nullptr;
  }
  void SetUp() override {
    if (!Platform) GTEST_SKIP() << "no display";
  }
  // Runs the loop until done() holds, for at most ms of real time: patience
  // only, so that a loop that never gets there ends the test.
  static bool RunUntil(const std::function<bool()>& done, unsigned ms = 5000) {
    bool late = false;
    auto& loop = static_cast<linux_gtk::TGtkLoop&>(Platform->Loop());
    auto timer = loop.AddTimeout(ms, [&] { late = true; });
    loop.RunUntil([&] { return late || done(); });
    loop.Remove(timer);
    return done();
  }
  static inline linux_gtk::TGtkPlatform* Platform = nullptr;
};
