// Black-box runs of orvik-procs: the process list against this machine's /proc, the
// temperature against fake sysfs trees, and "quit" against X clients under a private Xvfb.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/testing/program_runner.h"
#include "procs/procs_command.h"
#include "platform/testing/temp_dir.h"

namespace orvik::procs {
namespace {
namespace procs_program_test {

namespace fs = std::filesystem;
namespace testing = ::platform::testing;
using testing::RunResult;

void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << content;
}

// Waits for one byte on `fd`; false after `timeoutMs`.
bool waitByte(int fd, int timeoutMs, char* byte = nullptr) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return false;
  char c = 0;
  if (read(fd, &c, 1) != 1) return false;
  if (byte) *byte = c;
  return true;
}

class ProcsProgramTest : public ::testing::Test {
 protected:

  RunResult run(const std::vector<std::string>& args, std::map<std::string, std::optional<std::string>> env = {}) {
    return testing::runProgram(ORVIK_PROCS_PROGRAM, args, env, dir_);
  }

  testing::TempDir tempDir_{"orvik-procs-test"};
  std::string dir_ = tempDir_.path().string();
};

TEST_F(ProcsProgramTest, ListShowsAChildWithItsMemoryAndCpuTime) {
  constexpr std::size_t kBytes = 64u << 20;
  int ready[2];
  int hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Dirty 64 MiB of private memory and spend some processor time, then wait to be listed.
    auto* block = static_cast<volatile char*>(std::malloc(kBytes));
    for (std::size_t i = 0; i < kBytes; i += 4096) block[i] = 1;
    // Spin on its own processor clock, not the wall clock: on a busy machine 60 ms of wall
    // time may hold much less processor time.
    timespec spent{};
    do {
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    } while (spent.tv_sec == 0 && spent.tv_nsec < 60'000'000);
    char c = 'r';
    (void)!write(ready[1], &c, 1);
    (void)!read(hold[0], &c, 1);
    _exit(block[0] == 1 ? 0 : 1);
  }
  char c = 0;
  ASSERT_TRUE(waitByte(ready[0], 10000));

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"list"}, {"temp", "extra"}, {"quit"}, {"quit", "1", "2"}}) {
    const RunResult result = run(args);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    std::istringstream lines(result.out);
    const std::regex format("(\\d+) (\\d+) (\\d+) (\\d+)");
    bool sawChild = false, sawSelf = false;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, format)) << line;
      const long pid = std::stol(m[1]);
      if (pid == getpid()) sawSelf = true;
      if (pid != child) continue;
      sawChild = true;
      const auto footprint = std::stoull(m[2]), resident = std::stoull(m[3]), cpu = std::stoull(m[4]);
      EXPECT_GE(footprint, kBytes);
      EXPECT_LT(footprint, 4 * kBytes);
      EXPECT_GE(resident, kBytes);
      EXPECT_LT(resident, 4 * kBytes);
      EXPECT_GE(cpu, 30'000'000u);   // at least half of the 60 ms it spun
      EXPECT_LT(cpu, 30'000'000'000u);
    }
    EXPECT_TRUE(sawChild);
    EXPECT_TRUE(sawSelf);
    EXPECT_GT(count, 2);
  }
  (void)!write(hold[1], &c, 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
}

