#pragma once
// A message loop under the test's control: time stands still until the test
// advances it, queued callbacks run when the test pumps, and descriptors are
// polled only when the test asks, for at most the time it gives, and host
// names are looked up on other threads by the resolver the test gives (none:
// every name is unknown), their answers queued like any call. Queue may be
// called from any thread, as sensor and camera services call it from their
// own; everything else belongs to the test's thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "rtl/host_lookup.h"
#include "rtl/main_thread.h"

namespace headless {

class THeadlessLoop : public rtl::IMainThreadServices {
public:
  THeadlessLoop();
  ~THeadlessLoop() override;

  void Queue(std::function<void()> callback) override;
  rtl::TLoopSource QueueCancellable(std::function<void()> callback, rtl::TQueuePriority priority) override;
  rtl::TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) override;
  rtl::TLoopSource AddOneShot(unsigned delayMs, std::function<void()> callback) override;
  rtl::TLoopSource WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) override;
  rtl::TLoopSource ResolveHost(const std::string& host, const std::string& port,
                               std::function<void(rtl::THostAddresses)> onResolved) override;
  void Remove(rtl::TLoopSource source) override;

  // The blocking lookup that ResolveHost runs on another thread from now on.
  void SetResolver(rtl::TBlockingResolver resolver) { FLookups.SetResolver(std::move(resolver)); }

  // Runs every queued callback, including those queued meanwhile.
  void RunQueued();
  // Moves the virtual clock forward, firing due timeouts in time order.
  void AdvanceTime(std::uint64_t ms);
  std::uint64_t Now() const { return FNow; }
  // Waits up to timeoutMs of real time for watched descriptors, dispatches
  // the ready ones and the queue; returns whether anything was dispatched.
  bool PollDescriptors(int timeoutMs);
  // Polls (and waits for lookups) until predicate holds or realTimeoutMs
  // passes; returns predicate().
  bool PollUntil(const std::function<bool()>& predicate, int realTimeoutMs);

  std::size_t ActiveTimeouts() const { return FTimeouts.size(); }
  std::size_t ActiveWatches() const { return FWatches.size(); }
  std::size_t PendingLookups() const { return FLookups.Pending(); }

private:
  struct TTimeout {
    unsigned Interval;
    std::uint64_t Due;
    std::function<void()> Callback;
    bool Once;
  };
  struct TQueued {
    rtl::TLoopSource Id;  // 0: not cancellable
    std::function<void()> Callback;
  };
  // The next queued call, BeforeFrame first; false when none waits.
  bool TakeQueued(TQueued& next);
  rtl::TLoopSource AddTimer(unsigned intervalMs, std::function<void()> callback, bool once);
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
  std::mutex FQueueLock;
  std::deque<TQueued> FQueue;
  std::deque<TQueued> FBeforeFrame;
  // Cancellable calls queued and neither run nor removed.
  std::set<rtl::TLoopSource> FLiveQueued;
  rtl::THostLookups FLookups;
  rtl::IMainThreadServices* FPrevious;
};

}  // namespace headless
