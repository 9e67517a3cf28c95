#pragma once
// The user-interface thread's message loop on Win32. It sleeps in
// MsgWaitForMultipleObjectsEx until a message, a timer or a watched handle
// needs it, so an idle program never wakes. Queued callbacks and timers
// arrive as messages to a message-only window, which also makes them run
// inside the system's own modal loops (a window being moved, a MessageBox).

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "rtl/main_thread.h"

namespace win32 {

class TWin32Loop : public rtl::IMainThreadServices {
public:
  // On the user-interface thread; throws rtl::Exception when the system
  // refuses the message window.
  TWin32Loop();
  ~TWin32Loop() override;
  TWin32Loop(const TWin32Loop&) = delete;
  TWin32Loop& operator=(const TWin32Loop&) = delete;

  void Queue(std::function<void()> callback) override;
  rtl::TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) override;
  // descriptor: a waitable HANDLE (an event, a process, a change
  // notification); onReady runs each time the loop finds it signalled.
  rtl::TLoopSource WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) override;
  void Remove(rtl::TLoopSource source) override;

  // Dispatches until Quit.
  void Run();
  void Quit();
  // Dispatches until finished() holds or Quit, for modal dialogs.
  void RunUntil(const std::function<bool()>& finished);
  bool Quitting() const { return FQuit; }

private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Waits for one message, timer or handle and dispatches what is there.
  void Iterate();
  void RunQueued();
  void FireTimer(UINT_PTR id);

  HWND FWindow = nullptr;
  bool FQuit = false;
  rtl::TLoopSource FNextId = 1;
  std::map<rtl::TLoopSource, std::function<void()>> FTimers;
  struct TWatch {
    HANDLE Handle;
    std::function<void()> Callback;
  };
  std::map<rtl::TLoopSource, TWatch> FWatches;

  // Filled from any thread.
  std::mutex FQueueLock;
  std::vector<std::function<void()>> FQueue;
  bool FWakePosted = false;
};

}  // namespace win32
