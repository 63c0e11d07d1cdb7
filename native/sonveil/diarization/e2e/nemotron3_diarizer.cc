#include "sonveil/diarization/e2e/nemotron3_diarizer.h"

#include <algorithm>
#include <chrono>

#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

Nemotron3Diarizer::Nemotron3Diarizer(Nemotron3Config config, Nemotron3Models models)
    : config_(std::move(config)),
      models_(std::move(models)),
      updater_(config_, models_.silenceEmbedding()),
      state_(config_),
      frontend_(config_) {}

void Nemotron3Diarizer::reset() {
  state_ = Nemotron3StreamingState(config_);
  frontend_.reset();
  streamFinished_ = false;
  streamedFrameCount_ = 0;
}

std::int64_t Nemotron3Diarizer::leftContext(std::int64_t leftOffsetMel) const {
  const std::int64_t sub = config_.subsamplingFactor;
  return (leftOffsetMel + sub / 2) / sub;
}

std::int64_t Nemotron3Diarizer::rightContext(std::int64_t rightOffsetMel) const {
  const std::int64_t sub = config_.subsamplingFactor;
  return (rightOffsetMel + sub - 1) / sub;
}

Nemotron3ChunkResult Nemotron3Diarizer::step(const Nemotron3Window& window, PipelineProfile* profile) {
  auto clock = Clock::now();
  const Nemotron3Models::Output output = config_.splitGraph
                                             ? models_.runSplit(window.features, window.length, state_, config_)
                                             : models_.run(window.features, window.length, state_, config_);
  if (profile) {
    profile->inferenceSeconds += secondsSince(clock);
    profile->inputPrepSeconds += output.inputPrepSeconds;
    profile->predictSeconds += output.predictSeconds;
    profile->readbackSeconds += output.readbackSeconds;
  }
  clock = Clock::now();
  Nemotron3ChunkResult result = updater_.update(
      state_, output.chunkEmbeddings, output.chunkLength, output.predictions, output.highResPredictions,
      leftContext(window.leftOffset), rightContext(window.rightOffset),
      nemotron3WindowCore(config_, window.length, window.leftOffset, window.rightOffset));
  if (profile) profile->stateUpdateSeconds += secondsSince(clock);
  return result;
}

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::runChunks(bool final) {
  std::vector<Nemotron3ChunkResult> results;
  while (std::optional<Nemotron3Window> window = frontend_.nextChunk(final)) {
    Nemotron3ChunkResult result = step(*window, nullptr);
    const std::int64_t left = frontend_.melFramesComputed() - streamedFrameCount_;
    if (final && left < result.frameCount) {
      result.frameCount = std::max<std::int64_t>(0, left);
      result.probabilities.resize(static_cast<std::size_t>(result.frameCount * config_.numSpeakers));
    }
    streamedFrameCount_ += result.frameCount;
    results.push_back(std::move(result));
  }
  return results;
}

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::processBufferedAudio() { return runChunks(false); }

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::finishStream() {
  if (streamFinished_) return {};
  streamFinished_ = true;
  return runChunks(true);
}

void Nemotron3Diarizer::appendAudio(std::span<const float> samples) {
  if (streamFinished_) {
    throw Nemotron3Error::invalidState("appendAudio after finishStream; call reset() to start a new stream");
  }
  frontend_.append(samples);
}

Nemotron3Diarizer::CompleteResult Nemotron3Diarizer::processComplete(std::span<const float> samples,
                                                                     std::optional<std::vector<bool>> speechMask) {
  reset();
  const auto total = Clock::now();
  PipelineProfile profile;
  auto clock = Clock::now();
  AudioMelSpectrogram mel = makeNemotron3MelSpectrogram(0.97f);
  auto spectrogram = mel.computeFlatTransposed(samples, 0.0f, AudioMelSpectrogram::PaddingMode::center);
  profile.melSeconds = secondsSince(clock);
  const std::int64_t melLength = spectrogram.melLength;
  const std::int64_t numFrames = melLength;
  const std::int64_t n = config_.numSpeakers;
  const std::int64_t sub = config_.subsamplingFactor;

  std::vector<float> output;
  output.reserve(static_cast<std::size_t>(melLength * n));
  Nemotron3FeatureLoader loader(config_, std::move(spectrogram.mel), melLength, melLength);
  std::int64_t pos = 0;
  while (true) {
    clock = Clock::now();
    std::optional<Nemotron3Window> window = loader.next();
    profile.chunkSliceSeconds += secondsSince(clock);
    if (!window) break;
    const std::int64_t coreEnd = std::min(pos + config_.chunkLen * sub, melLength);
    if (speechMask) {
      const auto maskLength = static_cast<std::int64_t>(speechMask->size());
      const std::int64_t from = std::min(maskLength, pos);
      const std::int64_t to = std::min(maskLength, coreEnd);
      const bool speech = std::any_of(speechMask->begin() + from, speechMask->begin() + to, [](bool v) { return v; });
      if (!speech) {
        const std::int64_t lc = leftContext(window->leftOffset);
        const std::int64_t rc = rightContext(window->rightOffset);
        std::int64_t core = std::min(config_.chunkEncFrames() - lc - rc,
                                     std::max<std::int64_t>(0, (window->length + sub - 1) / sub - lc));
        core = std::max<std::int64_t>(
            0, std::min(core, nemotron3WindowCore(config_, window->length, window->leftOffset, window->rightOffset)));
        output.insert(output.end(), static_cast<std::size_t>(core * config_.upsampleFactor * n), 0.0f);
        profile.skippedChunks += 1;
        pos = coreEnd;
        continue;
      }
    }
    pos = coreEnd;
    Nemotron3ChunkResult result = step(*window, &profile);
    clock = Clock::now();
    output.insert(output.end(), result.probabilities.begin(), result.probabilities.end());
    profile.outputAppendSeconds += secondsSince(clock);
    profile.chunkCount += 1;
  }
  const std::int64_t frameCount = std::min(static_cast<std::int64_t>(output.size()) / n, numFrames);
  output.resize(static_cast<std::size_t>(frameCount * n));
  profile.totalSeconds = secondsSince(total);
  lastProfile_ = profile;
  return CompleteResult{std::move(output), frameCount};
}

std::vector<Nemotron3Segment> Nemotron3Diarizer::segments(std::span<const float> probabilities,
                                                          std::int64_t frameCount, std::int64_t numSpeakers,
                                                          float threshold, float frameSeconds,
                                                          float minDurationSeconds) {
  std::vector<Nemotron3Segment> out;
  if (numSpeakers <= 0 || frameCount < 0) return out;
  for (std::int64_t s = 0; s < numSpeakers; ++s) {
    std::optional<std::int64_t> start;
    for (std::int64_t t = 0; t <= frameCount; ++t) {
      const bool active = t < frameCount && probabilities[static_cast<std::size_t>(t * numSpeakers + s)] > threshold;
      if (active && !start) start = t;
      if (!active && start) {
        if (static_cast<float>(t - *start) * frameSeconds >= minDurationSeconds) {
          out.push_back(Nemotron3Segment{s, static_cast<float>(*start) * frameSeconds,
                                         static_cast<float>(t) * frameSeconds});
        }
        start.reset();
      }
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Nemotron3Segment& a, const Nemotron3Segment& b) { return a.startSeconds < b.startSeconds; });
  return out;
}

}  // namespace sonveil
