#pragma once
// The user-interface thread's message loop on Win32. It sleeps in
// MsgWaitForMultipleObjectsEx until a message, a timer or a watched handle
// needs it, so an idle program never wakes. Queued callbacks and timers
// arrive as messages to a message-only window, which also makes them run
// inside the system's own modal loops (a window being moved, a MessageBox).
// The queued calls wait behind one posted message, so they run before the
// paint and timer messages that the system makes only when no other waits;
// the BeforeFrame ones run first. What is queued while they run waits for a
// timer message, after input and painting: a flood of queued calls never
// starves WM_PAINT. Host names are looked up on threads of
// their own (rtl/host_lookup.h).

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "rtl/host_lookup.h"
#include "rtl/main_thread.h"

namespace win32 {

struct TQueued {
  rtl::TLoopSource Id;  // 0: not cancellable
  std::function<void()> Callback;
};

// The system's blocking lookup (getaddrinfo), for the lookup threads.
rtl::THostAddresses ResolveWithSystem(const std::string& host, const std::string& port);

class TWin32Loop : public rtl::IMainThreadServices {
public:
  // On the user-interface thread; throws rtl::Exception when the system
  // refuses the message window.
  TWin32Loop();
  ~TWin32Loop() override;
  TWin32Loop(const TWin32Loop&) = delete;
  TWin32Loop& operator=(const TWin32Loop&) = delete;

  void Queue(std::function<void()> callback) override;
  rtl::TLoopSource QueueCancellable(std::function<void()> callback, rtl::TQueuePriority priority) override;
  rtl::TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) override;
  rtl::TLoopSource AddOneShot(unsigned delayMs, std::function<void()> callback) override;
  // descriptor: a waitable HANDLE (an event, a process, a change
  // notification); onReady runs each time the loop finds it signalled.
  rtl::TLoopSource WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) override;
  rtl::TLoopSource ResolveHost(const std::string& host, const std::string& port,
                               std::function<void(rtl::THostAddresses)> onResolved) override;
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
  rtl::TLoopSource AddTimer(unsigned intervalMs, std::function<void()> callback, bool once);
  void Enqueue(std::deque<TQueued>& queue, rtl::TLoopSource id, std::function<void()> callback);

  HWND FWindow = nullptr;
  bool FQuit = false;
  rtl::TLoopSource FNextId = 1;
  struct TTimer {
    std::function<void()> Callback;
    bool Once;
  };
  std::map<rtl::TLoopSource, TTimer> FTimers;
  struct TWatch {
    HANDLE Handle;
    std::function<void()> Callback;
  };
  std::map<rtl::TLoopSource, TWatch> FWatches;

  // Filled from any thread.
  std::mutex FQueueLock;
  std::deque<TQueued> FQueue;
  std::deque<TQueued> FBeforeFrame;
  bool FWakePosted = false;  // a message or the timer will run the queue
  rtl::TLoopSource FLastServed = 0;  // the watch whose callback ran last
  // Cancellable calls queued and neither run nor removed.
  std::set<rtl::TLoopSource> FLiveQueued;
  rtl::THostLookups FLookups;
};

}  // namespace win32
