#include "meet/track.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "meet/event_writer.h"
#include "meet/memory.h"

namespace orvik::meet {
namespace {

constexpr double kRate = 16000.0;
constexpr double kMinGap = 0.005;
constexpr double kMaxGap = 30.0;
constexpr uint32_t kSilenceBlock = 16000;

// The format a copied capture buffer has.
sonveil::AudioFormat captureBufferFormat(const platform::audio::StreamFormat& f) {
  return {f.sampleRate, static_cast<int>(f.channels), sonveil::AudioCommonFormat::float32, f.interleaved};
}


}  // namespace


CaptureClock nextCaptureClock() {
  static std::atomic<CaptureClock> next{1};
  return next.fetch_add(1);
}

const sonveil::AudioFormat& target() {
  static const sonveil::AudioFormat format = sonveil::AudioFormat::standard(kRate, 1);
  return format;
}

std::optional<sonveil::AudioPCMBuffer> copy(const platform::audio::BufferList& source) {
  const sonveil::AudioFormat format = captureBufferFormat(source.format);
  if (!format.isValid()) return std::nullopt;
  sonveil::AudioPCMBuffer out(format, source.frames);
  out.setFrameLength(source.frames);
  size_t planes = std::min(source.buffers.size(), static_cast<size_t>(format.planeCount()));
  size_t planeBytes = format.bytesPerFrame() * source.frames;
  for (size_t p = 0; p < planes; ++p) {
    const auto& block = source.buffers[p];
    if (!block.data()) continue;
    size_t bytes = std::min(block.size_bytes(), planeBytes);
    std::memcpy(out.planeData(static_cast<int>(p)), block.data(), bytes);
  }
  return out;
}

Track::Track(std::string name, const std::filesystem::path& dir, SpeechModelLoad model, platform::Clock& clock)
    : Track(name, dir / (name + ".wav"), std::make_unique<WavFile>(dir / (name + ".wav")), std::move(model), clock) {}

Track::Track(std::string name, std::filesystem::path url, std::unique_ptr<SampleFile> file, SpeechModelLoad model,
             platform::Clock& clock)
    : name_(std::move(name)), url_(std::move(url)), clock_(clock), file_(std::move(file)) {
  queue_ = std::make_unique<platform::SerialQueue>("orvik.meet." + name_);
  disk_ = std::make_unique<platform::SerialQueue>("orvik.meet." + name_ + ".file");
  runner_ = std::make_unique<VadRunner>(name_, std::move(model));
}

Track::~Track() {
  finish();
  queue_.reset();
  disk_.reset();
  runner_.reset();
}

void Track::add(sonveil::AudioPCMBuffer buffer, std::optional<double> time, CaptureClock clock,
                std::optional<platform::Clock::time_point> captured) {
  double length = buffer.format().sampleRate > 0 ? buffer.frameLength() / buffer.format().sampleRate : 0.0;
  if (!captured)
    captured = clock_.now() - std::chrono::duration_cast<platform::Clock::duration>(std::chrono::duration<double>(length));
  auto ends = *captured + std::chrono::duration_cast<platform::Clock::duration>(std::chrono::duration<double>(length));
  std::lock_guard lock(batchMutex_);
  if (!handedUntil_ || ends > *handedUntil_) handedUntil_ = ends;
  batch_.push_back(Cycle{std::move(buffer), time, clock, *captured});
  batchSeconds_ += length;
  if (batchSeconds_ >= kBatchSeconds) postBatchLocked();
}

std::optional<platform::Clock::time_point> Track::handedUntil() {
  std::lock_guard lock(batchMutex_);
  return handedUntil_;
}

void Track::postBatchLocked() {
  if (batch_.empty()) return;
  auto cycles = std::make_shared<std::vector<Cycle>>(std::move(batch_));
  batch_.clear();
  batchSeconds_ = 0;
  // Posted under the lock: batches reach the queue in the order they were made.
  queue_->async([this, cycles] {
    for (const Cycle& c : *cycles) append(c.buffer, c.time, c.clock, c.captured);
    storeMade();
  });
}

void Track::flushBatch() {
  std::lock_guard lock(batchMutex_);
  postBatchLocked();
}

void Track::expect(const platform::audio::StreamFormat& streamFormat) {
  const sonveil::AudioFormat format = captureBufferFormat(streamFormat);
  if (!format.isValid()) return;
  queue_->sync([&] {
    // A buffer that came first has made the converter already.
    if (inFormat_) return;
    converter_ = sonveil::PCMConverter::create(format, target());
    if (!converter_) throw std::bad_alloc();
    inFormat_ = format;
  });
}

void Track::expectSwitch() {
  auto now = clock_.now();
  flushBatch();
  queue_->async([this, now] {
    if (!closed_) announced_ = now;
  });
}

void Track::startNow() {
  auto now = clock_.now();
  flushBatch();
  queue_->async([this, now] {
    if (!lastEnd_) startedAt_ = now;
  });
}

void Track::fillTo(platform::Clock::time_point end, double after) {
  flushBatch();
  queue_->sync([&] {
    if (paused_ || closed_) return;
    // A side that never delivered is missing the whole recording so far, not just its tail.
    if (!lastEnd_ && startedAt_) {
      double all = std::chrono::duration<double>(end - *startedAt_).count();
      if (all <= kMinGap) return;
      startedAt_.reset();
      fillGap(all);
      lastEnd_ = end;
      storeMade();
      return;
    }
    if (!lastEnd_) return;
    double hole = std::chrono::duration<double>(end - *lastEnd_).count();
    if (hole <= std::max(after, kMinGap)) return;
    fillGap(hole);
    lastEnd_ = end;
    nextIn_.reset();
    storeMade();
  });
}

void Track::append(const sonveil::AudioPCMBuffer& buffer, std::optional<double> time, CaptureClock clock,
                   platform::Clock::time_point captured) {
  if (paused_ || closed_) return;
  const auto& format = buffer.format();
  if (!inFormat_ || !(*inFormat_ == format)) {
    // What the old converter still holds (its filter's delay) was captured before this buffer.
    drainConverter();
    inFormat_ = format;
    converter_ = sonveil::PCMConverter::create(format, target());
    nextIn_.reset();
  }
  if (!converter_) return;
  const double rate = format.sampleRate;
  const uint32_t inFrames = buffer.frameLength();
  auto seconds = [](platform::Clock::duration d) { return std::chrono::duration<double>(d).count(); };

  // The first buffer since the recording started: what came before it was never delivered (a
  // source that takes a while to start). Silence keeps the file's time the recording's time;
  // nothing was lost, so it is no gap.
  if (startedAt_) {
    double lead = seconds(captured - *startedAt_);
    startedAt_.reset();
    if (lead > kMinGap) silence(static_cast<int64_t>(lead * kRate));
  }

  // A new capture clock (the device was restarted or the tap rebuilt): its sample times say
  // nothing about the old ones. The hole between the two streams is measured on the steady
  // clock instead, so this side stays in step with the other one. That clock never jumps: the
  // whole hole is real, however long the capture was away (a sound server that took a minute
  // to come back), and however short: an output that flaps must not shift the side a little at
  // every switch. A new capture that started before the old one ended (a tap that moved to
  // another output) overlaps what the old one gave: that stretch is in the file once.
  if (clock != 0 && lastClock_ && *lastClock_ != clock) {
    const bool announced = announced_.has_value();
    nextIn_.reset();
    settleOverlap();
    overlapSkip_ = 0;
    if (lastEnd_) {
      double hole = seconds(captured - *lastEnd_);
      if (hole * kRate >= 1) {
        fillGap(hole);
      } else if (hole < 0) {
        // To the nearest frame: both ends are steady-clock times, a hair off whole frames.
        beginOverlap(static_cast<int64_t>(std::round(-hole * kRate)));
      }
    }
    // Where the new capture starts in the file, and how long after the switch was announced:
    // the call left the old output by then already, so silence that began that much earlier
    // than the usual window is what vanished too.
    if (announced) {
      switchAt_ = frames_ + static_cast<int64_t>(held_.size() - overlapLeft_);
      switchLate_ = static_cast<int64_t>(std::max(0.0, seconds(captured - *announced_)) * kRate);
    }
    // A capture made after the switch was announced is the one announced (one made before it
    // came from an earlier switch); what the two share is held until it is settled.
    if (announced_ && captured >= *announced_) announced_.reset();
    trimHeld();
  } else if (announced_ && captured >= *announced_ + std::chrono::seconds(1)) {
    // No new capture came (the switch failed or went back): nothing to weigh.
    announced_.reset();
    trimHeld();
  }
  const std::optional<platform::Clock::time_point> lastEnd = lastEnd_;
  if (clock != 0) lastClock_ = clock;
  auto end = captured + std::chrono::duration_cast<platform::Clock::duration>(std::chrono::duration<double>(inFrames / rate));
  lastEnd_ = lastEnd ? std::max(*lastEnd, end) : end;

  if (!time) {
    nextIn_.reset();
  } else {
    if (nextIn_) {
      double gap = (*time - *nextIn_) / rate;
      if (gap > kMinGap && gap < kMaxGap) {
        fillGap(gap);
      } else if (gap >= kMaxGap && lastEnd) {
        // A jump this long is believed only as far as the steady clock saw the time pass: a
        // device clock that leaps is no hole, a sound server that stalled that long is one.
        double hole = std::min(gap, seconds(captured - *lastEnd));
        if (hole > kMinGap) fillGap(hole);
      }
    }
    nextIn_ = *time + inFrames;
  }

  bool handed = false;
  convertInto([&](sonveil::PCMConverter::InputStatus& s) -> const sonveil::AudioPCMBuffer* {
    if (handed) {
      s = sonveil::PCMConverter::InputStatus::noDataNow;
      return nullptr;
    }
    handed = true;
    s = sonveil::PCMConverter::InputStatus::haveData;
    return &buffer;
  }, inFrames);
}

void Track::fillGap(double seconds) {
  drainConverter();
  settleOverlap();
  // (A hole measured on the steady clock is a hair off whole frames either way.)
  silence(static_cast<int64_t>(std::floor(seconds * kRate + 1e-3)));
  gapSecs_ += seconds;
}

// Runs the converter until it asks for more than `input` gives, writing what it makes. The
// converter hands out what it holds before it pulls new input, so a single call with room for
// one buffer would leave the buffer unread whenever the resampler has a burst waiting.
void Track::convertInto(const Input& input, uint32_t inFrames) {
  const double rate = converter_->inputFormat().sampleRate;
  double scaled = std::floor(static_cast<double>(inFrames) * kRate / rate);
  uint32_t capacity = static_cast<uint32_t>(std::clamp(scaled, 0.0, 4294967295.0 - 4096)) + 4096;
  for (;;) {
    sonveil::AudioPCMBuffer output(target(), capacity);
    std::exception_ptr error;
    auto status = converter_->convert(
        output, [&](uint32_t, sonveil::PCMConverter::InputStatus& s) { return input(s); }, &error);
    if (status == sonveil::PCMConverter::OutputStatus::error) {
      // Memory that ran out ends the recording with what it has; anything else loses a buffer.
      if (isOutOfMemory(error)) outOfMemory();
      warn("convert failed: " + platform::describe(error));
      return;
    }
    if (output.frameLength() > 0) {
      const float* samples = output.floatChannelData(0);
      for (uint32_t i = 0; i < output.frameLength(); ++i) {
        float a = std::fabs(samples[i]);
        if (a > peak_) peak_ = a;  // NaN never compares greater
      }
      made(samples, output.frameLength());
    }
    if (status != sonveil::PCMConverter::OutputStatus::haveData) return;
  }
}

// Writes what the resampler still holds back (its filter delay) and starts a fresh one, so the
// samples before a gap land before its silence and the last ones reach the file.
void Track::drainConverter() {
  if (!converter_ || !inFormat_ || converter_->inputFormat().sampleRate == converter_->outputFormat().sampleRate)
    return;
  convertInto([](sonveil::PCMConverter::InputStatus& s) -> const sonveil::AudioPCMBuffer* {
    s = sonveil::PCMConverter::InputStatus::endOfStream;
    return nullptr;
  }, 0);
  converter_ = sonveil::PCMConverter::create(*inFormat_, target());
}

void Track::silence(int64_t n) {
  // What was held was captured before the stretch this silence stands for.
  releaseHeld();
  static const std::vector<float> zeros(kSilenceBlock, 0.f);
  while (n > 0) {
    size_t block = static_cast<size_t>(std::min<int64_t>(n, kSilenceBlock));
    write(zeros.data(), block, false);
    n -= static_cast<int64_t>(block);
  }
}

void Track::made(const float* samples, size_t n) {
  if (overlapSkip_ > 0) {
    size_t drop = static_cast<size_t>(std::min<int64_t>(overlapSkip_, static_cast<int64_t>(n)));
    overlapSkip_ -= static_cast<int64_t>(drop);
    samples += drop;
    n -= drop;
  }
  if (overlapLeft_ > 0) {
    size_t take = std::min(overlapLeft_, n);
    overlap_.insert(overlap_.end(), samples, samples + take);
    overlapLeft_ -= take;
    samples += take;
    n -= take;
    if (overlapLeft_ == 0) settleOverlap();
  }
  held_.insert(held_.end(), samples, samples + n);
  trimHeld();
}

void Track::trimHeld() {
  const size_t keep = announced_ || overlapLeft_ > 0 ? kHold : 0;
  if (held_.size() <= keep) return;
  const size_t out = held_.size() - keep;
  write(held_.data(), out);
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(out));
}

