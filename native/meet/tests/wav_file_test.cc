#include "meet/wav_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "meet/memory.h"
#include "meet/tests/in_child.h"
#include "meet/wav_file_internal.h"
#include "meet/tests/recorder_test_support.h"

namespace orvik::meet {
namespace {
namespace wav_file_test {

using testing::TempDir;

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

uint32_t u32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// A write that runs into the file size limit stops in the middle of a sample; when the limit
// is lifted writing goes on. RLIMIT_FSIZE cuts writes exactly where a full disk would.
TEST(WavFile, AWriteCutShortLeavesOnlyWholeSamplesAndAHeaderThatCountsThem) {
  TempDir dir;
  auto path = dir.path() / "me.wav";
  auto r = testing::inChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    WavFile file(path);
    std::vector<float> samples(1000, 0.25f);
    rlimit limit{WavFile::kHeaderBytes + 1001, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    size_t first = file.append(samples.data(), samples.size(), error);
    std::cout << first << " " << error << " " << std::filesystem::file_size(path) << "\n";
    limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
    error.clear();
    size_t second = file.append(samples.data(), 10, error);
    std::cout << second << " [" << error << "]\n";
    file.close();
    return 0;
  });
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "500 File too large 1044\n10 []\n");

  auto bytes = bytesOf(path);
  ASSERT_EQ(bytes.size(), 44u + 2 * 510);
  EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(u32(bytes, 40), 2u * 510);
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  std::vector<float> back(static_cast<size_t>(info.frames));
  EXPECT_EQ(sf_readf_float(f, back.data(), info.frames), 510);
  sf_close(f);
  EXPECT_EQ(back.front(), 0.25f);
  EXPECT_EQ(back.back(), 0.25f);
}

TEST(WavFile, NoRoomForTheHeaderLeavesNoFile) {
  TempDir dir;
  auto path = dir.path() / "them.wav";
  auto r = testing::inChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{10, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WavFile file(path);
    } catch (const TrackError& e) {
      std::cout << e.description();
    }
    return 0;
  });
  EXPECT_EQ(r.out, "them.wav: File too large");
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Whether thread `tid` of this process sleeps (in a wait), rather than runs or waits its turn.
bool sleeping(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

std::atomic<bool> g_inside{false};
std::atomic<pid_t> g_ending{0};

// A program that ends from another thread while an append is between its samples and the
// header's count of them waits for the append: the header counts every sample in the file.
TEST(WavFile, AProgramThatEndsMidAppendLeavesAHeaderThatCountsEverySample) {
  struct Case {
    const char* name;
    void (*end)();
    const char* says;
  };
  const std::vector<Case> cases{{"out of memory", [] { outOfMemory(); }, "out of memory"},
                                {"cannot go on", [] { cannotGoOn("no library"); }, "orvik-meet: no library"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto path = dir.path() / "them.wav";
    auto r = testing::inChild([&] {
      WavFile file(path);
      std::vector<float> samples(1000, 0.25f);
      std::string error;
      file.append(samples.data(), 100, error);
      g_ending = static_cast<pid_t>(::gettid());
      // The writer stays between its two writes until the ending thread waits for it.
      wav_file_steps::setBetweenWrites([] {
        g_inside = true;
        while (!sleeping(g_ending.load())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      std::thread writer([&] {
        std::string e;
        file.append(samples.data(), samples.size(), e);
      });
      // Spins rather than sleeps: the ending thread's first sleep is its wait for the writer.
      while (!g_inside.load()) std::this_thread::yield();
      c.end();
      return 0;
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    auto bytes = bytesOf(path);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.size(), 44u + 2 * 1100);
    EXPECT_EQ(u32(bytes, 40), 2u * 1100);
    EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
  }
}

}  // namespace wav_file_test
}  // namespace
}  // namespace orvik::meet