TEST_F(ProcsProgramTest, ProcessesWithoutMemoryOfTheirOwnAreListed) {
  // An exited child not yet waited for keeps its CPU time but no memory, like a kernel thread.
  const pid_t zombie = fork();
  if (zombie == 0) {
    // Spin on processor time, not wall time: a loaded machine would leave it short.
    timespec t{};
    do {
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    } while (t.tv_sec == 0 && t.tv_nsec < 60'000'000);
    _exit(0);
  }
  const std::string statPath = "/proc/" + std::to_string(zombie) + "/stat";
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat(statPath);
    std::string text;
    std::getline(stat, text);
    if (text.find(") Z ") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const RunResult result = run({});
  EXPECT_EQ(result.exitCode, 0);
  const std::regex zombieLine(std::to_string(zombie) + " 0 0 (\\d+)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(result.out, m, zombieLine)) << result.out.substr(0, 400);
  EXPECT_GE(std::stoull(m[1]), 30'000'000u);
  // Kernel threads, where this machine shows them (kthreadd is 2 outside a process namespace).
  std::ifstream kthreadd("/proc/2/stat");
  std::string stat;
  std::getline(kthreadd, stat);
  if (stat.find("(kthreadd)") != std::string::npos) {
    EXPECT_TRUE(std::regex_search(result.out, std::regex("(^|\\n)2 0 0 \\d+\\n")));
  }
  waitpid(zombie, nullptr, 0);
}

TEST_F(ProcsProgramTest, CpuTimeCountsEveryThreadOfAProcess) {
  int ready[2];
  int hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Two worker threads spend 150 ms of processor time each; the main thread only waits.
    auto spin = [] {
      timespec t{};
      do {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      } while (t.tv_sec == 0 && t.tv_nsec < 150'000'000);
    };
    std::thread a(spin), b(spin);
    a.join();
    b.join();
    char c = 'r';
    (void)!write(ready[1], &c, 1);
    (void)!read(hold[0], &c, 1);
    _exit(0);
  }
  ASSERT_TRUE(waitByte(ready[0], 20000));

  const RunResult result = run({});
  std::istringstream lines(result.out);
  std::optional<unsigned long long> cpu;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    long pid = 0;
    unsigned long long footprint = 0, resident = 0, nanoseconds = 0;
    if (fields >> pid >> footprint >> resident >> nanoseconds && pid == child) cpu = nanoseconds;
  }
  ASSERT_TRUE(cpu) << result.out;
  EXPECT_GE(*cpu, 250'000'000u);  // 300 ms spent, less a few clock ticks of rounding

  char c = 'q';
  (void)!write(hold[1], &c, 1);
  waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
}

TEST_F(ProcsProgramTest, QuitRefusesIdsBelowTwoSilently) {
  for (const std::string id : {"1", "0", "-5", "abc", ""}) {
    const RunResult result = run({"quit", id}, {{"DISPLAY", std::nullopt}});
    EXPECT_EQ(result.exitCode, 2) << id;
    EXPECT_EQ(result.out, "") << id;
    EXPECT_EQ(result.err, "") << id;
  }
  // No display at all: nothing owns a window, and the first line says why and what to do.
  const RunResult result = run({"quit", std::to_string(getpid())}, {{"DISPLAY", std::nullopt}});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "orvik-procs: no X display could be opened (DISPLAY is not set), so no window can be asked to "
            "close: run orvik-procs inside the desktop session, or set DISPLAY to its display (for "
            "example DISPLAY=:0)\nnot an app: " + std::to_string(getpid()) + "\n");
  const RunResult unreachable = run({"quit", std::to_string(getpid())}, {{"DISPLAY", ":4000000"}});
  EXPECT_EQ(unreachable.exitCode, 2);
  EXPECT_EQ(unreachable.err,
            "orvik-procs: no X display could be opened at DISPLAY=:4000000, so no window can be asked to "
            "close: check that its X server (XWayland on a Wayland session) runs and that XAUTHORITY "
            "lets this user in\nnot an app: " + std::to_string(getpid()) + "\n");
}

struct TemperatureCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // path under the sysfs root, content
  std::string out;
  int exitCode;
};

