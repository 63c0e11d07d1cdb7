#include "sonveil/tts/pocket/pocket_tts_voice_cloner.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "sonveil/hub/model_cache.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/little_endian.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

const AppLogger& clonerLogger() {
  static const AppLogger log("PocketTtsVoiceCloner");
  return log;
}


constexpr int kProjectionRank = 32;
constexpr int kEmbedding = PocketTtsConstants::embeddingDim;

}  // namespace

std::vector<float> PocketTtsVoiceCloner::loadAudio(const fs::path& recording) {
  std::vector<float> samples;
  try {
    AudioConverter converter(AudioFormat::standard(sampleRate, 1), false);
    samples = converter.resampleAudioFile(recording);
    if (samples.empty()) throw PocketTTSError::processingFailed("Audio file contains no samples");
  } catch (const std::exception& e) {
    throw PocketTTSError::processingFailed("Failed to load audio file: " + platform::describe(e));
  }
  return samples;
}

PocketTtsVoiceData PocketTtsVoiceCloner::cloneVoice(const fs::path& recording, const coreml::MLModel& encoder,
                                                    const std::optional<SpeakerProjection>& projection) {
  return cloneVoice(loadAudio(recording), encoder, projection);
}

PocketTtsVoiceData PocketTtsVoiceCloner::cloneVoice(const std::vector<float>& samples, const coreml::MLModel& encoder,
                                                    const std::optional<SpeakerProjection>& projection) {
  const double duration = static_cast<double>(samples.size()) / 24000.0;
  if (duration < minDurationSeconds)
    throw PocketTTSError::processingFailed("Audio too short for voice cloning: " + decimalText(duration, 2) +
                                           "s (minimum 1.0s required)");
  const size_t used = std::min<size_t>(samples.size(), encoderInputSamples);
  clonerLogger().info("Encoding " + std::to_string(used) + " samples (" + decimalText(duration, 2) + "s) padded/truncated to " +
                std::to_string(encoderInputSamples));

  auto audio = coreml::MLMultiArray::make({1, 1, encoderInputSamples}, coreml::DataType::Float32);
  std::copy_n(samples.begin(), used, audio->data<float>());
  const coreml::MLDictionaryFeatureProvider input({{"audio", coreml::MLFeatureValue(audio)}});
  const auto output = encoder.prediction(input);
  const coreml::MLMultiArrayPtr conditioning = output->multiArray("conditioning");
  if (!conditioning) throw PocketTTSError::processingFailed("Failed to get conditioning output from encoder");
  const auto& shape = conditioning->shape();
  if (shape.size() < 3 || shape[1] < 0 || shape[2] < 1 || shape[1] > INT32_MAX || shape[2] > INT32_MAX)
    throw PocketTTSError::processingFailed("Encoder conditioning output has an unexpected shape");
  const int encoderFrames = static_cast<int>(shape[1]);
  const int width = static_cast<int>(shape[2]);
  const int usedFrames = std::min(static_cast<int>((used + frameSize - 1) / frameSize), encoderFrames);
  clonerLogger().info("Encoded to " + std::to_string(encoderFrames) + " frames, using " + std::to_string(usedFrames));

  std::vector<float> values = extractConditioning(*conditioning, usedFrames, width);
  const size_t expected = static_cast<size_t>(usedFrames) * static_cast<size_t>(width);
  if (values.size() != expected)
    throw PocketTTSError::processingFailed("Conditioning extraction mismatch: got " + std::to_string(values.size()) +
                                           ", expected " + std::to_string(expected));
  if (projection) values = reproject(values, usedFrames, *projection);

  PocketTtsVoiceData voice;
  voice.audioPrompt = std::move(values);
  voice.promptLength = usedFrames;
  return voice;
}