void Track::beginOverlap(int64_t frames) {
  // The old capture's last samples, which the resampler still holds, are what the new
  // capture's first ones are weighed against: both start from a fresh filter.
  drainConverter();
  const auto mergeable = static_cast<size_t>(std::min<int64_t>(frames, static_cast<int64_t>(held_.size())));
  overlapSkip_ = frames - static_cast<int64_t>(mergeable);
  overlapAt_ = held_.size() - mergeable;
  overlapLeft_ = mergeable;
  overlap_.clear();
}

// Where the output moved, one capture heard the call and the other silence, or the call more
// quietly; where it did not, both heard the same. Either way the louder block is what was
// played. Blocks of 5 ms are short against a switch and long against a tone's period.
void Track::settleOverlap() {
  constexpr size_t kBlock = 80;
  for (size_t from = 0; from < overlap_.size(); from += kBlock) {
    const size_t n = std::min(kBlock, overlap_.size() - from);
    float* old = held_.data() + overlapAt_ + from;
    const float* heard = overlap_.data() + from;
    double oldEnergy = 0, newEnergy = 0;
    for (size_t i = 0; i < n; ++i) {
      oldEnergy += static_cast<double>(old[i]) * old[i];
      newEnergy += static_cast<double>(heard[i]) * heard[i];
    }
    if (newEnergy > oldEnergy) std::copy(heard, heard + n, old);
  }
  overlap_.clear();
  overlapLeft_ = 0;
}

