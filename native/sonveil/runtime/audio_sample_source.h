#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace sonveil {

// Origin of a live stream.
enum class AudioSource { microphone, system };

// A count of mono samples and a range copy; chunked readers of long recordings see only this.
class AudioSampleSource {
 public:
  virtual ~AudioSampleSource() = default;
  virtual std::int64_t sampleCount() const = 0;
  // Copies min(sampleCount - offset, count) samples from `offset` (negative counts as 0) to
  // the first places of `destination`; out-of-range requests write nothing. Places past the
  // copied ones are left as they were. Safe to call from several threads at once.
  virtual void copySamples(float* destination, std::int64_t offset, std::int64_t count) const = 0;
};

class ArrayAudioSampleSource final : public AudioSampleSource {
 public:
  explicit ArrayAudioSampleSource(std::vector<float> samples) : samples_(std::move(samples)) {}
  const std::vector<float>& samples() const { return samples_; }
  std::int64_t sampleCount() const override { return static_cast<std::int64_t>(samples_.size()); }
  void copySamples(float* destination, std::int64_t offset, std::int64_t count) const override;

 private:
  std::vector<float> samples_;
};

// Read-only bytes of a file: memory-mapped when the file system allows it, else read in.
class MappedFileData {
 public:
  // Throws std::system_error when the file cannot be opened or read.
  explicit MappedFileData(const std::filesystem::path& path);
  ~MappedFileData();
  MappedFileData(const MappedFileData&) = delete;
  MappedFileData& operator=(const MappedFileData&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::vector<std::uint8_t> fallback_;
};

// Mono 32-bit float samples (little-endian, no header) in a temporary file. Copies share the
// mapping and the file; the owner calls cleanup() once when done with every copy.
class DiskBackedAudioSampleSource final : public AudioSampleSource {
 public:
  DiskBackedAudioSampleSource(std::shared_ptr<const MappedFileData> mappedData,
                              std::filesystem::path fileURL);

  static constexpr int floatStride = 4;
  const std::filesystem::path& fileURL() const { return fileURL_; }
  const std::shared_ptr<const MappedFileData>& mappedData() const { return mappedData_; }
  std::int64_t sampleCount() const override { return sampleCount_; }
  void copySamples(float* destination, std::int64_t offset, std::int64_t count) const override;

  // Deletes the file; a file already gone is not an error. The mapping stays readable.
  void cleanup() const;

 private:
  std::shared_ptr<const MappedFileData> mappedData_;
  std::filesystem::path fileURL_;
  std::int64_t sampleCount_;
};

}  // namespace sonveil
