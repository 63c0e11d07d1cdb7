#include "meet/wav_file.h"

#include "meet/wav_file_internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace orvik::meet {
namespace wav_file {
namespace {

constexpr uint16_t kBytesPerSample = 2;
// The RIFF sizes are 32-bit: the data chunk ends where its size would overflow (37 hours).
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (WavFile::kHeaderBytes - 8) - 1;

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Full scale is 32768; what lies beyond clips instead of wrapping.
int16_t toPcm(float x) {
  float scaled = x * 32768.0f;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<int16_t>(std::lrintf(scaled));
}

// Writes all of `data` at `offset`; returns the bytes written and sets `err` when not all were.
size_t writeAt(int fd, const uint8_t* data, size_t n, uint64_t offset, int& err) {
  size_t done = 0;
  err = 0;
  while (done < n) {
    ssize_t w = ::pwrite(fd, data + done, n - done, static_cast<off_t>(offset + done));
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      err = w < 0 ? errno : ENOSPC;
      break;
    }
  }
  return done;
}

}  // namespace
}  // namespace wav_file

using namespace wav_file;

const WavSettings& wavSettings() {
  static const WavSettings settings;
  return settings;
}

WavFile::WavFile(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw TrackError(name + ": " + std::strerror(errno));
  uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, kHeaderBytes - 8);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  // The samples are written as what wavSettings() says: integer PCM, little-endian, 16 bits.
  const auto& w = wavSettings();
  put16(h + 20, 1);
  put16(h + 22, static_cast<uint16_t>(w.channels));
  put32(h + 24, static_cast<uint32_t>(w.sampleRate));
  put32(h + 28, static_cast<uint32_t>(w.sampleRate * w.channels) * kBytesPerSample);
  put16(h + 32, static_cast<uint16_t>(w.channels * kBytesPerSample));
  put16(h + 34, static_cast<uint16_t>(w.bitsPerSample));
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, 0);
  int err = 0;
  if (writeAt(fd_, h, sizeof h, 0, err) != sizeof h) {
    // No room even for the header: leave no broken file behind.
    ::close(fd_);
    fd_ = -1;
    ::unlink(path.c_str());
    throw TrackError(name + ": " + std::strerror(err));
  }
}

namespace {
std::atomic<void (*)()> g_betweenWrites{nullptr};

// Held while an append writes its samples and then the header's count of them: a program that
// ends between the two would leave samples the header does not count.
std::timed_mutex& fileWrites() {
  static std::timed_mutex writes;
  return writes;
}
}  // namespace

void wav_file_steps::setBetweenWrites(void (*step)()) { g_betweenWrites = step; }

void holdFileWrites() { (void)fileWrites().try_lock_for(std::chrono::milliseconds(500)); }

WavFile::~WavFile() { close(); }

bool WavFile::writeSizes(uint64_t dataBytes) {
  uint8_t riff[4], data[4];
  put32(riff, static_cast<uint32_t>(dataBytes + kHeaderBytes - 8));
  put32(data, static_cast<uint32_t>(dataBytes));
  int err = 0;
  return writeAt(fd_, riff, 4, 4, err) == 4 && writeAt(fd_, data, 4, 40, err) == 4;
}

size_t WavFile::append(const float* samples, size_t n, std::string& error) {
  if (fd_ < 0) {
    error = "the file is closed";
    return 0;
  }
  size_t fits = static_cast<size_t>(std::min<uint64_t>(n, (kMaxDataBytes - dataBytes_) / kBytesPerSample));
  pcm_.resize(fits);
  for (size_t i = 0; i < fits; ++i) pcm_[i] = toPcm(samples[i]);
  // The samples are little-endian on disk, as they are in memory here.
  std::lock_guard writing(fileWrites());
  int err = 0;
  size_t bytes = writeAt(fd_, reinterpret_cast<const uint8_t*>(pcm_.data()), fits * kBytesPerSample,
                         kHeaderBytes + dataBytes_, err);
  size_t whole = bytes / kBytesPerSample * kBytesPerSample;
  // Half a sample at the end counts for nothing: it goes, so the header can tell the truth.
  if (whole != bytes && ::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + dataBytes_ + whole)) != 0 && err == 0)
    err = errno;
  if (auto step = g_betweenWrites.load()) step();
  if (whole > 0) {
    if (writeSizes(dataBytes_ + whole)) {
      dataBytes_ += whole;
    } else {
      // The header cannot count the new samples: they go, and the header keeps its count.
      int headerErr = errno;
      [[maybe_unused]] int ignored = ::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + dataBytes_));
      writeSizes(dataBytes_);
      whole = 0;
      if (err == 0) err = headerErr;
    }
  }
  size_t written = whole / kBytesPerSample;
  if (written < n) error = err != 0 ? std::strerror(err) : "the file reached the largest size a WAV file can have";
  return written;
}

void WavFile::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace orvik::meet