void Track::releaseHeld(bool done) {
  settleOverlap();
  write(held_.data(), held_.size());
  held_.clear();
  if (done) announced_.reset();
}

// At a switch the call leaves the old output before the new capture runs: the old one hears
// silence from then on and the new one the call only from its start. That stretch of silence
// between the call's sound in the old capture and in the new one is call audio that vanished:
// it is counted in the gaps like time nothing came for. A stretch that began long before the
// switch or ends long after it is a pause in the call.
void Track::noticeQuiet(const float* samples, size_t n, bool captured) {
  constexpr float kQuiet = 1e-3f;  // -60 dB
  const auto window = static_cast<int64_t>(kVanishWindow * kRate);
  if (!captured) {
    if (quietFrom_) quietGap_ += static_cast<int64_t>(n);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const int64_t at = frames_ + static_cast<int64_t>(i);
    if (std::fabs(samples[i]) < kQuiet) {
      if (!quietFrom_ && heard_) {
        quietFrom_ = at;
        quietGap_ = 0;
      }
      continue;
    }
    if (quietFrom_ && switchAt_ && *quietFrom_ >= *switchAt_ - switchLate_ - window && at <= *switchAt_ + window) {
      const int64_t vanished = at - *quietFrom_ - quietGap_;
      if (vanished > static_cast<int64_t>(kMinGap * kRate)) gapSecs_ += static_cast<double>(vanished) / kRate;
    }
    if (switchAt_ && at > *switchAt_) switchAt_.reset();
    quietFrom_.reset();
    heard_ = true;
  }
}

