#include "sonveil/runtime/audio_sample_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace sonveil {
namespace {

// Shared range rule of both sources: returns the number of samples to copy.
std::int64_t clippedCount(std::int64_t total, std::int64_t& offset, std::int64_t count) {
  if (count <= 0 || total <= 0) return 0;
  offset = std::max<std::int64_t>(0, offset);
  if (offset >= total) return 0;
  return std::min(total - offset, count);
}

}  // namespace

void ArrayAudioSampleSource::copySamples(float* destination, std::int64_t offset,
                                         std::int64_t count) const {
  const std::int64_t n = clippedCount(sampleCount(), offset, count);
  if (n > 0) {
    std::memmove(destination, samples_.data() + offset, static_cast<std::size_t>(n) * sizeof(float));
  }
}

MappedFileData::MappedFileData(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "stat " + path.string());
  }
  size_ = static_cast<std::size_t>(st.st_size);
  if (size_ > 0) {
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) {
      data_ = static_cast<const std::uint8_t*>(p);
      mapped_ = true;
    } else {
      fallback_.resize(size_);
      std::size_t done = 0;
      while (done < size_) {
        const ssize_t r = ::pread(fd, fallback_.data() + done, size_ - done,
                                  static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
          const int err = r < 0 ? errno : EIO;
          ::close(fd);
          throw std::system_error(err, std::generic_category(), "read " + path.string());
        }
        done += static_cast<std::size_t>(r);
      }
      data_ = fallback_.data();
    }
  }
  ::close(fd);
}

MappedFileData::~MappedFileData() {
  if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

DiskBackedAudioSampleSource::DiskBackedAudioSampleSource(
    std::shared_ptr<const MappedFileData> mappedData, std::filesystem::path fileURL)
    : mappedData_(std::move(mappedData)),
      fileURL_(std::move(fileURL)),
      sampleCount_(mappedData_ ? static_cast<std::int64_t>(mappedData_->size() / floatStride) : 0) {}

void DiskBackedAudioSampleSource::copySamples(float* destination, std::int64_t offset,
                                              std::int64_t count) const {
  const std::int64_t n = clippedCount(sampleCount_, offset, count);
  if (n > 0) {
    std::memmove(destination, mappedData_->data() + offset * floatStride,
                 static_cast<std::size_t>(n) * floatStride);
  }
}

void DiskBackedAudioSampleSource::cleanup() const {
  std::error_code ignored;
  std::filesystem::remove(fileURL_, ignored);
}

}  // namespace sonveil
