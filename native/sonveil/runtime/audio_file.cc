#include "sonveil/runtime/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace sonveil {
namespace {

std::string lowerExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool isUnsupportedContainer(const std::filesystem::path& path) {
  static const char* kNames[] = {".m4a", ".aac", ".mp4", ".m4b", ".alac", ".caf"};
  const std::string ext = lowerExtension(path);
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return ext == n; });
}

// Bytes of one sample as stored, for the containers that store samples as they are; 0 for
// compressed data (FLAC, Vorbis, MP3, ADPCM, ...), whose length a header merely announces.
int storedSampleBytes(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
    case SF_FORMAT_RAW:
    case SF_FORMAT_NIST:
    case SF_FORMAT_IRCAM:
      break;
    default:
      return 0;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

AudioFileError AudioFileError::openFailed(const std::filesystem::path& path,
                                          const std::string& reason) {
  return withTexts(Case::openFailed, Kind::invalidInput, "openFailed",
                   "The audio file \"" + path.string() + "\" couldn't be opened: " + reason, path.string(), reason);
}

AudioFileError AudioFileError::readFailed(const std::filesystem::path& path,
                                          const std::string& reason) {
  return withTexts(Case::readFailed, Kind::invalidInput, "readFailed",
                   "The audio file \"" + path.string() + "\" couldn't be read: " + reason, path.string(), reason);
}

AudioFile::AudioFile(const std::filesystem::path& path) : path_(path) {
  SF_INFO info;
  std::memset(&info, 0, sizeof(info));
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    std::string reason = sf_strerror(nullptr);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      reason = "no such file";
    } else if (isUnsupportedContainer(path)) {
      reason = "AAC/M4A audio is not supported on this system (" + reason + ")";
    }
    throw AudioFileError::openFailed(path, reason);
  }
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(file);
    throw AudioFileError::openFailed(path, "the file declares no channels or no sample rate");
  }
  // Resampling a rate no recording has (a header saying 1 Hz) would make a tiny file huge.
  if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
    sf_close(file);
    throw AudioFileError::openFailed(path, "the file declares a sample rate of " + std::to_string(info.samplerate) +
                                               " Hz, outside " + std::to_string(kMinSampleRate) + " to " +
                                               std::to_string(kMaxSampleRate) + " Hz");
  }
  handle_ = file;
  processingFormat_ = AudioFormat::standard(static_cast<double>(info.samplerate), info.channels);
  length_ = std::max<sf_count_t>(0, info.frames);
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  if (!ec) encodedBytes_ = bytes;
  if (const int sampleBytes = storedSampleBytes(info.format); sampleBytes > 0 && !ec) {
    const auto held = static_cast<std::int64_t>(bytes / (static_cast<std::uintmax_t>(sampleBytes) * info.channels));
    boundedLength_ = std::min(length_, held);
  }
}

AudioFile::~AudioFile() {
  if (handle_ != nullptr) sf_close(static_cast<SNDFILE*>(handle_));
}

void AudioFile::read(AudioPCMBuffer& buffer, std::uint32_t frames) {
  const int channels = processingFormat_.channelCount;
  if (!(buffer.format() == processingFormat_)) {
    throw AudioFileError::readFailed(path_, "the buffer is not in the file's processing format");
  }
  frames = std::min(frames, buffer.frameCapacity());
  buffer.setFrameLength(0);
  if (frames == 0) return;
  SNDFILE* file = static_cast<SNDFILE*>(handle_);
  interleaved_.resize(static_cast<std::size_t>(frames) * channels);
  const sf_count_t got = sf_readf_float(file, interleaved_.data(), frames);
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    throw AudioFileError::readFailed(path_, sf_strerror(file));
  }
  const std::size_t n = static_cast<std::size_t>(std::max<sf_count_t>(0, got));
  if (channels == 1) {
    std::memcpy(buffer.floatChannelData(0), interleaved_.data(), n * sizeof(float));
  } else {
    for (int c = 0; c < channels; ++c) {
      float* dst = buffer.floatChannelData(c);
      for (std::size_t i = 0; i < n; ++i) dst[i] = interleaved_[i * channels + c];
    }
  }
  buffer.setFrameLength(static_cast<std::uint32_t>(n));
  position_ += static_cast<std::int64_t>(n);
}

}  // namespace sonveil
