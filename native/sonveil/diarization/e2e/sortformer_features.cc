#include "sonveil/diarization/e2e/sortformer_features.h"

#include <algorithm>
#include <cmath>

namespace sonveil {
namespace {
constexpr std::int64_t kFft = 512;
constexpr float kLogFloor = 5.9604645e-8f;  // 2^-24
}  // namespace

AudioMelSpectrogram makeSortformerMelSpectrogram() {
  return AudioMelSpectrogram(16000, 128, static_cast<int>(kFft), 160, 400, 0.97f, 0, kLogFloor,
                             AudioMelSpectrogram::LogFloorMode::additive, false);
}

SortformerMelStream::SortformerMelStream(SortformerConfig config)
    : config_(std::move(config)), mel_(makeSortformerMelSpectrogram()) {
  reset();
}

void SortformerMelStream::reset() {
  featureBuffer_.clear();
  audioBuffer_.clear();
  startFeat_ = 0;
  lastAudioSample_ = 0.0f;
  melFramesEmitted_ = 0;
  realSamplesReceived_ = 0;
  melInputExhausted_ = false;
  warnedDroppedAudio_ = false;
  audioBuffer_.insert(audioBuffer_.end(), static_cast<std::size_t>(kFft / 2), 0.0f);
}

void SortformerMelStream::appendSamples(std::span<const float> samples) {
  audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
  realSamplesReceived_ += static_cast<std::int64_t>(samples.size());
}

void SortformerMelStream::preprocessAudioToFeatures() {
  const std::int64_t halfWindow = config_.melWindow / 2;
  if (melInputExhausted_ || realSamplesReceived_ < halfWindow) return;
  const std::int64_t n = (realSamplesReceived_ - halfWindow) / config_.melStride + 1 - melFramesEmitted_;
  if (n > 0) emitMelFrames(n);
}

void SortformerMelStream::emitMelFrames(std::int64_t n) {
  if (n <= 0) return;
  const auto result = mel_.computeFlatTransposed(audioBuffer_, lastAudioSample_,
                                                 AudioMelSpectrogram::PaddingMode::prePadded, static_cast<int>(n));
  const auto values = static_cast<std::size_t>(n * config_.melFeatures);
  featureBuffer_.insert(featureBuffer_.end(), result.mel.begin(),
                        result.mel.begin() + static_cast<std::ptrdiff_t>(std::min(values, result.mel.size())));
  const auto consumed = std::min(audioBuffer_.size(), static_cast<std::size_t>(n * config_.melStride));
  if (consumed > 0) {
    lastAudioSample_ = audioBuffer_[consumed - 1];
    audioBuffer_.erase(audioBuffer_.begin(), audioBuffer_.begin() + static_cast<std::ptrdiff_t>(consumed));
  }
  melFramesEmitted_ += n;
}

void SortformerMelStream::padAndEmitRemainingMel() {
  if (melInputExhausted_) return;
  melInputExhausted_ = true;
  if (realSamplesReceived_ <= 0) return;
  const std::int64_t total = (realSamplesReceived_ + kFft - config_.melWindow) / config_.melStride + 1;
  const std::int64_t remaining = total - melFramesEmitted_;
  if (remaining <= 0) return;
  if (mel_.preemph() != 0.0f && !audioBuffer_.empty()) {
    // A decaying continuation whose pre-emphasized value is exactly 0, like centre padding.
    float value = audioBuffer_.back();
    for (std::int64_t i = 0; i < kFft / 2; ++i) {
      value *= mel_.preemph();
      audioBuffer_.push_back(value);
    }
  } else {
    audioBuffer_.insert(audioBuffer_.end(), static_cast<std::size_t>(kFft / 2), 0.0f);
  }
  emitMelFrames(remaining);
}

std::optional<SortformerMelWindow> SortformerMelStream::nextChunkFeatures() {
  auto window = peekChunkFeatures();
  if (window) advanceChunk();
  return window;
}

std::optional<std::int64_t> SortformerMelStream::nextCoreEnd() const {
  const std::int64_t available = static_cast<std::int64_t>(featureBuffer_.size()) / config_.melFeatures;
  const std::int64_t e = std::min(available, startFeat_ + config_.coreFrames());
  const std::int64_t rcMel = config_.chunkRightContext * config_.subsamplingFactor;
  if (startFeat_ >= e || available < e + rcMel) return std::nullopt;
  return e;
}

std::optional<SortformerMelWindow> SortformerMelStream::peekChunkFeatures() const {
  const auto end = nextCoreEnd();
  if (!end) return std::nullopt;
  const std::int64_t m = config_.melFeatures;
  const std::int64_t e = *end;
  const std::int64_t s = startFeat_;
  const std::int64_t lcMel = config_.chunkLeftContext * config_.subsamplingFactor;
  const std::int64_t rcMel = config_.chunkRightContext * config_.subsamplingFactor;
  const std::int64_t l = std::min(s, lcMel);
  SortformerMelWindow window;
  window.mel.assign(featureBuffer_.begin() + (s - l) * m, featureBuffer_.begin() + (e + rcMel) * m);
  window.melLength = e + rcMel - (s - l);
  return window;
}

void SortformerMelStream::advanceChunk() {
  const auto end = nextCoreEnd();
  if (!end) return;
  const std::int64_t e = *end;
  startFeat_ = e;
  // Keep only the left context of the next core behind it.
  const std::int64_t drop = e - config_.chunkLeftContext * config_.subsamplingFactor;
  if (drop >= 1) {
    featureBuffer_.erase(featureBuffer_.begin(), featureBuffer_.begin() + drop * config_.melFeatures);
    startFeat_ -= drop;
  }
}

SortformerFeatureLoader::SortformerFeatureLoader(const SortformerConfig& config, std::span<const float> audio)
    : lc_(config.chunkLeftContext * config.subsamplingFactor),
      rc_(config.chunkRightContext * config.subsamplingFactor),
      chunkLen_(config.coreFrames()),
      melFeatures_(config.melFeatures) {
  AudioMelSpectrogram mel = makeSortformerMelSpectrogram();
  auto result = mel.computeFlatTransposed(audio, 0.0f, AudioMelSpectrogram::PaddingMode::center);
  featSeq_ = std::move(result.mel);
  featLength_ = result.melLength;
  featSeqLength_ = result.numFrames;
  if (featLength_ == 0) featSeqLength_ = 1;
  numChunks_ = std::max<std::int64_t>(0, (featLength_ - rc_) / chunkLen_);
}

std::optional<SortformerFeatureLoader::Chunk> SortformerFeatureLoader::next() {
  const std::int64_t e = std::min(featLength_, startFeat_ + chunkLen_);
  endFeat_ = e;
  if (startFeat_ >= e || featLength_ < e + rc_) return std::nullopt;
  Chunk chunk;
  chunk.leftOffset = std::min(startFeat_, lc_);
  const std::int64_t from = startFeat_ - chunk.leftOffset;
  chunk.chunkFeatures.assign(featSeq_.begin() + from * melFeatures_, featSeq_.begin() + (e + rc_) * melFeatures_);
  chunk.chunkLength = std::max<std::int64_t>(0, std::min(e + rc_ - from, featSeqLength_ - startFeat_ + chunk.leftOffset));
  chunk.rightOffset = rc_;
  startFeat_ = e;
  return chunk;
}

}  // namespace sonveil
