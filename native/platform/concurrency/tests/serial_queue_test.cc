#include "platform/concurrency/serial_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/concurrency/channel.h"

namespace platform {
namespace {
namespace serial_queue_test {

TEST(SerialQueue, RunsInOrderAndSyncReturns) {
  SerialQueue q("test.order");
  std::vector<int> seen;
  for (int i = 0; i < 100; ++i) q.async([&, i] { seen.push_back(i); });
  int n = q.sync([&] { return static_cast<int>(seen.size()); });
  EXPECT_EQ(n, 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_THROW(q.sync([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(SerialQueue, DelayedWorkFollowsManualClock) {
  ManualClock clock;
  SerialQueue q("test.delay", clock);
  std::atomic<int> ran{0};
  q.asyncAfter(std::chrono::seconds(5), [&] { ran = 1; });
  q.sync([] {});
  EXPECT_EQ(ran.load(), 0);
  clock.advance(std::chrono::seconds(5));
  q.poke();
  for (int i = 0; i < 1000 && ran == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ran.load(), 1);
}

TEST(SerialQueue, DelayBeyondTheClockRangeNeverComesDue) {
  ManualClock clock;
  clock.advance(std::chrono::hours(1));
  SerialQueue q("test.far", clock);
  std::atomic<int> ran{0};
  q.asyncAfter(Clock::duration::max(), [&] { ran = 1; });
  clock.advance(std::chrono::hours(24 * 365));
  q.poke();
  q.sync([] {});
  EXPECT_EQ(ran.load(), 0);
}

TEST(Channel, DrainsThenRethrowsCloseError) {
  Channel<int> ch;
  ch.send(1);
  ch.send(2);
  ch.close(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_FALSE(ch.send(3));
  EXPECT_EQ(ch.receive(), 1);
  EXPECT_EQ(ch.receive(), 2);
  EXPECT_THROW(ch.receive(), std::runtime_error);
}

}  // namespace serial_queue_test
}  // namespace
}  // namespace platform