std::vector<float> PocketTtsVoiceCloner::extractConditioning(const coreml::MLMultiArray& array, int frames,
                                                             int embDim) {
  using coreml::DataType;
  const DataType type = array.dataType();
  if (type == DataType::Int32)
    throw PocketTTSError::processingFailed("Encoder conditioning output has unsupported data type Int32");
  const auto& strides = array.strides();
  const int64_t frameStride = strides.size() > 2 ? strides[1] : embDim;
  const int64_t valueStride = strides.size() > 2 ? strides[2] : 1;
  if (frames < 0 || embDim < 0) throw PocketTTSError::processingFailed("Encoder conditioning output has no frames");
  const int64_t count = static_cast<int64_t>(frames) * embDim;
  std::vector<float> out(static_cast<size_t>(count));
  if (count == 0) return out;
  // The last element read must lie within the array's storage.
  const int64_t lastOffset = static_cast<int64_t>(frames - 1) * frameStride + static_cast<int64_t>(embDim - 1) * valueStride;
  if (lastOffset >= array.storageCapacity() || frameStride < 0 || valueStride < 0)
    throw PocketTTSError::processingFailed("Encoder conditioning output is smaller than its frames");
  if (valueStride == 1 && frameStride == embDim) {
    if (type == DataType::Float32) std::memcpy(out.data(), array.data<float>(), out.size() * 4);
    else if (type == DataType::Float16)
      coreml::convertHalfToFloat(array.data<uint16_t>(), out.data(), out.size());
    else
      for (int64_t i = 0; i < count; ++i) out[i] = static_cast<float>(array.data<double>()[i]);
    return out;
  }
  for (int f = 0; f < frames; ++f)
    for (int j = 0; j < embDim; ++j) {
      const int64_t at = f * frameStride + j * valueStride;
      float v;
      if (type == DataType::Float32) v = array.data<float>()[at];
      else if (type == DataType::Float16) v = coreml::halfToFloat(array.data<uint16_t>()[at]);
      else v = static_cast<float>(array.data<double>()[at]);
      out[static_cast<size_t>(f) * embDim + j] = v;
    }
  return out;
}

std::vector<float> PocketTtsVoiceCloner::reproject(const std::vector<float>& conditioning, int frames,
                                                   const SpeakerProjection& projection) {
  const size_t matrix = static_cast<size_t>(kEmbedding) * kProjectionRank;
  if (frames < 0 || conditioning.size() != static_cast<size_t>(frames) * kEmbedding ||
      projection.encoderRecoverPinv.size() != matrix || projection.targetProj.size() != matrix)
    throw PocketTTSError::processingFailed("Speaker projection needs " + std::to_string(kEmbedding) +
                                           " conditioning values per frame and two " + std::to_string(matrix) +
                                           "-value matrices");
  std::vector<float> latent(static_cast<size_t>(frames) * kProjectionRank);
  std::vector<float> result(conditioning.size());
  if (frames == 0) return result;
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, frames, kProjectionRank, kEmbedding, 1.0f,
              conditioning.data(), kEmbedding, projection.encoderRecoverPinv.data(), kProjectionRank, 0.0f,
              latent.data(), kProjectionRank);
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, frames, kEmbedding, kProjectionRank, 1.0f, latent.data(),
              kProjectionRank, projection.targetProj.data(), kProjectionRank, 0.0f, result.data(), kEmbedding);
  return result;
}

void PocketTtsVoiceCloner::saveVoice(const PocketTtsVoiceData& voice, const fs::path& file) {
  std::string bytes;
  bytes.reserve(voice.audioPrompt.size() * 4);
  for (float v : voice.audioPrompt) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
  }
  ModelCache::writeAtomically(file, bytes);
  clonerLogger().info("Saved voice to " + file.filename().string() + " (" + std::to_string(bytes.size() / 1024) + " KB)");
}

PocketTtsVoiceData PocketTtsVoiceCloner::loadVoice(const fs::path& file) {
  const std::string bytes = readPocketFile(file);
  const size_t size = bytes.size();
  const size_t values = size / 4;
  if (size < 4 || values % kEmbedding != 0)
    throw PocketTTSError::processingFailed("Invalid voice file size: " + std::to_string(size) +
                                           " bytes (not divisible by embedding dim 1024)");
  const size_t frames = values / kEmbedding;
  if (frames > static_cast<size_t>(maxVoiceFrames))
    throw PocketTTSError::processingFailed("Voice file too large: " + std::to_string(frames) + " frames (max 125)");
  PocketTtsVoiceData voice;
  voice.audioPrompt.resize(values);
  for (size_t i = 0; i < values; ++i) voice.audioPrompt[i] = readLEFloat32(bytes.data() + 4 * i);
  voice.promptLength = static_cast<int>(frames);
  clonerLogger().info("Loaded voice from " + file.filename().string() + ": " + std::to_string(frames) + " frames (" +
                std::to_string(size / 1024) + " KB)");
  return voice;
}

}  // namespace sonveil
