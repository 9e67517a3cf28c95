// The Win32 message loop: timers, handle watches, callbacks queued from
// other threads, and the modal loop of the framework's dialog on a real
// window.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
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

// A plain visible window that counts its paints.
class TPaintCounter {
public:
  TPaintCounter() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VeloriaPaintCounter";
    RegisterClassW(&wc);
    FWindow = CreateWindowExW(0, wc.lpszClassName, L"flood", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                              wc.hInstance, nullptr);
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(FWindow, SW_SHOWNOACTIVATE);
  }
  ~TPaintCounter() { DestroyWindow(FWindow); }
  HWND Window() const { return FWindow; }
  int Paints = 0;

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TPaintCounter*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      if (self) ++self->Paints;
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HWND FWindow;
};

// Runs the loop until done() holds or a minute has passed: patience only,
// the bounds checked are in calls and ticks.
bool RunUntil(win32::TWin32Loop& loop, const std::function<bool()>& done) {
  const ULONGLONG giveUp = GetTickCount64() + 60000;
  loop.RunUntil([&] { return done() || GetTickCount64() > giveUp; });
  return done();
}

// A handle that stays signalled and whose every call moves something on the
// window, as a report would: the window paints within a couple of calls of
// each invalidation, and timers (which the system makes only when no paint
// is due) keep ticking.
TEST(Win32Loop, ASignalledHandleThatKeepsInvalidatingTheWindowLeavesRoomForPaintsAndTimers) {
  win32::TWin32Loop loop;
  TPaintCounter window;
  HANDLE always = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  int calls = 0, ticks = 0;
  const rtl::TLoopSource watch = loop.WatchDescriptor(reinterpret_cast<rtl::TNativeDescriptor>(always), [&] {
    ++calls;
    InvalidateRect(window.Window(), nullptr, FALSE);
  });
  const rtl::TLoopSource timer = loop.AddTimeout(15, [&] { ++ticks; });
  for (int i = 0; i < 10; ++i) {
    const int paints = window.Paints, callsBefore = calls;
    RECT r{0, i, 50, i + 10};
    InvalidateRect(window.Window(), &r, FALSE);
    ASSERT_TRUE(RunUntil(loop, [&] { return window.Paints > paints; })) << "no paint during the flood";
    EXPECT_LE(calls - callsBefore, 2) << "calls of the signalled handle between an invalidation and its paint";
  }
  EXPECT_TRUE(RunUntil(loop, [&] { return ticks >= 5; })) << "the timer starved";
  loop.Remove(watch);
  loop.Remove(timer);
  CloseHandle(always);
}

// Another thread queues calls faster than the loop can run them (each one
// invalidates the window, as a report would): paints and timers still get
// their turns.
TEST(Win32Loop, QueuedCallsFasterThanTheLoopRunsThemLeaveRoomForPaintsAndTimers) {
  win32::TWin32Loop loop;
  TPaintCounter window;
  std::atomic<bool> stop{false};
  std::atomic<long> queued{0}, ran{0};
  std::thread flood([&] {
    while (!stop) {
      // Ahead of the loop by fifty thousand calls at most, to bound the
      // memory that the test takes.
      if (queued - ran > 50000) {
        Sleep(1);
        continue;
      }
      ++queued;
      loop.Queue([&] {
        ++ran;
        InvalidateRect(window.Window(), nullptr, FALSE);
      });
    }
  });
  int ticks = 0;
  const rtl::TLoopSource timer = loop.AddTimeout(15, [&] { ++ticks; });
  for (int i = 0; i < 10; ++i) {
    const int paints = window.Paints;
    RECT r{0, i, 50, i + 10};
    InvalidateRect(window.Window(), &r, FALSE);
    ASSERT_TRUE(RunUntil(loop, [&] { return window.Paints > paints; })) << "no paint during the flood";
  }
  EXPECT_TRUE(RunUntil(loop, [&] { return ticks >= 5; })) << "the timer starved";
  EXPECT_GT(ran, 0) << "the queued calls starved";
  stop = true;
  flood.join();
  loop.Remove(timer);
}

TEST(Win32Platform, TheErrorDialogRunsModalUntilReturnDismissesIt) {
  win32::TWin32Platform platform;
  fmx::SetPlatform(&platform);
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
  fmx::SetPlatform(nullptr);
}

}  // namespace