TEST_F(ProcsProgramTest, TemperatureFromFakeSysfs) {
  const std::string amd = "class/hwmon/hwmon1/";
  const std::string intel = "class/hwmon/hwmon2/";
  const std::vector<TemperatureCase> cases = {
      {"nothing", {}, "", 4},
      {"die sensor", {{amd + "name", "k10temp\n"}, {amd + "temp1_label", "Tctl\n"}, {amd + "temp1_input", "51250\n"}}, "51.2\n", 0},
      {"unlabelled k10temp", {{amd + "name", "k10temp\n"}, {amd + "temp1_input", "48000\n"}}, "48.0\n", 0},
      {"Tdie beside an offset Tctl",
       {{amd + "name", "k10temp\n"},
        {amd + "temp1_label", "Tctl\n"}, {amd + "temp1_input", "77000\n"},
        {amd + "temp2_label", "Tdie\n"}, {amd + "temp2_input", "50000\n"}},
       "50.0\n", 0},
      {"hottest core without die",
       {{intel + "name", "coretemp\n"},
        {intel + "temp2_label", "Core 0\n"}, {intel + "temp2_input", "61000\n"},
        {intel + "temp3_label", "Core 1\n"}, {intel + "temp3_input", "67500\n"}},
       "67.5\n", 0},
      {"die wins even when colder",
       {{intel + "name", "coretemp\n"},
        {intel + "temp1_label", "Package id 0\n"}, {intel + "temp1_input", "40000\n"},
        {intel + "temp2_label", "Core 0\n"}, {intel + "temp2_input", "90000\n"}},
       "40.0\n", 0},
      {"out of range readings ignored",
       {{amd + "temp1_label", "Tdie\n"}, {amd + "temp1_input", "150000\n"},
        {amd + "temp2_label", "Tccd1\n"}, {amd + "temp2_input", "5000\n"},
        {amd + "temp3_label", "Tccd2\n"}, {amd + "temp3_input", "149900\n"}},
       "149.9\n", 0},
      {"other sensors are not the processor",
       {{amd + "name", "nvme\n"}, {amd + "temp1_label", "Composite\n"}, {amd + "temp1_input", "45000\n"}}, "", 4},
      {"thermal zones when hwmon has nothing",
       {{"class/thermal/thermal_zone0/type", "acpitz\n"}, {"class/thermal/thermal_zone0/temp", "70000\n"},
        {"class/thermal/thermal_zone1/type", "cpu-thermal\n"}, {"class/thermal/thermal_zone1/temp", "55555\n"},
        {"class/thermal/cooling_device0/type", "Processor\n"}},
       "55.6\n", 0},
      {"hwmon before thermal zones",
       {{amd + "temp1_label", "Tctl\n"}, {amd + "temp1_input", "50000\n"},
        {"class/thermal/thermal_zone0/type", "x86_pkg_temp\n"}, {"class/thermal/thermal_zone0/temp", "80000\n"}},
       "50.0\n", 0},
      {"unreadable value skipped",
       {{amd + "temp1_label", "Tctl\n"}, {amd + "temp1_input", "garbage\n"},
        {amd + "temp2_label", "Tccd1\n"}, {amd + "temp2_input", "42000\n"}},
       "42.0\n", 0},
      // A sensor whose value is out of range is skipped; the best of the rest counts.
      {"out of range Tdie, die thermal zone",
       {{amd + "name", "k10temp\n"}, {amd + "temp1_label", "Tdie\n"}, {amd + "temp1_input", "200000\n"},
        {"class/thermal/thermal_zone0/type", "x86_pkg_temp\n"}, {"class/thermal/thermal_zone0/temp", "48000\n"}},
       "48.0\n", 0},
      {"out of range Tdie, its Tctl",
       {{amd + "name", "k10temp\n"},
        {amd + "temp1_label", "Tctl\n"}, {amd + "temp1_input", "61000\n"},
        {amd + "temp2_label", "Tdie\n"}, {amd + "temp2_input", "200000\n"},
        {amd + "temp3_label", "Tccd1\n"}, {amd + "temp3_input", "52000\n"}},
       "61.0\n", 0},
      {"out of range die sensor, other sensors",
       {{intel + "name", "coretemp\n"},
        {intel + "temp1_label", "Package id 0\n"}, {intel + "temp1_input", "0\n"},
        {intel + "temp2_label", "Core 0\n"}, {intel + "temp2_input", "55000\n"},
        {intel + "temp3_label", "Core 1\n"}, {intel + "temp3_input", "57000\n"}},
       "57.0\n", 0},
      {"out of range hwmon sensors, processor thermal zone",
       {{intel + "temp2_label", "Core 0\n"}, {intel + "temp2_input", "255000\n"},
        {"class/thermal/thermal_zone3/type", "cpu-thermal\n"}, {"class/thermal/thermal_zone3/temp", "45000\n"}},
       "45.0\n", 0},
      {"die thermal zone before other hwmon sensors",
       {{intel + "temp2_label", "Core 0\n"}, {intel + "temp2_input", "60000\n"},
        {"class/thermal/thermal_zone0/type", "x86_pkg_temp\n"}, {"class/thermal/thermal_zone0/temp", "50000\n"}},
       "50.0\n", 0},
      {"every sensor out of range",
       {{amd + "name", "k10temp\n"},
        {amd + "temp1_label", "Tctl\n"}, {amd + "temp1_input", "151000\n"},
        {amd + "temp2_label", "Tdie\n"}, {amd + "temp2_input", "200000\n"},
        {amd + "temp3_label", "Tccd1\n"}, {amd + "temp3_input", "5000\n"},
        {"class/thermal/thermal_zone0/type", "x86_pkg_temp\n"}, {"class/thermal/thermal_zone0/temp", "-5000\n"}},
       "", 4},
  };
  int index = 0;
  for (const auto& c : cases) {
    const fs::path root = fs::path(dir_) / ("sys" + std::to_string(index++));
    fs::create_directories(root);
    for (const auto& [path, content] : c.files) writeFile(root / path, content);
    const RunResult result = run({"temp"}, {{"ORVIK_SYSFS_ROOT", root.string()}});
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(result.err, c.exitCode == 4 ? "no temperature sensors\n" : "") << c.name;
  }
}

