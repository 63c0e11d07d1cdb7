#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "meet/event_writer.h"
#include "meet/speech_model.h"
#include "platform/testing/temp_dir.h"

namespace orvik::meet::testing {

// Event lines go to a private file for the life of the object.
class EventCapture {
 public:
  EventCapture() {
    std::string t = (std::filesystem::temp_directory_path() / "orvik-events-XXXXXX").string();
    fd_ = mkstemp(t.data());
    path_ = t;
    old_ = setEventOutput(fd_);
  }
  ~EventCapture() {
    setEventOutput(old_);
    ::close(fd_);
    std::filesystem::remove(path_);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string all;
    char buf[4096];
    int fd = ::open(path_.c_str(), O_RDONLY);
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    ::close(fd);
    size_t start = 0;
    for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(all.substr(start, nl - start));
    return out;
  }

 private:
  int fd_ = -1;
  int old_ = 1;
  std::string path_;
};
// A temporary folder removed with the object.
using TempDir = ::platform::testing::TempDir;

// A detector that answers from a script keyed by chunk number since the last reset, and keeps
// what it was fed: each chunk's first sample and size, and every reset.
class ScriptedModel : public sonveil::VoiceActivityDetector {
 public:
  struct Step {
    std::optional<sonveil::SpeechBoundary> event;
    bool fail = false;
  };
  struct Fed {
    bool reset = false;
    float first = 0;
    size_t size = 0;
  };

  std::map<int, Step> script;  // by chunk number counted from the start (resets included)

  std::vector<Fed> fed() {
    std::lock_guard lock(mutex_);
    return fed_;
  }

  std::string_view engineName() const override { return "scripted"; }
  bool isReady() const override { return true; }
  bool supportsStreaming() const override { return true; }

 private:
  class Stream : public sonveil::VoiceActivityStream {
   public:
    explicit Stream(ScriptedModel& model) : model_(model) {}
    std::optional<sonveil::SpeechBoundary> process(std::span<const float> chunk) override {
      int n = count_++;
      {
        std::lock_guard lock(model_.mutex_);
        model_.fed_.push_back({false, chunk.empty() ? 0.f : chunk[0], chunk.size()});
      }
      processed_ += static_cast<int64_t>(chunk.size());
      auto it = model_.script.find(n);
      if (it == model_.script.end()) return std::nullopt;
      if (it->second.fail) throw std::runtime_error("no score");
      return it->second.event;
    }
    int64_t processedSamples() const override { return processed_; }
    void reset() override {
      processed_ = 0;
      std::lock_guard lock(model_.mutex_);
      model_.fed_.push_back({true, 0, 0});
    }

   private:
    ScriptedModel& model_;
    int count_ = 0;
    int64_t processed_ = 0;
  };

  void doInitialize(const sonveil::ProgressHandler&, const platform::CancellationToken&) override {}
  std::vector<sonveil::SpeechSegment> doDetectSpeech(std::span<const float>,
                                                     const platform::CancellationToken&) override {
    return {};
  }
  std::unique_ptr<sonveil::VoiceActivityStream> doOpenStream() override { return std::make_unique<Stream>(*this); }

  std::mutex mutex_;
  std::vector<Fed> fed_;
};

inline sonveil::SpeechBoundary startAt(int64_t s) { return {sonveil::SpeechBoundary::Kind::speechStart, s}; }
inline sonveil::SpeechBoundary endAt(int64_t s) { return {sonveil::SpeechBoundary::Kind::speechEnd, s}; }

}  // namespace orvik::meet::testing
