#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "meet/commands.h"
#include "meet/event_writer.h"
#include "meet/memory.h"
#include "meet/speech_engines.h"
#include "platform/base/error.h"
#include "platform/base/system_log.h"
#include "sonveil/runtime/app_logger.h"

namespace orvik::meet {
namespace {

// The package's warnings while the models load, held back from standard error (the system log
// still has them at once): what went wrong and what to do is said first, and they follow it.
class HeldWarnings : public platform::LogSink {
 public:
  explicit HeldWarnings(std::shared_ptr<platform::LogSink> next) : next_(std::move(next)) {}

  bool isEnabled(platform::LogType type) const override { return held(type) || (next_ && next_->isEnabled(type)); }
  void write(const platform::LogEntry& entry) override {
    if (next_ && next_->isEnabled(entry.type)) next_->write(entry);
    if (!held(entry.type)) return;
    std::lock_guard lock(mutex_);
    lines_ += "[Sonveil." + entry.category + "] " + entry.message + "\n";
  }
  const std::shared_ptr<platform::LogSink>& next() const { return next_; }
  std::string lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  // What the standard-error mirror would have shown: warnings and worse.
  static bool held(platform::LogType type) {
    return type == platform::LogType::error || type == platform::LogType::fault;
  }

  std::shared_ptr<platform::LogSink> next_;
  std::mutex mutex_;
  std::string lines_;
};

// Holds the warnings back while it lives, then writes them.
class HoldWarnings {
 public:
  HoldWarnings() : sink_(std::make_shared<HeldWarnings>(platform::currentLogSink())) {
    platform::setLogSink(sink_);
    sonveil::AppLogger::setMirrorsToConsole(false);
  }
  ~HoldWarnings() {
    sonveil::AppLogger::setMirrorsToConsole(true);
    platform::setLogSink(sink_->next());
    const std::string lines = sink_->lines();
    [[maybe_unused]] ssize_t n = ::write(2, lines.data(), lines.size());
  }
  HoldWarnings(const HoldWarnings&) = delete;
  HoldWarnings& operator=(const HoldWarnings&) = delete;

 private:
  std::shared_ptr<HeldWarnings> sink_;
};

}  // namespace

void runPrepare() {
  // Its failures are event lines, memory running out too.
  reportOutOfMemoryAsEvent();
  // The diarization models are not fetched when the speech model failed.
  try {
    HoldWarnings held;
    speechEngines().loadSegmenter();
    speechEngines().prepareDiarizer();
  } catch (const std::exception& e) {
    emit(Object{{"error", platform::describe(e)}});
    std::_Exit(1);
  }
  emit(Object{{"ready", true}});
}

}  // namespace orvik::meet