// A private Xvfb for the quit tests, on the display number it picks itself.
class QuitUnderXvfbTest : public ProcsProgramTest {
 protected:
  static void SetUpTestSuite() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    for (char c; waitByte(fds[0], 10000, &c) && c != '\n';) number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }
  static void TearDownTestSuite() {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  struct Client {
    pid_t pid = -1;
    int events = -1;  // the client writes 'r' when its window is up, 'c' when asked to close
  };

  // A child process with one top-level window; `acceptsClose` lists WM_DELETE_WINDOW. Asked to
  // close, it tells the test and ends, or with `staysOpen` goes on.
  Client startClient(bool acceptsClose, bool staysOpen = false) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      Display* d = XOpenDisplay(display_.c_str());
      if (!d) _exit(3);
      Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
      const long self = getpid();
      XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&self), 1);
      Atom deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
      if (acceptsClose) XSetWMProtocols(d, w, &deleteAtom, 1);
      XMapWindow(d, w);
      XSync(d, False);
      char c = 'r';
      (void)!write(fds[1], &c, 1);
      for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom) {
          c = 'c';
          (void)!write(fds[1], &c, 1);
          if (!staysOpen) _exit(0);
        }
      }
    }
    close(fds[1]);
    Client client{pid, fds[0]};
    if (!waitByte(fds[0], 10000)) ADD_FAILURE() << "X client did not start";
    return client;
  }

  void stop(Client& client) {
    kill(client.pid, SIGKILL);
    waitpid(client.pid, nullptr, 0);
    close(client.events);
  }

  RunResult quit(pid_t pid) { return run({"quit", std::to_string(pid)}, {{"DISPLAY", display_}}); }

  static inline pid_t xvfb_ = -1;
  static inline std::string display_;
};

