// The Win32 message loop: timers, handle watches, callbacks queued from
// other threads, and the modal loop of the framework's dialog on a real
// window.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "backends/windows/win32/win32_loop.h"
#include "backends/windows/win32/win32_platform.h"
#include "fmx/dialogs.h"
#include "rtl/exception.h"

namespace {

TEST(Win32Loop, TimersRepeatUntilRemovedEvenFromTheirOwnCallback) {
  win32::TWin32Loop loop;
  int ticks = 0;
  rtl::TLoopSource timer = 0;
  timer = loop.AddTimeout(10, [&] {
    if (++ticks == 3) {
      loop.Remove(timer);
      // A second Remove of the same source is harmless.
      loop.Remove(timer);
      loop.Quit();
    }
  });
  loop.Run();
  EXPECT_EQ(ticks, 3);
}

TEST(Win32Loop, QueueFromAnotherThreadWakesTheLoopAndRunsInOrder) {
  win32::TWin32Loop loop;
  std::vector<int> order;
  const DWORD uiThread = GetCurrentThreadId();
  std::atomic<bool> onUiThread{true};
  std::thread other([&] {
    for (int i = 0; i < 100; ++i)
      loop.Queue([&, i] {
        if (GetCurrentThreadId() != uiThread) onUiThread = false;
        order.push_back(i);
        if (i == 99) loop.Quit();
      });
  });
  loop.Run();
  other.join();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[std::size_t(i)], i);
  EXPECT_TRUE(onUiThread);
}

TEST(Win32Loop, HandleWatchRunsWhenTheHandleIsSignalled) {
  win32::TWin32Loop loop;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  int calls = 0;
  rtl::TLoopSource watch = loop.WatchDescriptor(reinterpret_cast<rtl::TNativeDescriptor>(event), [&] {
    ++calls;
    loop.Remove(watch);
    loop.Quit();
  });
  std::thread signaller([&] {
    Sleep(20);
    SetEvent(event);
  });
  loop.Run();
  signaller.join();
  EXPECT_EQ(calls, 1);
  CloseHandle(event);
  EXPECT_THROW(loop.WatchDescriptor(0, [] {}), rtl::Exception);
}

TEST(Win32Loop, AnErrorInACallbackGoesToTheLoopsHandlerAndTheLoopGoesOn) {
  win32::TWin32Loop loop;
  int errors = 0;
  rtl::SetLoopExceptionHandler([&](std::exception_ptr) { ++errors; });
  loop.Queue([] { throw rtl::Exception("boom"); });
  loop.Queue([&] { loop.Quit(); });
  loop.Run();
  rtl::SetLoopExceptionHandler(nullptr);
  EXPECT_EQ(errors, 1);
}

TEST(Win32Platform, TheErrorDialogRunsModalUntilReturnDismissesIt) {
  win32::TWin32Platform platform;
  bool sawDialog = false;
  // What a user does: the dialog shows, Return closes it.
  platform.Loop().AddTimeout(50, [&] {
    HWND dialog = FindWindowW(nullptr, L"Erreur");
    if (!dialog) return;
    sawDialog = IsWindowVisible(dialog);
    PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);
  });
  fmx::ShowMessageBox("Erreur", "Aucune caméra n'a de torche.", nullptr);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(FindWindowW(nullptr, L"Erreur") && IsWindowVisible(FindWindowW(nullptr, L"Erreur")), false);
}

}  // namespace
