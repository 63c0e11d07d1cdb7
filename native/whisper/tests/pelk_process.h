#pragma once

#include <string>
#include <vector>

#include "platform/testing/line_reader.h"
#include "platform/testing/temp_dir.h"

namespace pelk::testing {

// A private temporary folder, removed with everything in it at the end of its scope.
// Paths as strings, as the runner takes them.
class TempDir {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  ::platform::testing::TempDir dir_{"pelk-whisper"};
  std::string path_ = dir_.path().string();
};

struct RunResult {
  int exitCode = -1;
  std::vector<std::string> lines;  // standard output, split at line feeds
  std::string out;
  std::string err;
};

// Runs the built pelk-whisper in `workDir` with the given arguments and the whole standard
// input, waits for it to exit.
RunResult runPelk(const std::vector<std::string>& args, const std::string& input,
                  const std::string& workDir);

// A running pelk-whisper with open pipes, for checking that replies come while input is open.
class PelkSession {
 public:
  PelkSession(const std::vector<std::string>& args, const std::string& workDir);
  ~PelkSession();
  PelkSession(const PelkSession&) = delete;
  PelkSession& operator=(const PelkSession&) = delete;

  void send(const std::string& text);
  // The next output line, or nothing when none comes within the timeout.
  bool readLine(std::string& line, int timeoutMs);
  // Closes standard input and returns the exit code.
  int finish();

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  platform::testing::LineReader reader_;
};

std::string base64(const std::string& bytes, bool padding = true);

// Raw 16-bit PCM of `samples` zero samples.
std::string silence(size_t samples);

}  // namespace pelk::testing