TEST_F(QuitUnderXvfbTest, AnApplicationThatTakesTheCloseRequest) {
  Client client = startClient(true);
  const RunResult result = quit(client.pid);
  EXPECT_EQ(result.out, "asked\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  char c = 0;
  EXPECT_TRUE(waitByte(client.events, 5000, &c));
  EXPECT_EQ(c, 'c');
  stop(client);
}

TEST_F(QuitUnderXvfbTest, AnApplicationThatDoesNotTakeIt) {
  Client client = startClient(false);
  const RunResult result = quit(client.pid);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "it wouldn't take the request\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_FALSE(waitByte(client.events, 200));
  stop(client);
}

TEST_F(QuitUnderXvfbTest, AProcessWithoutAWindow) {
  Client other = startClient(true);  // someone else's window must not count
  const RunResult result = quit(getpid());
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "not an app: " + std::to_string(getpid()) + "\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(waitByte(other.events, 200));
  stop(other);
}

// Passes one X connection between a loopback TCP port and the Xvfb socket, and cuts it (both
// ways) once a chosen number of bytes went one way.
class CuttingProxy {
 public:
  explicit CuttingProxy(const std::string& display) : serverPath_("/tmp/.X11-unix/X" + display.substr(1)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    for (int attempt = 0; attempt < 400 && number_ < 0; ++attempt) {
      const int number = 100 + static_cast<int>((getpid() + attempt * 7) % 900);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 4) == 0) {
        number_ = number;
      }
    }
  }
  ~CuttingProxy() { close(listener_); }

  bool ok() const { return number_ >= 0; }
  std::string display() const { return "127.0.0.1:" + std::to_string(number_); }

  struct Cut {
    bool toServer = true;
    std::size_t after = SIZE_MAX;  // bytes that pass before the cut
  };
  struct Passed {
    std::size_t toServer = 0, toClient = 0;
  };

  // Serves the next connection on a thread of its own while `use` runs; what passed each way.
  Passed serve(Cut cut, const std::function<void()>& use) {
    Passed passed;
    std::thread proxy([&] { passed = forward(cut); });
    use();
    proxy.join();
    return passed;
  }

 private:
  Passed forward(Cut cut) {
    Passed passed;
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 10000) != 1) return passed;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", serverPath_.c_str());
    if (client >= 0 && connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      char buffer[4096];
      bool open = true;
      while (open && poll(ends, 2, 10000) > 0) {
        for (int from = 0; from < 2 && open; ++from) {
          if (!(ends[from].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          const bool toServer = from == 0;
          std::size_t& count = toServer ? passed.toServer : passed.toClient;
          ssize_t n = read(ends[from].fd, buffer, sizeof buffer);
          if (n <= 0) {
            open = false;
            break;
          }
          if (cut.toServer == toServer && count + static_cast<std::size_t>(n) > cut.after) {
            n = static_cast<ssize_t>(cut.after - count);
            open = false;
          }
          if (n > 0 && write(ends[1 - from].fd, buffer, static_cast<std::size_t>(n)) != n) open = false;
          count += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        }
      }
    }
    if (client >= 0) close(client);
    close(server);
    return passed;
  }

  std::string serverPath_;
  int listener_ = -1;
  int number_ = -1;
};

TEST_F(QuitUnderXvfbTest, ADisplayCutMidConversationIsAnsweredAsNoDisplay) {
  Client client = startClient(true, true);
  CuttingProxy proxy(display_);
  ASSERT_TRUE(proxy.ok());
  auto quitThroughProxy = [&](CuttingProxy::Cut cut, RunResult& result) {
    return proxy.serve(cut, [&] {
      result = run({"quit", std::to_string(client.pid)}, {{"DISPLAY", proxy.display()}});
    });
  };
  RunResult whole;
  const CuttingProxy::Passed total = quitThroughProxy({}, whole);
  ASSERT_EQ(whole.out, "asked\n");
  ASSERT_EQ(whole.exitCode, 0);
  ASSERT_GT(total.toServer, 0u);
  ASSERT_GT(total.toClient, 0u);

  // Cut points all through the conversation both ways: inside the connection setup, inside
  // requests and replies, before and after the close request went out.
  int unopened = 0;
  for (const bool toServer : {true, false}) {
    const std::size_t bytes = toServer ? total.toServer : total.toClient;
    std::set<std::size_t> points = {0, 1, 6, 11, 12, bytes - 1};  // 12: the setup request's size
    for (std::size_t i = 1; i < 14; ++i) points.insert(bytes * i / 14 + i % 5);
    for (const std::size_t at : points) {
      if (at >= bytes) continue;
      RunResult result;
      quitThroughProxy({toServer, at}, result);
      const std::string where = std::string(toServer ? "to the server" : "to the client") + " after " +
                                std::to_string(at) + " of " + std::to_string(bytes) + " bytes";
      EXPECT_EQ(result.exitCode, 2) << where;
      EXPECT_EQ(result.out, "") << where;
      // Cut while the connection was being set up, the display was never opened, and that is
      // said first.
      const std::string notAnApp = "not an app: " + std::to_string(client.pid) + "\n";
      const std::string noDisplay = noDisplayLine(proxy.display().c_str()) + "\n";
      EXPECT_TRUE(result.err == notAnApp || result.err == noDisplay + notAnApp) << where << ": " << result.err;
      if (result.err == noDisplay + notAnApp) ++unopened;
    }
  }
  EXPECT_GT(unopened, 0);  // the cuts at the start
  stop(client);
}

}  // namespace procs_program_test
}  // namespace
}  // namespace orvik::procs