void Track::write(const float* samples, size_t n, bool captured) {
  if (n == 0) return;
  noticeQuiet(samples, n, captured);
  frames_ += static_cast<int64_t>(n);
  if (fileOpen_) {
    made_.insert(made_.end(), samples, samples + n);
    // A long gap's silence goes out a second at a time rather than all held in memory.
    if (made_.size() >= kSilenceBlock) storeMade();
  }
  pending_.insert(pending_.end(), samples, samples + n);
  size_t start = 0;
  while (pending_.size() - start >= kChunk) {
    runner_->send(VadRunner::Msg::chunk(std::vector<float>(pending_.begin() + start, pending_.begin() + start + kChunk)));
    start += kChunk;
  }
  pending_.erase(pending_.begin(), pending_.begin() + start);
}

void Track::storeMade() {
  if (!fileOpen_ || made_.empty()) return;
  auto samples = std::make_shared<std::vector<float>>(std::move(made_));
  made_.clear();
  disk_->async([this, samples] { store(samples->data(), samples->size()); });
}

// Frames that cannot be written still count (positions stay aligned with the detector's), so
// the file must not fall behind them: the stretch that failed is owed, and paid as silence
// before the next samples once writing works again.
void Track::store(const float* samples, size_t n) {
  std::string error;
  if (owed_ > 0) payOwed(error);
  size_t written = owed_ > 0 ? 0 : file_->append(samples, n, error);
  if (written < n) {
    owed_ += static_cast<int64_t>(n - written);
    failedSecs_ += static_cast<double>(n - written) / kRate;
    if (!writeFailing_) {
      warn("write failed: " + error);
      // The event line names the side; the person reading the log needs the file and what to do.
      const std::string line = "orvik-meet: " + url_.string() + ": write failed: " + error +
                               "; the recording goes on and the time that could not be written is counted in gaps "
                               "(free space on that drive, or record to another folder)\n";
      [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size());
    }
    writeFailing_ = true;
  } else {
    writeFailing_ = false;
  }
}

