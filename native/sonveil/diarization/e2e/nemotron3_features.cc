#include "sonveil/diarization/e2e/nemotron3_features.h"

#include <algorithm>

namespace sonveil {
namespace {
constexpr std::int64_t kHop = 160;
constexpr std::int64_t kHalfFft = 256;
constexpr std::int64_t kWindow = 400;
}  // namespace

AudioMelSpectrogram makeNemotron3MelSpectrogram(float preemph) {
  return AudioMelSpectrogram(16000, 128, 512, static_cast<int>(kHop), static_cast<int>(kWindow), preemph, 0,
                             5.9604645e-8f, AudioMelSpectrogram::LogFloorMode::additive, false);
}

Nemotron3StreamingFrontend::Nemotron3StreamingFrontend(Nemotron3Config config)
    : config_(std::move(config)), mel_(makeNemotron3MelSpectrogram(0.0f)) {}

void Nemotron3StreamingFrontend::append(std::span<const float> samples) {
  audio_.insert(audio_.end(), samples.begin(), samples.end());
  samplesReceived_ += static_cast<std::int64_t>(samples.size());
}

void Nemotron3StreamingFrontend::reset() {
  audio_.clear();
  audioStart_ = 0;
  samplesReceived_ = 0;
  melCache_.clear();
  melCacheStart_ = 0;
  melFramesComputed_ = 0;
  nextCoreMel_ = 0;
}

void Nemotron3StreamingFrontend::computeMel(bool final) {
  const std::int64_t n = samplesReceived_;
  std::int64_t target = 0;
  if (final) {
    target = n > 0 ? (n + 512 - kWindow) / kHop + 1 : 0;
  } else {
    target = n >= kHalfFft ? (n - kHalfFft) / kHop + 1 : 0;
  }
  const std::int64_t e = melFramesComputed_;
  if (target <= e) return;
  const std::int64_t s = kHop * e - kHalfFft;
  const std::int64_t g = kHalfFft + kHop * (target - 1);
  std::vector<float> buffer(static_cast<std::size_t>(g - s), 0.0f);
  const std::int64_t from = std::max<std::int64_t>(s, 0);
  const std::int64_t to = std::min(n, g);
  for (std::int64_t i = from; i < to; ++i) {
    const float x = audio_[static_cast<std::size_t>(i - audioStart_)];
    // The very first sample has no predecessor; every other one is still buffered.
    const float y = i == audioStart_ ? x : x - preemph_ * audio_[static_cast<std::size_t>(i - 1 - audioStart_)];
    buffer[static_cast<std::size_t>(i - s)] = y;
  }
  const auto frames = target - e;
  const auto result = mel_.computeFlatTransposed(buffer, 0.0f, AudioMelSpectrogram::PaddingMode::prePadded,
                                                 static_cast<int>(frames));
  melCache_.insert(melCache_.end(), result.mel.begin(), result.mel.begin() + frames * config_.melFeatures);
  melFramesComputed_ = target;
  const std::int64_t keep = std::min(n, std::max<std::int64_t>(0, kHop * target - kHalfFft - 1));
  if (audioStart_ < keep) {
    audio_.erase(audio_.begin(), audio_.begin() + (keep - audioStart_));
    audioStart_ = keep;
  }
}

std::optional<Nemotron3Window> Nemotron3StreamingFrontend::nextChunk(bool final) {
  computeMel(final);
  const std::int64_t sub = config_.subsamplingFactor;
  const std::int64_t lcMel = sub * config_.chunkLeftContext;
  const std::int64_t rcMel = sub * config_.chunkRightContext;
  const std::int64_t coreMel = sub * config_.chunkLen;
  const std::int64_t m = melFramesComputed_;
  if (final ? nextCoreMel_ >= m : m < nextCoreMel_ + coreMel + rcMel) return std::nullopt;
  const std::int64_t coreEnd = std::min(nextCoreMel_ + coreMel, m);
  Nemotron3Window window;
  window.rightOffset = std::min(m - coreEnd, rcMel);
  window.leftOffset = std::min(nextCoreMel_, lcMel);
  const std::int64_t start = nextCoreMel_ - window.leftOffset;
  window.length = coreEnd + window.rightOffset - start;
  const std::int64_t f = config_.melFeatures;
  window.features.assign(static_cast<std::size_t>(config_.chunkMelFrames() * f), 0.0f);
  const auto first = melCache_.begin() + (start - melCacheStart_) * f;
  std::copy(first, first + window.length * f, window.features.begin());
  nextCoreMel_ = coreEnd;
  const std::int64_t dropTo = coreEnd - lcMel;
  if (dropTo > melCacheStart_) {
    melCache_.erase(melCache_.begin(), melCache_.begin() + (dropTo - melCacheStart_) * f);
    melCacheStart_ = dropTo;
  }
  return window;
}

Nemotron3FeatureLoader::Nemotron3FeatureLoader(const Nemotron3Config& config, std::vector<float> featSeq,
                                               std::int64_t featLength, std::int64_t featSeqLength)
    : lcMel_(config.subsamplingFactor * config.chunkLeftContext),
      rcMel_(config.subsamplingFactor * config.chunkRightContext),
      coreMel_(config.subsamplingFactor * config.chunkLen),
      melFeatures_(config.melFeatures),
      capacityMel_(config.chunkMelFrames()),
      featSeq_(std::move(featSeq)),
      featLength_(featLength),
      featSeqLength_(featSeqLength) {}

std::optional<Nemotron3Window> Nemotron3FeatureLoader::next() {
  if (startFeat_ >= featLength_) return std::nullopt;
  const std::int64_t endFeat = std::min(featLength_, startFeat_ + coreMel_);
  Nemotron3Window window;
  window.leftOffset = std::min(lcMel_, startFeat_);
  window.rightOffset = std::min(featLength_ - endFeat, rcMel_);
  const std::int64_t from = startFeat_ - window.leftOffset;
  const std::int64_t to = endFeat + window.rightOffset;
  window.features.assign(static_cast<std::size_t>(capacityMel_ * melFeatures_), 0.0f);
  std::copy(featSeq_.begin() + from * melFeatures_, featSeq_.begin() + to * melFeatures_, window.features.begin());
  window.length = std::max<std::int64_t>(0, std::min(to - from, featSeqLength_ - startFeat_ + window.leftOffset));
  startFeat_ = endFeat;
  return window;
}

}  // namespace sonveil
