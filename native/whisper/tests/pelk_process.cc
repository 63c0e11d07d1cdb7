#include "pelk_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pelk::testing {

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// ggml's OpenMP threads otherwise spin at every barrier; on a test machine busy with other
// tests that turns a request of milliseconds into seconds. Set before fork: the child inherits it.
void quietOpenMpThreads() { ::setenv("OMP_WAIT_POLICY", "passive", 1); }

std::vector<char*> argvFor(std::vector<std::string>& full) {
  std::vector<char*> argv;
  for (auto& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

int waitExit(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

RunResult runPelk(const std::vector<std::string>& args, const std::string& input,
                  const std::string& workDir) {
  TempDir io;
  const std::string inPath = io / "stdin", outPath = io / "stdout", errPath = io / "stderr";
  {
    std::ofstream f(inPath, std::ios::binary);
    f << input;
  }
  std::vector<std::string> full = {PELK_WHISPER_PROGRAM};
  full.insert(full.end(), args.begin(), args.end());
  auto argv = argvFor(full);
  quietOpenMpThreads();

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(workDir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  RunResult result;
  result.exitCode = waitExit(pid);
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  result.lines = splitLines(result.out);
  return result;
}

PelkSession::PelkSession(const std::vector<std::string>& args, const std::string& workDir) {
  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> full = {PELK_WHISPER_PROGRAM};
  full.insert(full.end(), args.begin(), args.end());
  auto argv = argvFor(full);
  quietOpenMpThreads();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(toChild[0], 0);
    ::dup2(fromChild[1], 1);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, 2);
    if (::chdir(workDir.c_str()) != 0) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  reader_.reset(out_);
  ::signal(SIGPIPE, SIG_IGN);
}

PelkSession::~PelkSession() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitExit(pid_);
  }
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
}

void PelkSession::send(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("write to pelk-whisper failed");
    }
    done += static_cast<size_t>(n);
  }
}

bool PelkSession::readLine(std::string& line, int timeoutMs) {
  auto next = reader_.line(std::chrono::milliseconds(timeoutMs));
  if (!next) return false;
  line = std::move(*next);
  return true;
}

int PelkSession::finish() {
  ::close(in_);
  in_ = -1;
  const int code = waitExit(pid_);
  pid_ = -1;
  return code;
}

std::string base64(const std::string& bytes, bool padding) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out.push_back(kAlphabet[(v >> (6 * k)) & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    if (rest == 2) out.push_back(kAlphabet[(v >> 6) & 63]);
    if (padding) out.append(rest == 1 ? "==" : "=");
  }
  return out;
}

std::string silence(size_t samples) { return std::string(samples * 2, '\0'); }

}  // namespace pelk::testing
