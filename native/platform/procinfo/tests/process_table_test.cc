#include "platform/procinfo/process_table.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform::procinfo {
namespace {
namespace process_table_test {

namespace fs = std::filesystem;

class FakeProcTest : public ::testing::Test {
 protected:
  void write(const std::string& path, const std::string& content) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << content;
  }
  ::platform::testing::TempDir tempDir_{"orvik-proc-test"};
  fs::path root_ = tempDir_.path();
};

TEST_F(FakeProcTest, ReadsFiguresWithCpuTimeFromStatTicks) {
  const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t tick = 1000000000ULL / static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
  write("42/smaps_rollup", "00400000-7fff [rollup]\nRss: 900 kB\nPrivate_Dirty: 100 kB\nSwap: 20 kB\nSwapPss: 20 kB\n");
  write("42/statm", "1000 250 30 1 0 80 0\n");
  // schedstat holds the main thread only; the figures of stat cover the whole process.
  write("42/schedstat", "123456789 5000 7\n");
  write("42/stat", "42 (worker) S 1 42 42 0 -1 4194560 100 0 0 0 250 50 0 0 20 0 4 0 100 0 0\n");
  // A command name with ") (" inside.
  write("7/smaps_rollup", "Private_Dirty: 0 kB\n");
  write("7/statm", "10 0 0 0 0 0 0\n");
  write("7/stat", "7 (odd) (name) S 1 7 7 0 -1 4194560 100 0 0 0 30 12 0 0 20 0 1 0 100 0 0\n");
  write("9/statm", "1 1 1 1 0 1 0\n");  // smaps_rollup refused: another user's process
  write("self/statm", "1 1 1 1 0 1 0\n");
  write("12abc/statm", "1 1 1 1 0 1 0\n");

  ProcessTable table(root_);
  EXPECT_EQ(table.processIds(), (std::vector<pid_t>{7, 9, 42}));
  const auto a = table.usage(42);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->physicalFootprint, 120u * 1024);
  EXPECT_EQ(a->residentSize, 250 * page);
  EXPECT_EQ(a->cpuTimeNanoseconds, 300 * tick);
  const auto b = table.usage(7);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->physicalFootprint, 0u);
  EXPECT_EQ(b->residentSize, 0u);
  EXPECT_EQ(b->cpuTimeNanoseconds, 42 * tick);
  EXPECT_FALSE(table.usage(9));
  EXPECT_FALSE(table.usage(5));
}

TEST_F(FakeProcTest, KernelThreadsAreListedAndEndedProcessesSkipped) {
  const std::uint64_t tick = 1000000000ULL / static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
  // A kernel thread: no memory of its own, and smaps_rollup refuses to be read.
  write("2/stat", "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 30000 2000 0 0 20 0 1 0 21 0 0\n");
  write("2/statm", "0 0 0 0 0 0 0\n");
  // Listed, then ended before its figures were read.
  write("77/stat", "77 (short) S 1 77 77 0 -1 4194560 0 0 0 0 1 1 0 0 20 0 1 0 21 0 0\n");
  write("77/statm", "100 10 1 1 0 10 0\n");
  write("77/smaps_rollup", "Private_Dirty: 4 kB\n");

  ProcessTable table(root_);
  EXPECT_EQ(table.processIds(), (std::vector<pid_t>{2, 77}));
  fs::remove_all(root_ / "77");
  const auto kthread = table.usage(2);
  ASSERT_TRUE(kthread);
  EXPECT_EQ(kthread->physicalFootprint, 0u);
  EXPECT_EQ(kthread->residentSize, 0u);
  EXPECT_EQ(kthread->cpuTimeNanoseconds, 32000 * tick);
  EXPECT_FALSE(table.usage(77));
}

TEST_F(FakeProcTest, MissingRootCannotBeListed) {
  EXPECT_FALSE(ProcessTable(root_ / "absent").processIds());
}

}  // namespace process_table_test
}  // namespace
}  // namespace platform::procinfo
