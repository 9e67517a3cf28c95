/*
 * Tests the headless loop, which the test drives by hand: RunQueued runs queued callbacks,
 * AdvanceTime moves the loop's clock and fires the timeouts due, and PollUntil waits for answers
 * that lookups post from other threads. The tests check the order of plain, cancellable and
 * before-frame calls, one-shot and repeating timeouts, removing sources at any point, and host
 * lookups through a settable resolver, including lookups removed or left behind by a destroyed
 * loop.
 */
#include "backends/headless/headless_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sensor and camera services queue from their own threads while the loop's
// thread pumps: nothing may be lost, run twice, run elsewhere or reordered.
TEST(HeadlessLoopQueue, TakesCallbacksFromSeveralThreadsWhileThePumpRuns) {
  headless::THeadlessLoop loop;
  // Four producers of 2000 callbacks each, 8000 in all.
  constexpr int Threads = 4, PerThread = 2000;
  const std::thread::id loopThread = std::this_thread::get_id();
  std::vector<std::vector<int>> seen(Threads);
  int ran = 0;
  bool elsewhere = false;
  std::atomic<int> started{0};

  std::vector<std::thread> producers;
  for (int t = 0; t < Threads; ++t)
    producers.emplace_back([&, t] {
      // Each producer waits until all have started, so that their queueing overlaps with each
      // other and with the pump.
      ++started;
      while (started < Threads) std::this_thread::yield();
      for (int i = 0; i < PerThread; ++i)
        loop.Queue([&, t, i] {
          seen[t].push_back(i);
          ++ran;
          elsewhere = elsewhere || std::this_thread::get_id() != loopThread;
        });
    });
  // Pumps while they queue; a lost callback would keep it here until the deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ran < Threads * PerThread && std::chrono::steady_clock::now() < deadline) {
    loop.RunQueued();
    std::this_thread::yield();
  }
  for (auto& p : producers) p.join();
  // After the producers are joined, one more pass runs anything queued after the last pump.
  loop.RunQueued();

  EXPECT_EQ(ran, Threads * PerThread);
  EXPECT_FALSE(elsewhere);
  for (int t = 0; t < Threads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t(PerThread)) << "thread " << t;
    // Callbacks from one thread must run in the order that thread queued them.
    for (int i = 0; i < PerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST(HeadlessLoopQueue, ACallbackMayQueueTheNextOne) {
  headless::THeadlessLoop loop;
  std::vector<int> order;
  loop.Queue([&] {
    order.push_back(1);
    // A callback queued while RunQueued runs still runs in that same call, after the one that
    // queued it.
    loop.Queue([&] { order.push_back(2); });
  });
  loop.RunQueued();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(HeadlessLoopTimeouts, AOneShotFiresOnceAtItsDelayUnlessRemovedFirst) {
  headless::THeadlessLoop loop;
  int fired = 0, removed = 0;
  loop.AddOneShot(100, [&] { ++fired; });
  // Both one-shots are due at 100; the second is removed at 99, just before it would fire.
  const rtl::TLoopSource cancelled = loop.AddOneShot(100, [&] { ++removed; });
  loop.AdvanceTime(99);
  loop.Remove(cancelled);
  EXPECT_EQ(fired, 0);
  loop.AdvanceTime(1);
  EXPECT_EQ(fired, 1);
  // A one-shot fires only once, however far time moves, and no timeout is left afterwards.
  loop.AdvanceTime(1000);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(loop.ActiveTimeouts(), 0u);
}

// Removing a source that already ran, or from inside its own callback,
// must neither fail nor touch a source made since.
TEST(HeadlessLoopTimeouts, RemovingAOneShotAfterOrWhileItRunsIsHarmless) {
  headless::THeadlessLoop loop;
  rtl::TLoopSource self = 0;
  int runs = 0;
  self = loop.AddOneShot(10, [&] {
    ++runs;
    // Removal from inside the running callback must be harmless.
    loop.Remove(self);
  });
  loop.AdvanceTime(10);
  // Removing again after it ran must not fail, and must not cancel the one-shot made next, which
  // still fires.
  loop.Remove(self);
  int later = 0;
  loop.AddOneShot(10, [&] { ++later; });
  loop.AdvanceTime(10);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(later, 1);
}

TEST(HeadlessLoopQueue, ACancelledCallNeverRunsAndTheOthersKeepTheirOrder) {
  headless::THeadlessLoop loop;
  std::vector<std::string> order;
  loop.Queue([&] { order.push_back("plain"); });
  const rtl::TLoopSource cancelled = loop.QueueCancellable([&] { order.push_back("cancelled"); }, rtl::TQueuePriority::Normal);
  loop.QueueCancellable([&] { order.push_back("normal"); }, rtl::TQueuePriority::Normal);
  loop.QueueCancellable([&] { order.push_back("frame"); }, rtl::TQueuePriority::BeforeFrame);
  loop.Remove(cancelled);
  loop.RunQueued();
  loop.Remove(cancelled);
  // The BeforeFrame call runs ahead of the earlier normal ones, which keep their order, and the
  // cancelled call never runs; a second Remove after the run does nothing.
  EXPECT_EQ(order, (std::vector<std::string>{"frame", "plain", "normal"}));
}

TEST(HeadlessLoopQueue, ABeforeFrameCallQueuedByACallbackGoesAheadOfTheWaitingOnes) {
  headless::THeadlessLoop loop;
  std::vector<std::string> order;
  loop.Queue([&] {
    order.push_back("first");
    loop.QueueCancellable([&] { order.push_back("frame"); }, rtl::TQueuePriority::BeforeFrame);
  });
  loop.Queue([&] { order.push_back("second"); });
  loop.RunQueued();
  // A BeforeFrame call queued by a running callback goes ahead of "second", which was already
  // waiting.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "frame", "second"}));
}

// A list of a single address whose first byte is tag and whose other bytes are zero.
rtl::THostAddresses OneAddress(unsigned char tag) { return {rtl::THostAddress{tag, 0, 0, 0}}; }

// The resolver blocks until the test lets it go: the loop must go on
// meanwhile, and the answer arrive on the loop's thread.
TEST(HeadlessLoopLookups, AnswersArriveOnTheLoopWhileItKeepsRunning) {
  headless::THeadlessLoop loop;
  const std::thread::id loopThread = std::this_thread::get_id();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread::id resolvedOn;
  // The resolver records its thread and blocks until released, so the loop can be shown to go on
  // meanwhile.
  loop.SetResolver([&, released](const std::string& host, const std::string& port) {
    resolvedOn = std::this_thread::get_id();
    released.wait();
    return host == "cafe" && port == "2947" ? OneAddress(7) : rtl::THostAddresses{};
  });
  rtl::THostAddresses answer;
  bool answered = false, elsewhere = false;
  loop.ResolveHost("cafe", "2947", [&](rtl::THostAddresses found) {
    answer = std::move(found);
    answered = true;
    elsewhere = std::this_thread::get_id() != loopThread;
  });
  int ticks = 0;
  // A repeating 10 ms timeout ticks 10 times over 100 ms while the lookup is still blocked.
  loop.AddTimeout(10, [&] { ++ticks; });
  loop.AdvanceTime(100);
  EXPECT_EQ(ticks, 10);
  EXPECT_FALSE(answered);
  release.set_value();
  ASSERT_TRUE(loop.PollUntil([&] { return answered; }, 5000));
  EXPECT_NE(resolvedOn, loopThread);
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(answer, OneAddress(7));
  // No lookup remains pending once its answer has been delivered.
  EXPECT_EQ(loop.PendingLookups(), 0u);
}

TEST(HeadlessLoopLookups, ARemovedLookupNeverAnswersNorDoesOneWhoseLoopIsGone) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> resolved{0};
  auto blocking = [&resolved, released](const std::string&, const std::string&) {
    released.wait();
    ++resolved;
    return OneAddress(1);
  };
  int answers = 0;
  {
    headless::THeadlessLoop gone;
    gone.SetResolver(blocking);
    // This loop is destroyed while its lookup's resolver is still blocked; the answer must never
    // be delivered.
    gone.ResolveHost("abandoned", "1", [&](rtl::THostAddresses) { ++answers; });
  }
  headless::THeadlessLoop loop;
  loop.SetResolver(blocking);
  const rtl::TLoopSource lookup = loop.ResolveHost("removed", "1", [&](rtl::THostAddresses) { ++answers; });
  // A removed lookup stops counting as pending at once, though its resolver is still running.
  loop.Remove(lookup);
  EXPECT_EQ(loop.PendingLookups(), 0u);
  release.set_value();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (resolved < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // Once both resolvers have returned, a short pause lets any answer be posted before the final
  // RunQueued, which must deliver none.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  loop.RunQueued();
  EXPECT_EQ(resolved, 2);
  EXPECT_EQ(answers, 0);
}

TEST(HeadlessLoopLookups, WithoutAResolverEveryNameIsUnknown) {
  headless::THeadlessLoop loop;
  bool answered = false;
  // The answer starts as one address, so an empty list proves the callback replaced it.
  rtl::THostAddresses answer = OneAddress(1);
  loop.ResolveHost("gpsd.example", "2947", [&](rtl::THostAddresses found) {
    answer = std::move(found);
    answered = true;
  });
  ASSERT_TRUE(loop.PollUntil([&] { return answered; }, 5000));
  EXPECT_TRUE(answer.empty());
}

}  // namespace
