// The threads a request runs on, from the run queue of a proc tree written by the test.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/temp_dir.h"
#include "whisper/thread_budget.h"

namespace pelk {
namespace {
namespace thread_budget_test {

TEST(ThreadBudget, IdleProcessorsWithinOneAndTheCeiling) {
  struct Case {
    int ceiling;
    unsigned processors;
    unsigned others;
    int threads;
  };
  const Case cases[] = {
      {6, 8, 0, 6},   // quiet: the ceiling
      {6, 8, 1, 6},   // one busy program leaves more idle processors than the ceiling
      {6, 8, 3, 5},
      {6, 8, 6, 2},   // busy on all but two
      {6, 8, 7, 1},
      {6, 8, 8, 1},   // never none
      {6, 8, 40, 1},  // a run queue far longer than the machine
      {1, 2, 0, 1},
      {8, 64, 10, 8},
      {8, 64, 60, 4},
      {0, 4, 0, 1},   // a ceiling below one still runs
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThreadBudget::threadsFor(c.ceiling, c.processors, c.others), c.threads)
        << c.ceiling << " " << c.processors << " " << c.others;
  }
}

TEST(ThreadBudget, AQuotaCapsTheCeilingAtItsWholeProcessors) {
  EXPECT_EQ(ThreadBudget::withinQuota(6, std::nullopt), 6);
  EXPECT_EQ(ThreadBudget::withinQuota(6, 2.0), 2);
  EXPECT_EQ(ThreadBudget::withinQuota(6, 2.9), 2);
  EXPECT_EQ(ThreadBudget::withinQuota(6, 0.25), 1);  // less than one processor still runs
  EXPECT_EQ(ThreadBudget::withinQuota(6, 32.0), 6);  // a quota above the machine changes nothing
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

void writeTask(const std::filesystem::path& root, int tid, const std::string& name, char state) {
  writeFile(root / "self" / "task" / std::to_string(tid) / "stat",
            std::to_string(tid) + " (" + name + ") " + state + " 1 2 3 4\n");
}

TEST(ThreadBudget, OthersAreTheRunQueueLessThisProcesssRunnableThreads) {
  platform::testing::TempDir dir("thread-budget");
  const auto root = dir.path();
  writeFile(root / "loadavg", "7.93 6.10 3.02 9/812 40211\n");
  writeTask(root, 100, "pelk-whisper", 'R');
  writeTask(root, 101, "pelk) R (odd", 'S');  // a name that holds ") R " is not a state
  writeTask(root, 102, "pelk-whisper", 'R');
  writeTask(root, 103, "pelk-whisper", 'S');
  const ThreadBudget budget(6, 8, root);
  EXPECT_EQ(budget.othersRunnable(), 7u);
  EXPECT_EQ(budget.forRequest(), 1);

  writeFile(root / "loadavg", "0.10 0.20 0.30 3/812 40211\n");
  EXPECT_EQ(budget.othersRunnable(), 1u);
  EXPECT_EQ(budget.forRequest(), 6);
}

TEST(ThreadBudget, AnUnreadableRunQueueKeepsTheCeiling) {
  platform::testing::TempDir dir("thread-budget");
  EXPECT_EQ(ThreadBudget(6, 8, dir.path()).forRequest(), 6);
  writeFile(dir.path() / "loadavg", "garbage\n");
  EXPECT_EQ(ThreadBudget(6, 8, dir.path()).othersRunnable(), std::nullopt);
  EXPECT_EQ(ThreadBudget(6, 8, dir.path()).forRequest(), 6);
}

TEST(ThreadBudget, ReadsThisMachine) {
  // The real tree: this test's own thread is runnable while it reads, so it is never counted.
  const auto others = ThreadBudget(4, 4).othersRunnable();
  ASSERT_TRUE(others.has_value());
  const int threads = ThreadBudget(4, 4).forRequest();
  EXPECT_GE(threads, 1);
  EXPECT_LE(threads, 4);
}

}  // namespace thread_budget_test
}  // namespace
}  // namespace pelk
