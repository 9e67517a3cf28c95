/*
 * Runs a main loop driven by the test. Queued calls, timers, descriptor watches and host lookups
 * all take ids from one counter, so Remove can erase an id from every table. Queued calls wait in
 * two deques guarded by FQueueLock, with BeforeFrame calls taken first; cancellable calls are also
 * listed in FLiveQueued and are dropped once they are gone from it. Timers fire only in
 * AdvanceTime, against the virtual clock FNow. Watches fire only in PollDescriptors. Both of these
 * drain the queue before and after their work.
 */
#include "backends/headless/headless_loop.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#endif

#include <chrono>
#include <stdexcept>
#include <thread>

namespace headless {

// FPrevious is captured before SetMainThread, so the destructor can restore whatever services were
// installed before.
THeadlessLoop::THeadlessLoop()
    : FLookups(*this, nullptr), FPrevious(rtl::HasMainThread() ? &rtl::MainThread() : nullptr) {
  rtl::SetMainThread(this);
}

THeadlessLoop::~THeadlessLoop() { rtl::SetMainThread(FPrevious); }

void THeadlessLoop::Queue(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(FQueueLock);
  // Id 0 marks a call that Remove cannot cancel; real ids start at 1.
  FQueue.push_back({0, std::move(callback)});
}

rtl::TLoopSource THeadlessLoop::QueueCancellable(std::function<void()> callback, rtl::TQueuePriority priority) {
  const rtl::TLoopSource id = FNextId++;
  FLiveQueued.insert(id);
  std::lock_guard<std::mutex> lock(FQueueLock);
  (priority == rtl::TQueuePriority::BeforeFrame ? FBeforeFrame : FQueue).push_back({id, std::move(callback)});
  return id;
}

rtl::TLoopSource THeadlessLoop::AddTimer(unsigned intervalMs, std::function<void()> callback, bool once) {
  const rtl::TLoopSource id = FNextId++;
  // Due is on the virtual clock: at FNow 100, an interval of 30 is due at 130.
  FTimeouts[id] = {intervalMs, FNow + intervalMs, std::move(callback), once};
  return id;
}

rtl::TLoopSource THeadlessLoop::AddTimeout(unsigned intervalMs, std::function<void()> callback) {
  return AddTimer(intervalMs, std::move(callback), false);
}

rtl::TLoopSource THeadlessLoop::AddOneShot(unsigned delayMs, std::function<void()> callback) {
  return AddTimer(delayMs, std::move(callback), true);
}

rtl::TLoopSource THeadlessLoop::ResolveHost(const std::string& host, const std::string& port,
                                            std::function<void(rtl::THostAddresses)> onResolved) {
  const rtl::TLoopSource id = FNextId++;
  FLookups.Start(id, host, port, std::move(onResolved));
  return id;
}

rtl::TLoopSource THeadlessLoop::WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) {
  rtl::TLoopSource id = FNextId++;
  FWatches[id] = {descriptor, std::move(onReady)};
  return id;
}

// Ids are unique across every kind of source, so erasing the id from each table affects only that
// one source.
void THeadlessLoop::Remove(rtl::TLoopSource source) {
  FTimeouts.erase(source);
  FWatches.erase(source);
  FLiveQueued.erase(source);
  FLookups.Cancel(source);
}

bool THeadlessLoop::TakeQueued(TQueued& next) {
  std::lock_guard<std::mutex> lock(FQueueLock);
  auto& from = FBeforeFrame.empty() ? FQueue : FBeforeFrame;
  if (from.empty()) return false;
  next = std::move(from.front());
  from.pop_front();
  return true;
}

void THeadlessLoop::RunQueued() {
  // One at a time and unlocked: a callback may queue the next one, and a
  // BeforeFrame call it queues goes ahead of those already waiting.
  for (TQueued next; TakeQueued(next);) {
    // A cancellable call whose id was removed is skipped. Erasing its id here also makes a later
    // Remove of it do nothing.
    if (next.Id && !FLiveQueued.erase(next.Id)) continue;  // removed
    rtl::RunGuarded(next.Callback);
  }
}

