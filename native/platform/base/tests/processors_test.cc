#include "platform/base/processors.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

// The count follows the affinity mask, checked in a child so the test process keeps its own.
TEST(Processors, CountFollowsTheAffinityMask) {
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  EXPECT_EQ(usableProcessorCount(), static_cast<unsigned>(CPU_COUNT(&mine)));
  int first = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE && first < 0; ++cpu) {
    if (CPU_ISSET(cpu, &mine)) first = cpu;
  }
  ASSERT_GE(first, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(2);
    _exit(usableProcessorCount() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Trees of /proc/self and the control group file systems as the kernel shows them: v2 alone,
// v1 (cpu mounted with cpuacct) alone, both at once, and a container's view of its own group.
TEST(Processors, QuotaIsTheSmallestLimitOnTheWayUp) {
  const std::string v2Mount = "35 24 0:30 / /sys/fs/cgroup rw,nosuid shared:9 - cgroup2 cgroup2 rw\n";
  const std::string v1Mount =
      "40 30 0:35 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:15 - cgroup cgroup rw,cpu,cpuacct\n"
      "41 30 0:36 / /sys/fs/cgroup/memory rw,nosuid shared:16 - cgroup cgroup rw,memory\n";
  struct Case {
    std::string name, mountinfo, cgroup;
    std::vector<std::pair<std::string, std::string>> files;
    std::optional<double> quota;
  };
  const std::vector<Case> cases = {
      {"v2 limit on the group", v2Mount, "0::/user.slice/app.scope\n",
       {{"sys/fs/cgroup/user.slice/app.scope/cpu.max", "150000 100000\n"},
        {"sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}},
       1.5},
      {"v2 smaller limit on a parent", v2Mount, "0::/user.slice/app.scope\n",
       {{"sys/fs/cgroup/user.slice/app.scope/cpu.max", "400000 100000\n"},
        {"sys/fs/cgroup/user.slice/cpu.max", "50000 100000\n"}},
       0.5},
      {"v2 no limit", v2Mount, "0::/user.slice/app.scope\n",
       {{"sys/fs/cgroup/user.slice/app.scope/cpu.max", "max 100000\n"}},
       std::nullopt},
      {"v2 in the root group", v2Mount, "0::/\n", {{"sys/fs/cgroup/cpu.max", "200000 100000\n"}}, 2.0},
      {"v1 quota, memory's group ignored", v1Mount, "5:memory:/m\n3:cpu,cpuacct:/batch/job\n",
       {{"sys/fs/cgroup/cpu,cpuacct/batch/job/cpu.cfs_quota_us", "300000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/batch/job/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/memory/m/cpu.cfs_quota_us", "10000\n"},
        {"sys/fs/cgroup/memory/m/cpu.cfs_period_us", "100000\n"}},
       3.0},
      {"v1 without a quota", v1Mount, "3:cpu,cpuacct:/batch\n",
       {{"sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"v1 and v2 together, the smaller", v1Mount + v2Mount, "3:cpu,cpuacct:/a\n0::/b\n",
       {{"sys/fs/cgroup/cpu,cpuacct/a/cpu.cfs_quota_us", "250000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/a/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/b/cpu.max", "400000 100000\n"}},
       2.5},
      {"a container sees its group as the mount's root",
       "50 40 0:30 /docker/c1 /sys/fs/cgroup ro,nosuid - cgroup2 cgroup2 rw\n", "0::/docker/c1\n",
       {{"sys/fs/cgroup/cpu.max", "200000 100000\n"}},
       2.0},
      {"a mount point with a space", "35 24 0:30 / /mnt/cg\\040v2 rw - cgroup2 cgroup2 rw\n", "0::/g\n",
       {{"mnt/cg v2/g/cpu.max", "100000 100000\n"}},
       1.0},
      {"nothing to read", "", "", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    platform::testing::TempDir root("cpu-quota");
    writeFile(root.path() / "proc/self/mountinfo", c.mountinfo);
    writeFile(root.path() / "proc/self/cgroup", c.cgroup);
    for (const auto& [path, text] : c.files) writeFile(root.path() / path, text);
    EXPECT_EQ(processorQuota(root.path()), c.quota) << c.name;
  }
}

TEST(Processors, AThreadKeptFromItsProcessorCountsTheTimeItWaited) {
  // Two busy threads on one processor: each waits while the other runs. (Run alone, the wait
  // grows by what other programs take, never less.)
  cpu_set_t one;
  CPU_ZERO(&one);
  ASSERT_EQ(sched_getaffinity(0, sizeof one, &one), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &one)) ++cpu;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  auto cpuTime = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
  };
  std::atomic<bool> done{false};
  auto spin = [&] {
    sched_setaffinity(0, sizeof one, &one);
    while (!done.load()) {
    }
  };
  std::thread other(spin);
  cpu_set_t before;
  sched_getaffinity(0, sizeof before, &before);
  sched_setaffinity(0, sizeof one, &one);
  auto waited = threadWaitingTime();
  ASSERT_TRUE(waited) << "no scheduler statistics for this thread";
  double start = cpuTime();
  while (cpuTime() - start < 0.05) {
  }
  auto after = threadWaitingTime();
  done = true;
  other.join();
  sched_setaffinity(0, sizeof before, &before);
  ASSERT_TRUE(after);
  EXPECT_GT(*after - *waited, 0.01);
}

}  // namespace
}  // namespace platform