void Track::payOwed(std::string& error) {
  static const std::vector<float> zeros(kSilenceBlock, 0.f);
  while (owed_ > 0) {
    size_t block = static_cast<size_t>(std::min<int64_t>(owed_, kSilenceBlock));
    size_t written = file_->append(zeros.data(), block, error);
    owed_ -= static_cast<int64_t>(written);
    if (written < block) return;
  }
}

void Track::warn(const std::string& what) { emit(Object{{"warn", name_ + ": " + what}}); }

void Track::setPaused(bool paused) {
  flushBatch();
  queue_->sync([&] {
    if (paused_ == paused || closed_) return;
    if (paused) {
      drainConverter();
      releaseHeld(true);
    }
    // Paused before the first sound came: until now the side was recording silence.
    if (paused && startedAt_) {
      double lead = std::chrono::duration<double>(clock_.now() - *startedAt_).count();
      startedAt_.reset();
      if (lead > kMinGap) silence(static_cast<int64_t>(lead * kRate));
    }
    paused_ = paused;
    nextIn_.reset();
    // The paused time is simply not on the track: nothing bridges it.
    lastEnd_.reset();
    overlapSkip_ = 0;
    switchAt_.reset();
    if (paused) {
      pending_.clear();
      runner_->send(VadRunner::Msg::flush(frames_));
    }
    storeMade();
  });
}

std::pair<float, double> Track::level() {
  flushBatch();
  return queue_->sync([&] {
    std::pair<float, double> result{peak_, static_cast<double>(frames_ + static_cast<int64_t>(held_.size())) / kRate};
    peak_ = 0;
    return result;
  });
}

double Track::gaps() {
  flushBatch();
  double filled = queue_->sync([&] { return gapSecs_; });
  return filled + disk_->sync([&] { return failedSecs_; });
}

void Track::endInput() {
  if (!queue_) return;
  flushBatch();
  queue_->sync([&] {
    if (closed_) return;
    if (!paused_) drainConverter();
    releaseHeld(true);
    storeMade();
    closed_ = true;
    pending_.clear();
    runner_->send(VadRunner::Msg::flush(frames_));
  });
}

void Track::finish() {
  if (!queue_ || finished_) return;
  finished_ = true;
  endInput();
  runner_->finish();
  runner_->waitDone();
  queue_->sync([&] {
    storeMade();
    fileOpen_ = false;
  });
  disk_->sync([&] {
    if (!file_) return;
    // A stretch that failed late still gets its silence if there is room now.
    std::string error;
    if (owed_ > 0) payOwed(error);
    file_->close();
    file_.reset();
  });
}

}  // namespace orvik::meet
