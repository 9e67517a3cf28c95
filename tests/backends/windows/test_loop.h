#pragma once
// A user-interface loop for the Windows adapter tests. Unlike the headless
// loop, its queue takes callbacks from any thread, as the system's event
// threads post to it; the test's own thread is the user-interface thread and
// runs what was queued when it waits. Timeouts follow a virtual clock.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "rtl/main_thread.h"

namespace wintest {

class TTestLoop : public rtl::IMainThreadServices {
public:
  TTestLoop() : FPrevious(rtl::HasMainThread() ? &rtl::MainThread() : nullptr), FThread(GetCurrentThreadId()) {
    rtl::SetMainThread(this);
  }
  ~TTestLoop() override { rtl::SetMainThread(FPrevious); }

  void Queue(std::function<void()> callback) override {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FQueue.push_back(std::move(callback));
    }
    FWake.notify_all();
  }
  rtl::TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) override {
    const rtl::TLoopSource id = FNextId++;
    FTimeouts[id] = {intervalMs, FNow + intervalMs, std::move(callback)};
    return id;
  }
  rtl::TLoopSource WatchDescriptor(rtl::TNativeDescriptor, std::function<void()>) override { return 0; }
  void Remove(rtl::TLoopSource source) override { FTimeouts.erase(source); }

  // Runs what is queued now and what that queues in turn.
  void RunQueued() {
    for (;;) {
      std::deque<std::function<void()>> batch;
      {
        std::lock_guard<std::mutex> lock(FMutex);
        batch.swap(FQueue);
      }
      if (batch.empty()) return;
      for (auto& callback : batch) rtl::RunGuarded(callback);
    }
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
      std::unique_lock<std::mutex> lock(FMutex);
      FWake.wait_until(lock, std::min(deadline, clock::now() + std::chrono::milliseconds(5)),
                       [&] { return !FQueue.empty(); });
    }
  }
  // Moves the virtual clock, firing due timeouts in order.
  void AdvanceTime(std::uint64_t ms) {
    const std::uint64_t end = FNow + ms;
    for (;;) {
      RunQueued();
      auto next = FTimeouts.end();
      for (auto it = FTimeouts.begin(); it != FTimeouts.end(); ++it)
        if (it->second.Due <= end && (next == FTimeouts.end() || it->second.Due < next->second.Due)) next = it;
      if (next == FTimeouts.end()) break;
      FNow = next->second.Due;
      next->second.Due += next->second.Interval ? next->second.Interval : 1;
      auto callback = next->second.Callback;
      rtl::RunGuarded(callback);
    }
    FNow = end;
    RunQueued();
  }
  std::size_t ActiveTimeouts() const { return FTimeouts.size(); }
  bool OnLoopThread() const { return GetCurrentThreadId() == FThread; }

private:
  struct TTimeout {
    unsigned Interval;
    std::uint64_t Due;
    std::function<void()> Callback;
  };
  rtl::IMainThreadServices* FPrevious;
  DWORD FThread;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FQueue;
  std::map<rtl::TLoopSource, TTimeout> FTimeouts;
  rtl::TLoopSource FNextId = 1;
  std::uint64_t FNow = 0;
};

}  // namespace wintest
