#pragma once
// The headless loop for the Windows adapter tests, which also waits in real
// time: the system's event threads post to its queue from their own threads,
// and the test's thread, the user-interface thread, runs what they posted
// while it waits for an outcome. Timeouts follow the headless loop's virtual
// clock.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "backends/headless/headless_loop.h"

namespace wintest {

class TTestLoop : public headless::THeadlessLoop {
public:
  TTestLoop() : FThread(GetCurrentThreadId()) {}

  void Queue(std::function<void()> callback) override {
    headless::THeadlessLoop::Queue(std::move(callback));
    {
      std::lock_guard<std::mutex> lock(FWakeLock);
      FPosted = true;
    }
    FWake.notify_all();
  }

  // Runs queued callbacks until predicate holds or timeoutMs of real time
  // pass. The predicate may watch another thread's work, so it is asked again
  // at short intervals too.
  bool WaitFor(const std::function<bool()>& predicate, int timeoutMs = 5000) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      RunQueued();
      if (predicate()) return true;
      if (clock::now() >= deadline) return false;
      std::unique_lock<std::mutex> lock(FWakeLock);
      FWake.wait_until(lock, std::min(deadline, clock::now() + std::chrono::milliseconds(5)), [&] { return FPosted; });
      FPosted = false;
    }
  }
  bool OnLoopThread() const { return GetCurrentThreadId() == FThread; }

private:
  DWORD FThread;
  std::mutex FWakeLock;
  std::condition_variable FWake;
  bool FPosted = false;
};

}  // namespace wintest
