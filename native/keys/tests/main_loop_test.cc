// The main loop's watched descriptors: a connection that closed stays readable for good, so
// its source must be gone before the next poll, also when it removes itself while dispatched.
#include <gtest/gtest.h>

#include <unistd.h>

#include "keys/main_loop.h"

namespace orvik::keys {
namespace {
namespace main_loop_test {

TEST(MainLoop, RemovedSourcesAreNeverDispatchedAgain) {
  MainLoop loop;
  int closed[2], ready[2];
  ASSERT_EQ(pipe(closed), 0);
  ASSERT_EQ(pipe(ready), 0);
  close(closed[1]);  // the read end now reports end of file at every poll
  ASSERT_EQ(write(ready[1], "x", 1), 1);  // never read: readable at every poll as well

  int closed_calls = 0, rounds = 0, id = 0;
  id = loop.addSource(closed[0], [&] {
    ++closed_calls;
    loop.removeSource(id);
    close(closed[0]);  // as a dropped connection closes its descriptor
  });
  // Counts the rounds of the loop and ends it after a few.
  loop.addSource(ready[0], [&] {
    if (++rounds == 5) loop.quit(0);
  });
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(closed_calls, 1);
  EXPECT_EQ(rounds, 5);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace main_loop_test
}  // namespace
}  // namespace orvik::keys