void THeadlessLoop::AdvanceTime(std::uint64_t ms) {
  const std::uint64_t end = FNow + ms;
  for (;;) {
    RunQueued();
    auto next = FTimeouts.end();
    for (auto it = FTimeouts.begin(); it != FTimeouts.end(); ++it)
      if (it->second.Due <= end && (next == FTimeouts.end() || it->second.Due < next->second.Due)) next = it;
    if (next == FTimeouts.end()) break;
    FNow = next->second.Due;
    // Due moves forward before the callback runs. An interval of 0 advances by 1 (due 5 becomes
    // 6), so a zero-interval timer cannot fire forever at one instant.
    next->second.Due += next->second.Interval ? next->second.Interval : 1;
    // Copy: the callback may remove its own timeout.
    auto callback = next->second.Callback;
    if (next->second.Once) FTimeouts.erase(next);
    rtl::RunGuarded(callback);
  }
  // The clock ends exactly at end even when no timer was due.
  FNow = end;
  RunQueued();
}

#if defined(_WIN32)
// On Windows a watched descriptor is a waitable HANDLE (an event, a pipe's
// overlapped event...): wait for the first, then ask each of the others
// without waiting, so that every ready one is dispatched in one poll as
// poll() does. WaitForMultipleObjects takes at most 64 handles.
std::vector<std::size_t> THeadlessLoop::ReadyWatches(const std::vector<rtl::TNativeDescriptor>& descriptors, int timeoutMs) {
  std::vector<std::size_t> ready;
  if (descriptors.empty()) return ready;
  if (descriptors.size() > MAXIMUM_WAIT_OBJECTS) throw std::length_error("too many watched handles");
  std::vector<HANDLE> handles;
  for (auto d : descriptors) handles.push_back(reinterpret_cast<HANDLE>(d));
  DWORD first = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                       static_cast<DWORD>(timeoutMs));
  // Timeout, failure and abandonment codes all fall outside the signalled range, and none of them
  // reports a ready handle.
  if (first >= WAIT_OBJECT_0 + handles.size()) return ready;
  // Indexes below first need no check, because the wait reports the lowest signalled index.
  for (std::size_t i = first - WAIT_OBJECT_0; i < handles.size(); ++i)
    if (i == first - WAIT_OBJECT_0 || WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0) ready.push_back(i);
  return ready;
}
#else
std::vector<std::size_t> THeadlessLoop::ReadyWatches(const std::vector<rtl::TNativeDescriptor>& descriptors, int timeoutMs) {
  std::vector<std::size_t> ready;
  if (descriptors.empty()) return ready;
  std::vector<pollfd> fds;
  for (auto d : descriptors) fds.push_back({static_cast<int>(d), POLLIN, 0});
  // Any returned event counts as ready, errors and hang-ups included. A timeout or a poll failure
  // reports nothing.
  if (poll(fds.data(), fds.size(), timeoutMs) > 0)
    for (std::size_t i = 0; i < fds.size(); ++i)
      if (fds[i].revents) ready.push_back(i);
  return ready;
}
#endif

bool THeadlessLoop::PollDescriptors(int timeoutMs) {
  RunQueued();
  std::vector<rtl::TNativeDescriptor> descriptors;
  std::vector<rtl::TLoopSource> ids;
  // Descriptors and ids are snapshotted, so callbacks that add or remove watches do not disturb
  // this pass.
  for (auto& [id, watch] : FWatches) {
    descriptors.push_back(watch.Descriptor);
    ids.push_back(id);
  }
  bool dispatched = false;
  for (std::size_t i : ReadyWatches(descriptors, timeoutMs)) {
    auto it = FWatches.find(ids[i]);
    if (it == FWatches.end()) continue;  // removed by an earlier callback
    // Copied, because the callback may remove its own watch.
    auto callback = it->second.Callback;
    rtl::RunGuarded(callback);
    dispatched = true;
  }
  RunQueued();
  return dispatched;
}

bool THeadlessLoop::PollUntil(const std::function<bool()>& predicate, int realTimeoutMs) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(realTimeoutMs);
  while (!predicate()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) return predicate();
    // With no watches and no pending lookups, nothing can change the predicate's answer, so
    // waiting would only burn the timeout.
    if (FWatches.empty() && !FLookups.Pending()) return predicate();
    // With no descriptors ReadyWatches returns at once, so this short sleep waits for lookup
    // answers without spinning.
    if (FWatches.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Each wait is capped at 50 ms, so the predicate is checked again at least that often.
    PollDescriptors(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

}  // namespace headless
