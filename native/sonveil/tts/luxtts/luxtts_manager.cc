#include "sonveil/tts/luxtts/luxtts_manager.h"

#include <algorithm>
#include <span>

#include "platform/base/number_format.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/luxtts/luxtts_error.h"
#include "sonveil/tts/luxtts/luxtts_g2p.h"
#include "sonveil/tts/luxtts/luxtts_mel_extractor.h"
#include "sonveil/tts/luxtts/luxtts_model_store.h"
#include "sonveil/tts/luxtts/luxtts_tokenizer.h"

namespace sonveil {
namespace {

namespace C = LuxTtsConstants;
namespace K = LuxTtsContinuation;

}  // namespace

LuxTtsManager::LuxTtsManager(std::optional<Path> directory, std::string variant,
                             std::optional<coreml::MLComputeUnits> computeUnitsOverride)
    : directory_(std::move(directory)), variant_(std::move(variant)), computeUnitsOverride_(computeUnitsOverride) {}

LuxTtsManager::~LuxTtsManager() = default;

std::unique_ptr<LuxTtsManager> LuxTtsManager::downloadAndCreate(
    std::optional<Path> cacheDirectory, std::string variant,
    std::optional<coreml::MLComputeUnits> computeUnitsOverride, const platform::CancellationToken& cancel) {
  auto manager = std::make_unique<LuxTtsManager>(std::move(cacheDirectory), std::move(variant), computeUnitsOverride);
  manager->initialize(nullptr, cancel);
  return manager;
}

bool LuxTtsManager::isAvailable() const { return parts().synthesizer != nullptr; }

void LuxTtsManager::setPassObserver(PassObserver observer) {
  std::lock_guard lock(observerMutex_);
  observer_ = std::move(observer);
}

void LuxTtsManager::initialize(ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  if (isAvailable()) return;
  auto store = std::make_shared<LuxTtsModelStore>(directory_, variant_, computeUnitsOverride_);
  store->loadIfNeeded(std::move(progressHandler), cancel);
  parts_.change([&](Parts& p) {
    p.store = store;
    p.synthesizer = std::make_shared<const LuxTtsSynthesizer>(store);
  });
  logger_.info("LuxTTS ready (variant: " + variant_ + ")");
}

void LuxTtsManager::cleanup() { parts_.clear(); }

std::shared_ptr<const LuxTtsG2p> LuxTtsManager::englishG2p() {
  std::lock_guard lock(g2pMutex_);
  if (!g2p_) g2p_ = std::make_shared<const LuxTtsG2p>();
  return g2p_;
}

LuxTtsSynthesisResult LuxTtsManager::synthesize(std::string_view text, const Path& promptAudio,
                                                std::string_view promptText, float speed, uint64_t seed,
                                                int64_t maxRedraws, const platform::CancellationToken& cancel) {
  const Parts p = parts();
  if (!p.store) throw LuxTtsError::notInitialized();
  const auto g2p = englishG2p();
  const auto tokenizer = p.store->tokenizer();
  const auto textIds = tokenizer->tokenIds(g2p->phonemize(text));
  const auto promptIds = tokenizer->tokenIds(g2p->phonemize(promptText));
  // Positions in the caller's original text: normalization moves characters around.
  return synthesizeCore(textIds, promptAudio, promptIds, speed, seed, maxRedraws, K::textPausePositions(text),
                        cancel);
}

LuxTtsSynthesisResult LuxTtsManager::synthesizePhonemes(std::string_view phonemes, const Path& promptAudio,
                                                        std::string_view promptPhonemes, float speed, uint64_t seed,
                                                        int64_t maxRedraws, int64_t extraPauseAllowance,
                                                        const platform::CancellationToken& cancel) {
  const Parts p = parts();
  if (!p.store) throw LuxTtsError::notInitialized();
  const auto tokenizer = p.store->tokenizer();
  return synthesizeTokens(tokenizer->tokenIds(phonemes), promptAudio, tokenizer->tokenIds(promptPhonemes), speed,
                          seed, maxRedraws, extraPauseAllowance, cancel);
}

LuxTtsSynthesisResult LuxTtsManager::synthesizeTokens(const std::vector<int64_t>& tokenIds, const Path& promptAudio,
                                                      const std::vector<int64_t>& promptTokenIds, float speed,
                                                      uint64_t seed, int64_t maxRedraws, int64_t extraPauseAllowance,
                                                      const platform::CancellationToken& cancel) {
  const int64_t k = std::max<int64_t>(extraPauseAllowance, 0);
  std::vector<double> positions;
  for (int64_t i = 0; i < k; ++i) positions.push_back((static_cast<double>(i) + 0.5) / static_cast<double>(k));
  return synthesizeCore(tokenIds, promptAudio, promptTokenIds, speed, seed, maxRedraws, positions, cancel);
}

LuxTtsSynthesisResult LuxTtsManager::synthesizeCore(const std::vector<int64_t>& tokenIds, const Path& promptAudio,
                                                    const std::vector<int64_t>& promptTokenIds, float speed,
                                                    uint64_t seed, int64_t maxRedraws,
                                                    const std::vector<double>& extraPausePositions,
                                                    const platform::CancellationToken& cancel) {
  const Parts p = parts();
  if (!p.store || !p.synthesizer) throw LuxTtsError::notInitialized();

  const AudioConverter converter(static_cast<double>(C::melSampleRate));
  std::vector<float> clip;
  try {
    clip = converter.resampleAudioFile(promptAudio);
  } catch (const std::exception& e) {
    throw LuxTtsError::invalidPromptAudio("cannot load " + promptAudio.string() + ": " + platform::describe(e));
  }
  if (static_cast<int64_t>(clip.size()) > C::maxPromptSamples) {
    logger_.warning("LuxTTS prompt is " + decimalText(static_cast<double>(clip.size()) / C::melSampleRate, 1) +
                    " s; only the first " + decimalText(C::maxPromptSeconds, 1) +
                    " s condition the model while the whole transcript sets the duration ratio \u2014 trim the "
                    "clip and transcript to match");
  }

  const auto tokenizer = p.store->tokenizer();
  K::TokenSet pauseTokens;
  for (const char* mark : {",", ".", ";", ":", "!", "?", "-"}) {
    if (auto it = tokenizer->tokenToId().find(mark); it != tokenizer->tokenToId().end()) pauseTokens.insert(it->second);
  }
  K::TokenSet boundaryTokens = pauseTokens;
  if (auto it = tokenizer->tokenToId().find(" "); it != tokenizer->tokenToId().end()) boundaryTokens.insert(it->second);

  const int64_t promptFrames =
      LuxTtsMelExtractor::frameCount(std::min<int64_t>(C::maxPromptSamples, static_cast<int64_t>(clip.size())));
  const auto textCount = static_cast<int64_t>(tokenIds.size());
  const auto promptCount = static_cast<int64_t>(promptTokenIds.size());
  std::vector<std::vector<int64_t>> spans;
  if (K::fitsSinglePass(textCount, promptFrames, promptCount, speed)) {
    spans.push_back(tokenIds);
  } else {
    const int64_t m = K::maxSpanTokens(promptFrames, promptCount, speed);
    const double ratio = static_cast<double>(promptFrames) / static_cast<double>(std::max<int64_t>(promptCount, 1));
    if (!(ratio <= C::maxPromptFramesPerToken) || m < C::minimumSpanTokens) {
      throw LuxTtsError::inputTooLong(
          "prompt yields " + decimalText(ratio, 1) + " mel frames per token (plausible \u2264 " +
          std::to_string(static_cast<int64_t>(C::maxPromptFramesPerToken)) + ") at speed " +
          platform::formatShortest(speed) + ", leaving spans of " + std::to_string(m) + " tokens (minimum " +
          std::to_string(C::minimumSpanTokens) + "); trim prompt silence or check that the transcript matches the "
          "clip");
    }
    spans = K::chunks(tokenIds, m, boundaryTokens);
    logger_.info("LuxTTS continuation synthesis: " + std::to_string(textCount) + " target tokens in " +
                 std::to_string(spans.size()) + " balanced spans (\u2264 " + std::to_string(m) + " tokens each)");
  }
  // An empty text still makes one pass, which reports it.
  if (spans.empty()) spans.emplace_back();

  std::vector<int64_t> lengths;
  for (const auto& span : spans) lengths.push_back(static_cast<int64_t>(span.size()));
  const auto allowances = K::spanPauseAllowances(lengths, extraPausePositions);

  const auto count = static_cast<int64_t>(spans.size());
  std::vector<float> output;
  int64_t generatedFrames = 0;
  int64_t redraws = 0;
  int64_t residual = 0;
  std::vector<int64_t> spanPromptIds = promptTokenIds;
  std::vector<float> spanPrompt = std::move(clip);
  for (int64_t i = 0; i < count; ++i) {
    const auto& span = spans[static_cast<size_t>(i)];
    const int64_t allowed =
        allowances[static_cast<size_t>(i)] + K::expectedPauseCount(span, pauseTokens, boundaryTokens);
    const std::string label = "span " + std::to_string(i + 1) + "/" + std::to_string(count);
    const uint64_t spanSeed = seed + C::continuationSeedStride * static_cast<uint64_t>(i);
    const float spanSpeed = i == 0 ? speed : 1.0f;
    SpanPass pass = synthesizeSpan(*p.synthesizer, span, spanPromptIds, spanPrompt, spanSpeed, spanSeed, maxRedraws,
                                   allowed, label, cancel);
    if (count == 1) {
      pass.result.redraws = pass.redraws;
      pass.result.residualPauses = pass.residualPauses;
      return pass.result;
    }

    const auto& samples = pass.result.samples;
    const bool last = i + 1 == count;
    const bool trimTrailing = !(last || K::endsWithPausePunctuation(span, pauseTokens, boundaryTokens));
    const auto [start, end] = K::speechSlice(pass.runs, static_cast<int64_t>(samples.size()), pass.result.sampleRate,
                                             i > 0, trimTrailing);
    K::appendWithCrossfade(std::span<const float>(samples).subspan(static_cast<size_t>(start),
                                                                   static_cast<size_t>(end - start)),
                           output, C::crossfadeSamples);
    generatedFrames += pass.result.generatedFrames;
    redraws += pass.redraws;
    residual += pass.residualPauses;
    if (last) break;

    // The next span continues from this one: its whole audio, at the prompt rate, cut or padded
    // to exactly its generated frames.
    try {
      spanPrompt = converter.resample(samples, static_cast<double>(pass.result.sampleRate));
    } catch (const std::exception& e) {
      throw LuxTtsError::inferenceFailed("continuation prompt resample", platform::describe(e));
    }
    spanPrompt.resize(static_cast<size_t>(pass.result.generatedFrames * C::hopLength), 0.0f);
    spanPromptIds = span;
  }

  LuxTtsSynthesisResult result;
  result.samples = std::move(output);
  result.sampleRate = C::outputSampleRate;
  result.promptFrames = promptFrames;
  result.generatedFrames = generatedFrames;
  result.featuresLength = promptFrames + generatedFrames;
  result.redraws = redraws;
  result.residualPauses = residual;
  return result;
}

LuxTtsManager::SpanPass LuxTtsManager::synthesizeSpan(const LuxTtsSynthesizer& synthesizer,
                                                      const std::vector<int64_t>& textTokenIds,
                                                      const std::vector<int64_t>& promptTokenIds,
                                                      const std::vector<float>& promptAudio24k, float speed,
                                                      uint64_t seed, int64_t maxRedraws, int64_t allowedPauses,
                                                      const std::string& label,
                                                      const platform::CancellationToken& cancel) {
  PassObserver observer;
  {
    std::lock_guard lock(observerMutex_);
    observer = observer_;
  }
  const auto run = [&](uint64_t passSeed) {
    cancel.checkCancelled();
    if (observer) observer(label, passSeed);
    SpanPass pass;
    pass.result = synthesizer.synthesize(promptTokenIds, textTokenIds, promptAudio24k, speed, passSeed, cancel);
    pass.runs = K::speechRuns(pass.result.samples, pass.result.sampleRate);
    return pass;
  };
  const auto excessOf = [&](const SpanPass& pass) {
    return K::innerPauseCount(pass.runs, pass.result.sampleRate) - allowedPauses;
  };

  SpanPass best = run(seed);
  int64_t bestExcess = excessOf(best);
  if (bestExcess < 0) return best;
  if (bestExcess == 0 || maxRedraws <= 0) {
    best.residualPauses = bestExcess;
    return best;
  }
  for (int64_t attempt = 1; attempt <= maxRedraws; ++attempt) {
    logger_.info("LuxTTS " + label + ": " + std::to_string(bestExcess) + " spurious pause(s) beyond the " +
                 std::to_string(allowedPauses) + " the text allows; re-drawing (attempt " + std::to_string(attempt) +
                 ")");
    SpanPass pass = run(seed + static_cast<uint64_t>(attempt));
    const int64_t excess = excessOf(pass);
    if (excess < bestExcess) {  // an equal count keeps the earlier pass
      pass.redraws = attempt;
      if (excess <= 0) return pass;
      best = std::move(pass);
      bestExcess = excess;
    }
  }
  logger_.warning("LuxTTS " + label + ": " + std::to_string(bestExcess) + " spurious pause(s) remain after " +
                  std::to_string(maxRedraws) + " re-draws; keeping the cleanest pass");
  best.redraws = maxRedraws;
  best.residualPauses = bestExcess;
  return best;
}

}  // namespace sonveil
