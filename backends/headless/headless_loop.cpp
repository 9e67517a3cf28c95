#include "backends/headless/headless_loop.h"

#include <poll.h>

#include <chrono>

namespace headless {

THeadlessLoop::THeadlessLoop() : FPrevious(rtl::HasMainThread() ? &rtl::MainThread() : nullptr) {
  rtl::SetMainThread(this);
}

THeadlessLoop::~THeadlessLoop() { rtl::SetMainThread(FPrevious); }

void THeadlessLoop::Queue(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(FQueueLock);
  FQueue.push_back(std::move(callback));
}

rtl::TLoopSource THeadlessLoop::AddTimeout(unsigned intervalMs, std::function<void()> callback) {
  rtl::TLoopSource id = FNextId++;
  FTimeouts[id] = {intervalMs, FNow + intervalMs, std::move(callback)};
  return id;
}

rtl::TLoopSource THeadlessLoop::WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) {
  rtl::TLoopSource id = FNextId++;
  FWatches[id] = {descriptor, std::move(onReady)};
  return id;
}

void THeadlessLoop::Remove(rtl::TLoopSource source) {
  FTimeouts.erase(source);
  FWatches.erase(source);
}

void THeadlessLoop::RunQueued() {
  for (;;) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(FQueueLock);
      batch.swap(FQueue);
    }
    if (batch.empty()) return;
    // Unlocked: a callback may queue the next one.
    for (auto& callback : batch) rtl::RunGuarded(callback);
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
    next->second.Due += next->second.Interval ? next->second.Interval : 1;
    // Copy: the callback may remove its own timeout.
    auto callback = next->second.Callback;
    rtl::RunGuarded(callback);
  }
  FNow = end;
  RunQueued();
}

bool THeadlessLoop::PollDescriptors(int timeoutMs) {
  RunQueued();
  std::vector<pollfd> fds;
  std::vector<rtl::TLoopSource> ids;
  for (auto& [id, watch] : FWatches) {
    fds.push_back({static_cast<int>(watch.Descriptor), POLLIN, 0});
    ids.push_back(id);
  }
  bool dispatched = false;
  if (poll(fds.data(), fds.size(), fds.empty() ? 0 : timeoutMs) > 0) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      auto it = FWatches.find(ids[i]);
      if (it == FWatches.end()) continue;  // removed by an earlier callback
      auto callback = it->second.Callback;
      rtl::RunGuarded(callback);
      dispatched = true;
    }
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
    if (FWatches.empty()) return predicate();
    PollDescriptors(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

}  // namespace headless
