#include "backends/headless/headless_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Sensor and camera services queue from their own threads while the loop's
// thread pumps: nothing may be lost, run twice, run elsewhere or reordered.
TEST(HeadlessLoopQueue, TakesCallbacksFromSeveralThreadsWhileThePumpRuns) {
  headless::THeadlessLoop loop;
  constexpr int Threads = 4, PerThread = 2000;
  const std::thread::id loopThread = std::this_thread::get_id();
  std::vector<std::vector<int>> seen(Threads);
  int ran = 0;
  bool elsewhere = false;
  std::atomic<int> started{0};

  std::vector<std::thread> producers;
  for (int t = 0; t < Threads; ++t)
    producers.emplace_back([&, t] {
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
  loop.RunQueued();

  EXPECT_EQ(ran, Threads * PerThread);
  EXPECT_FALSE(elsewhere);
  for (int t = 0; t < Threads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t(PerThread)) << "thread " << t;
    for (int i = 0; i < PerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST(HeadlessLoopQueue, ACallbackMayQueueTheNextOne) {
  headless::THeadlessLoop loop;
  std::vector<int> order;
  loop.Queue([&] {
    order.push_back(1);
    loop.Queue([&] { order.push_back(2); });
  });
  loop.RunQueued();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
