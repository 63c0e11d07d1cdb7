#include "meet/event_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

namespace orvik::meet {
namespace {
namespace event_writer_test {

TEST(Json, WritesTheOneExactForm) {
  struct Case {
    Value value;
    std::string text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<Case> cases{
      {Object{{"start", 1.5}, {"side", "me"}, {"end", 2.0}}, R"({"end":2.0,"side":"me","start":1.5})"},
      {Object{{"stopped", Object{{"secs", 12.3}, {"gaps", Object{{"them", 0.0}, {"me", 0.02}}}}}},
       R"({"stopped":{"gaps":{"me":0.02,"them":0.0},"secs":12.3}})"},
      {Object{{"a", 1}, {"B", 2}}, R"({"B":2,"a":1})"},
      {Object{}, "{}"},
      {Value(16000), "16000"},
      {Value(16000.0), "16000.0"},
      {Value(int64_t{-42}), "-42"},
      {Value(3.0), "3.0"},
      {Value(0.25), "0.25"},
      {Value(-1.5), "-1.5"},
      {Value(-0.0), "-0.0"},
      {Value(0.00001), "1e-05"},
      {Value(0.0001), "0.0001"},
      {Value(0.1 + 0.2), "0.30000000000000004"},
      {Value(0.123f), "0.12300000339746475"},
      {Value(nan), "nan"},
      {Value(inf), "inf"},
      {Value(-inf), "-inf"},
      {Value(true), "true"},
      {Value(false), "false"},
      {Value("a/b"), R"("a\/b")"},
      {Value("say \"hi\"\\"), R"("say \"hi\"\\")"},
      {Value("l\xC3\xA4uft \xE2\x82\xAC"), "\"l\xC3\xA4uft \xE2\x82\xAC\""},
      {Value("tab\there\nnl\x01"), R"("tab\there\nnl\u0001")"},
      {Value("bad \xC3"), R"("")"},
      {Value("\xED\xA0\x80"), R"("")"},  // a lone surrogate cannot be encoded
      {Object{{"k/\xFF", 1}}, R"({"":1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json(c.value), c.text);
}

struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    r = fds[0];
    w = fds[1];
  }
  ~Pipe() {
    if (r >= 0) close(r);
    if (w >= 0) close(w);
  }
  std::string drain() {
    close(w);
    w = -1;
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = read(r, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }
};

class Emit : public ::testing::Test {
 protected:
  void SetUp() override { signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { setEventOutput(1); }
};

TEST_F(Emit, WritesOneLinePerEvent) {
  Pipe p;
  setEventOutput(p.w);
  emit({{"ready", true}, {"mic", true}, {"them", false}});
  emit({{"warn", "me: write failed: disk full"}});
  EXPECT_EQ(p.drain(), "{\"mic\":true,\"ready\":true,\"them\":false}\n{\"warn\":\"me: write failed: disk full\"}\n");
}

TEST_F(Emit, ConcurrentEmittersNeverInterleave) {
  Pipe p;
  setEventOutput(p.w);
  std::string output;
  std::thread reader([&] {
    char buf[65536];
    ssize_t n;
    while ((n = read(p.r, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  });
  const std::string big(20000, 'x');  // larger than one pipe write
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) emit({{"t", t}, {"i", i}, {"pad", big}});
    });
  for (auto& th : threads) th.join();
  close(p.w);
  p.w = -1;
  reader.join();
  std::set<std::string> lines;
  size_t start = 0, count = 0;
  for (size_t nl; (nl = output.find('\n', start)) != std::string::npos; start = nl + 1, ++count) {
    std::string line = output.substr(start, nl - start);
    ASSERT_EQ(line.rfind("{\"i\":", 0), 0u);
    ASSERT_NE(line.find("\"pad\":\"" + big + "\",\"t\":"), std::string::npos);
    lines.insert(line);
  }
  EXPECT_EQ(start, output.size());
  EXPECT_EQ(count, 400u);
  EXPECT_EQ(lines.size(), 400u);
}

std::atomic<int> g_signals{0};
void onSignal(int) { ++g_signals; }

TEST_F(Emit, InterruptedAndPartialWritesAreContinued) {
  struct sigaction sa {};
  sa.sa_handler = onSignal;  // no SA_RESTART: blocked writes return early
  sigaction(SIGUSR1, &sa, nullptr);
  Pipe p;
  fcntl(p.w, F_SETPIPE_SZ, 4096);
  setEventOutput(p.w);
  const std::string big(300000, 'y');
  std::atomic<bool> done{false};
  std::thread writer([&] {
    emit({{"pad", big}});
    emit({{"next", 1}});
    done = true;
    // End of file tells the reader everything is written; it never waits on a flag it may
    // have read too early.
    setEventOutput(1);
    close(p.w);
  });
  std::string output;
  char buf[1024];
  while (true) {
    if (!done) pthread_kill(writer.native_handle(), SIGUSR1);
    ssize_t n = read(p.r, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
  }
  writer.join();
  p.w = -1;
  EXPECT_GT(g_signals.load(), 0);
  EXPECT_EQ(output, "{\"pad\":\"" + big + "\"}\n{\"next\":1}\n");
}

TEST_F(Emit, AFailedWriteDropsOnlyThatLine) {
  Pipe closed;
  close(closed.r);
  closed.r = -1;
  setEventOutput(closed.w);
  emit({{"lost", true}});  // EPIPE: dropped, no crash
  Pipe p;
  setEventOutput(p.w);
  emit({{"kept", true}});
  EXPECT_EQ(p.drain(), "{\"kept\":true}\n");
}

}  // namespace event_writer_test
}  // namespace
}  // namespace orvik::meet
