#pragma once
// A message loop under the test's control: time stands still until the test
// advances it, queued callbacks run when the test pumps, and descriptors are
// polled only when the test asks, for at most the time it gives.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "rtl/main_thread.h"

namespace headless {

class THeadlessLoop : public rtl::IMainThreadServices {
public:
  THeadlessLoop();
  ~THeadlessLoop() override;

  void Queue(std::function<void()> callback) override;
  rtl::TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) override;
  rtl::TLoopSource WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) override;
  void Remove(rtl::TLoopSource source) override;

  // Runs every queued callback, including those queued meanwhile.
  void RunQueued();
  // Moves the virtual clock forward, firing due timeouts in time order.
  void AdvanceTime(std::uint64_t ms);
  std::uint64_t Now() const { return FNow; }
  // Waits up to timeoutMs of real time for watched descriptors, dispatches
  // the ready ones and the queue; returns whether anything was dispatched.
  bool PollDescriptors(int timeoutMs);
  // Polls until predicate holds or realTimeoutMs passes; returns predicate().
  bool PollUntil(const std::function<bool()>& predicate, int realTimeoutMs);

  std::size_t ActiveTimeouts() const { return FTimeouts.size(); }
  std::size_t ActiveWatches() const { return FWatches.size(); }

private:
  struct TTimeout {
    unsigned Interval;
    std::uint64_t Due;
    std::function<void()> Callback;
  };
  struct TWatch {
    rtl::TNativeDescriptor Descriptor;
    std::function<void()> Callback;
  };
  // Indexes of the descriptors that are ready, waiting up to timeoutMs.
  static std::vector<std::size_t> ReadyWatches(const std::vector<rtl::TNativeDescriptor>& descriptors, int timeoutMs);

  std::uint64_t FNow = 0;
  rtl::TLoopSource FNextId = 1;
  std::map<rtl::TLoopSource, TTimeout> FTimeouts;
  std::map<rtl::TLoopSource, TWatch> FWatches;
  std::vector<std::function<void()>> FQueue;
  rtl::IMainThreadServices* FPrevious;
};

}  // namespace headless
