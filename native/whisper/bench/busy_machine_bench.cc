// Request time of pelk-whisper on a quiet machine and with busy processes on all but two of the
// machine's processors (as when the desktop application transcribes during a call), beside
// whisper-cli on the same model, audio and load. Models of whisper "tiny" and "base" dimensions
// (f16, 1500 audio frames) whose decoder writes five tokens, so the encoder dominates as it does
// for short dictation. A benchmark, never a test.
//
//   pelk_whisper_busy_bench [requests per case, default 9] [busy processes, default n-2]
//   PELK_WHISPER=<program> measures another build of pelk-whisper (an A/B against this one).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/processors.h"
#include "whisper/testing/tiny_whisper_model.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// 16 kHz 16-bit mono: a pitch that moves, so the log-mel is not flat.
std::string speechLikePcm(double seconds) {
  const size_t n = static_cast<size_t>(seconds * 16000);
  std::string pcm(n * 2, '\0');
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / 16000;
    const double v = 0.3 * std::sin(2 * M_PI * (180 + 60 * std::sin(2 * M_PI * 0.7 * t)) * t);
    const auto s = static_cast<int16_t>(v * 32767);
    pcm[2 * i] = static_cast<char>(s & 0xff);
    pcm[2 * i + 1] = static_cast<char>((s >> 8) & 0xff);
  }
  return pcm;
}

void writeWav(const std::string& path, const std::string& pcm) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + static_cast<uint32_t>(pcm.size()));
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(16000);
  u32(32000);
  u16(2);
  u16(16);
  out << "data";
  u32(static_cast<uint32_t>(pcm.size()));
  out.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
}

// Processes that spin until killed, as other programs keeping cores busy.
class BusyProcesses {
 public:
  explicit BusyProcesses(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long x = 0;
        for (;;) x = x + 1;
      }
      pids_.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ~BusyProcesses() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> pids_;
};

struct Child {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
};

Child spawn(const std::vector<std::string>& argv, bool withStdin) {
  int toChild[2] = {-1, -1};
  int fromChild[2];
  // Close-on-exec, so a child never holds the write end of its own standard input.
  if ((withStdin && pipe2(toChild, O_CLOEXEC) != 0) || pipe2(fromChild, O_CLOEXEC) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (withStdin) posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (withStdin) {
    close(toChild[0]);
    child.in = toChild[1];
  }
  close(fromChild[1]);
  child.out = fromChild[0];
  return child;
}

std::string readLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

std::string readAll(int fd) {
  std::string all;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
  return all;
}

std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) |
                       (static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds from writing each request to reading its reply, one request at a time.
std::vector<double> pelkRequests(const std::string& program, const std::string& model,
                                 const std::string& pcm, int requests) {
  Child child = spawn({program, model}, true);
  const std::string ready = readLine(child.out);
  if (ready.find("ready") == std::string::npos) {
    std::fprintf(stderr, "pelk-whisper did not start: %s\n", ready.c_str());
    std::exit(1);
  }
  const std::string request = "\ten\t\t" + base64(pcm) + "\n";
  std::vector<double> times;
  for (int i = 0; i <= requests; ++i) {
    const std::string line = std::to_string(i + 1) + request;
    const auto start = Clock::now();
    if (write(child.in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::exit(1);
    const std::string reply = readLine(child.out);
    if (reply.find("\"text\"") == std::string::npos) {
      std::fprintf(stderr, "pelk-whisper failed: %s\n", reply.c_str());
      std::exit(1);
    }
    if (i > 0) times.push_back(msSince(start));  // the first request warms the caches
  }
  close(child.in);
  waitpid(child.pid, nullptr, 0);
  close(child.out);
  return times;
}

// whisper-cli loads the model for every run: its own "total time" minus "load time".
std::vector<double> cliRuns(const std::string& program, const std::string& model,
                            const std::string& wav, int threads, int runs) {
  const std::regex total(R"(total time\s*=\s*([0-9.]+) ms)");
  const std::regex load(R"(load time\s*=\s*([0-9.]+) ms)");
  std::vector<double> times;
  for (int i = 0; i <= runs; ++i) {
    // whisper-cli writes its timings to standard error: send it to the pipe instead.
    Child child = spawn({"/bin/sh", "-c",
                         "exec \"$0\" -m \"$1\" -f \"$2\" -t \"$3\" -l en -nt 2>&1", program, model,
                         wav, std::to_string(threads)},
                        false);
    const std::string out = readAll(child.out);
    waitpid(child.pid, nullptr, 0);
    close(child.out);
    std::smatch t, l;
    if (!std::regex_search(out, t, total) || !std::regex_search(out, l, load)) {
      std::fprintf(stderr, "whisper-cli gave no timings:\n%s\n", out.c_str());
      std::exit(1);
    }
    if (i > 0) times.push_back(std::stod(t[1]) - std::stod(l[1]));
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int requests = argc > 1 ? std::atoi(argv[1]) : 9;
  const unsigned processors = platform::usableProcessorCount();
  const unsigned busy = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2]))
                                 : (processors > 2 ? processors - 2 : 0);
  char tmpl[] = "/tmp/pelk-busy-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::filesystem::path dir = tmpl;
  const std::string pcm = speechLikePcm(5.0);
  const std::string wav = dir / "speech.wav";
  writeWav(wav, pcm);

  struct Shape {
    const char* name;
    pelk::testing::TinyModelShape shape;
  };
  const std::vector<Shape> shapes = {
      {"tiny", {.audioCtx = 1500, .state = 384, .heads = 6, .layers = 4}},
      {"base", {.audioCtx = 1500, .state = 512, .heads = 8, .layers = 6}},
  };
  // whisper-cli gets the thread count pelk-whisper starts from.
  const int threads = processors <= 3 ? 1 : processors <= 9 ? static_cast<int>(processors) - 2 : 8;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("%u processors, %u busy processes, %d requests per case, whisper-cli -t %d\n",
              processors, busy, requests, threads);
  std::printf("%-5s %-8s %12s %12s %12s %12s\n", "model", "load", "pelk median", "pelk max",
              "cli median", "cli max");
  for (const auto& shape : shapes) {
    const std::string model = dir / (std::string(shape.name) + ".bin");
    pelk::testing::writeTinyWhisperModel(model, shape.shape);
    for (const bool loaded : {false, true}) {
      std::vector<double> pelk, cli;
      {
        std::unique_ptr<BusyProcesses> load;
        if (loaded) load = std::make_unique<BusyProcesses>(busy);
        const char* other = std::getenv("PELK_WHISPER");
        pelk = pelkRequests(other ? other : PELK_WHISPER_PROGRAM, model, pcm, requests);
        cli = cliRuns(WHISPER_CLI_PROGRAM, model, wav, threads, requests);
      }
      std::printf("%-5s %-8s %10.1f ms %10.1f ms %10.1f ms %10.1f ms\n", shape.name,
                  loaded ? "busy" : "quiet", median(pelk), *std::max_element(pelk.begin(), pelk.end()),
                  median(cli), *std::max_element(cli.begin(), cli.end()));
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
