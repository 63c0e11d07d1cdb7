#include "meet/track.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "meet/event_writer.h"

namespace orvik::meet {
namespace {

constexpr double kRate = 16000.0;
constexpr double kMinGap = 0.005;
constexpr double kMaxGap = 30.0;
constexpr uint32_t kSilenceBlock = 16000;


}  // namespace

CaptureClock nextCaptureClock() {
  static std::atomic<CaptureClock> next{1};
  return next.fetch_add(1);
}

const sonveil::AudioFormat& target() {
  static const sonveil::AudioFormat format = sonveil::AudioFormat::standard(kRate, 1);
  return format;
}

const WavSettings& wavSettings() {
  static const WavSettings settings;
  return settings;
}

std::optional<sonveil::AudioPCMBuffer> copy(const platform::audio::BufferList& source) {
  const auto& f = source.format;
  sonveil::AudioFormat format{f.sampleRate, static_cast<int>(f.channels), sonveil::AudioCommonFormat::float32,
                              f.interleaved};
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
    : name_(std::move(name)), url_(dir / (name_ + ".wav")), clock_(clock) {
  const auto& w = wavSettings();
  SF_INFO info{};
  info.samplerate = w.sampleRate;
  info.channels = w.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_FILE;
  int fd = ::open(url_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw TrackError(url_.filename().string() + ": " + std::strerror(errno));
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (!file_) {
    std::string reason = sf_strerror(nullptr);
    ::close(fd);
    throw TrackError(url_.filename().string() + ": " + reason);
  }
  // The header is rewritten after every write, and floats beyond full scale clip instead of
  // wrapping, so the file is readable up to the last sample even if the process is killed.
  sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The header written at open counts no fmt chunk in the RIFF size; a recording killed before
  // its first block must still leave a valid empty WAV.
  sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  queue_ = std::make_unique<platform::SerialQueue>("orvik.meet." + name_);
  runner_ = std::make_unique<VadRunner>(name_, std::move(model));
}

Track::~Track() {
  finish();
  queue_.reset();
  runner_.reset();
}

void Track::add(sonveil::AudioPCMBuffer buffer, std::optional<double> time, CaptureClock clock) {
  auto arrival = clock_.now();
  auto shared = std::make_shared<sonveil::AudioPCMBuffer>(std::move(buffer));
  queue_->async([this, shared, time, clock, arrival] { append(*shared, time, clock, arrival); });
}

void Track::append(const sonveil::AudioPCMBuffer& buffer, std::optional<double> time, CaptureClock clock,
                   platform::Clock::time_point arrival) {
  if (paused_ || closed_) return;
  const auto& format = buffer.format();
  if (!inFormat_ || !(*inFormat_ == format)) {
    inFormat_ = format;
    converter_ = sonveil::PCMConverter::create(format, target());
    nextIn_.reset();
  }
  if (!converter_) return;
  const double rate = format.sampleRate;
  const uint32_t inFrames = buffer.frameLength();

  // A new capture clock (the device was restarted or the tap rebuilt): its sample times say
  // nothing about the old ones. The hole between the two streams is measured on the arrival
  // clock instead, so this side stays in step with the other one.
  if (clock != 0 && lastClock_ && *lastClock_ != clock) {
    nextIn_.reset();
    if (lastArrival_) {
      double hole = std::chrono::duration<double>(arrival - *lastArrival_).count() - inFrames / rate;
      if (hole > kMinGap && hole < kMaxGap) {
        drainConverter();
        silence(static_cast<int64_t>(hole * kRate));
        gapSecs_ += hole;
      }
    }
  }
  if (clock != 0) lastClock_ = clock;
  lastArrival_ = arrival;

  if (!time) {
    nextIn_.reset();
  } else {
    if (nextIn_) {
      double gap = (*time - *nextIn_) / rate;
      if (gap > kMinGap && gap < kMaxGap) {
        drainConverter();
        silence(static_cast<int64_t>(gap * kRate));
        gapSecs_ += gap;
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
      warn("convert failed: " + platform::describe(error));
      return;
    }
    if (output.frameLength() > 0) {
      const float* samples = output.floatChannelData(0);
      for (uint32_t i = 0; i < output.frameLength(); ++i) {
        float a = std::fabs(samples[i]);
        if (a > peak_) peak_ = a;  // NaN never compares greater
      }
      write(output);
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
  while (n > 0) {
    uint32_t block = static_cast<uint32_t>(std::min<int64_t>(n, kSilenceBlock));
    sonveil::AudioPCMBuffer zeros(target(), block);
    zeros.setFrameLength(block);
    write(zeros);
    n -= block;
  }
}

void Track::write(const sonveil::AudioPCMBuffer& buffer) {
  const uint32_t n = buffer.frameLength();
  const float* samples = buffer.floatChannelData(0);
  frames_ += n;
  if (file_) {
    sf_count_t written = sf_writef_float(file_, samples, n);
    if (written != static_cast<sf_count_t>(n)) warn("write failed: " + std::string(sf_strerror(file_)));
  }
  pending_.insert(pending_.end(), samples, samples + n);
  size_t start = 0;
  while (pending_.size() - start >= kChunk) {
    runner_->send(VadRunner::Msg::chunk(std::vector<float>(pending_.begin() + start, pending_.begin() + start + kChunk)));
    start += kChunk;
  }
  pending_.erase(pending_.begin(), pending_.begin() + start);
}

void Track::warn(const std::string& what) { emit(Object{{"warn", name_ + ": " + what}}); }

void Track::setPaused(bool paused) {
  queue_->sync([&] {
    if (paused_ == paused || closed_) return;
    if (paused) drainConverter();
    paused_ = paused;
    nextIn_.reset();
    // The paused time is simply not on the track: nothing bridges it.
    lastArrival_.reset();
    if (paused) {
      pending_.clear();
      runner_->send(VadRunner::Msg::flush(frames_));
    }
  });
}

std::pair<float, double> Track::level() {
  return queue_->sync([&] {
    std::pair<float, double> result{peak_, static_cast<double>(frames_) / kRate};
    peak_ = 0;
    return result;
  });
}

double Track::gaps() {
  return queue_->sync([&] { return gapSecs_; });
}

void Track::finish() {
  if (!queue_) return;
  bool first = queue_->sync([&] {
    if (closed_) return false;
    if (!paused_) drainConverter();
    closed_ = true;
    pending_.clear();
    runner_->send(VadRunner::Msg::flush(frames_));
    return true;
  });
  if (!first) return;
  runner_->finish();
  runner_->waitDone();
  queue_->sync([&] {
    if (file_) {
      sf_close(file_);
      file_ = nullptr;
    }
  });
}

}  // namespace orvik::meet
