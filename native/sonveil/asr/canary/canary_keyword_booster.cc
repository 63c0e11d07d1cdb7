#include "sonveil/asr/canary/canary_keyword_booster.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

namespace sonveil {

namespace {

constexpr int64_t kBlankId = 1024;
constexpr float kMaxSimilarity = 0.97f;

std::vector<std::string> splitAtSpaces(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string joined(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last) {
  std::string out;
  for (auto it = first; it != last; ++it) {
    if (it != first) out.push_back(' ');
    out += *it;
  }
  return out;
}

}  // namespace

CanaryKeywordBooster::CanaryKeywordBooster(CtcKeywordSpotter spotter, std::shared_ptr<const CtcTokenizer> tokenizer,
                                           float minScore, float minSimilarity, float maxSimilarity,
                                           bool insertOnMiss, float insertScoreFloor)
    : spotter_(std::move(spotter)),
      tokenizer_(std::move(tokenizer)),
      minScore_(minScore),
      minSimilarity_(minSimilarity),
      maxSimilarity_(maxSimilarity),
      insertOnMiss_(insertOnMiss),
      insertScoreFloor_(insertScoreFloor) {}

CanaryKeywordBooster CanaryKeywordBooster::load(float minScore, float minSimilarity, bool insertOnMiss,
                                                float insertScoreFloor, const platform::CancellationToken& cancel) {
  const auto directory = CtcModels::download(std::nullopt, CtcModelVariant::ctc110m, false, cancel);
  CtcModels models = CtcModels::load(directory, CtcModelVariant::ctc110m, cancel);
  auto tokenizer = CtcTokenizer::load(CtcTokenizer::getCtcModelDirectory());
  return CanaryKeywordBooster(CtcKeywordSpotter(std::move(models), kBlankId), std::move(tokenizer), minScore,
                              minSimilarity, kMaxSimilarity, insertOnMiss, insertScoreFloor);
}

CustomVocabularyContext CanaryKeywordBooster::tokenized(const CustomVocabularyContext& vocabulary) const {
  CustomVocabularyContext out = vocabulary;
  for (auto& term : out.terms) {
    if (term.ctcTokenIds() && !term.ctcTokenIds()->empty()) continue;
    term = term.withCtcTokenIds(tokenizer_->encode(term.text()), term.tokenIds());
  }
  return out;
}

std::string CanaryKeywordBooster::normalize(std::string_view text) {
  std::string out;
  for (char32_t c : vocab_unicode::scalars(vocab_unicode::lowercased(text))) {
    if (!u_ispunct(static_cast<UChar32>(c))) vocab_unicode::appendUtf8(out, c);
  }
  return out;
}

CanaryKeywordBooster::Result CanaryKeywordBooster::boost(const std::string& transcript,
                                                         std::span<const float> audioSamples,
                                                         const CustomVocabularyContext& vocabulary,
                                                         const platform::CancellationToken& cancel) const {
  const auto spotted = spotter_.spotKeywordsWithLogProbs(audioSamples, tokenized(vocabulary), minScore_, cancel);

  // Best detection per lower-cased term, in the order terms were first detected.
  std::vector<Candidate> candidates;
  std::map<std::string, std::size_t> byKey;
  for (const auto& detection : spotted.detections) {
    if (!(detection.score >= minScore_)) continue;
    const auto [at, inserted] = byKey.try_emplace(detection.term.textLowercased(), candidates.size());
    if (inserted) {
      candidates.push_back({detection.term, detection.score, detection.startTime});
    } else if (detection.score > candidates[at->second].score) {
      candidates[at->second] = {detection.term, detection.score, detection.startTime};
    }
  }

  Result result;
  for (const auto& candidate : candidates) result.detected.push_back(candidate.term.text());
  std::sort(result.detected.begin(), result.detected.end());
  if (candidates.empty()) {
    result.text = transcript;
    return result;
  }

  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    const std::size_t wordsA = splitAtSpaces(a.term.text()).size();
    const std::size_t wordsB = splitAtSpaces(b.term.text()).size();
    if (wordsA != wordsB) return wordsA > wordsB;
    return a.score > b.score;
  });

  std::vector<std::string> words = splitAtSpaces(transcript);
  const double duration = std::max(static_cast<double>(audioSamples.size()) / 16000.0, 0.001);
  for (const auto& candidate : candidates) {
    if (apply(candidate, words, duration)) result.applied.push_back(candidate.term.text());
  }
  result.text = joined(words.begin(), words.end());
  return result;
}

bool CanaryKeywordBooster::apply(const Candidate& candidate, std::vector<std::string>& words, double duration) const {
  const std::string& key = candidate.term.textLowercased();
  if (vocab_unicode::lowercased(joined(words.begin(), words.end())).find(key) != std::string::npos) return false;

  const std::vector<std::string> termWords = splitAtSpaces(candidate.term.text());
  const std::size_t n = std::max<std::size_t>(1, termWords.size());
  float best = 0.0f;
  std::optional<std::size_t> bestStart;
  if (words.size() >= n) {
    for (std::size_t i = 0; i + n <= words.size(); ++i) {
      const auto first = words.begin() + static_cast<std::ptrdiff_t>(i);
      const float similarity =
          VocabularyRescorer::stringSimilarity(normalize(joined(first, first + static_cast<std::ptrdiff_t>(n))), key);
      if (similarity > best) {
        best = similarity;
        bestStart = i;
      }
    }
  }
  if (bestStart && best >= minSimilarity_ && best < maxSimilarity_) {
    const auto first = words.begin() + static_cast<std::ptrdiff_t>(*bestStart);
    words.erase(first, first + static_cast<std::ptrdiff_t>(n));
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(*bestStart), termWords.begin(), termWords.end());
    return true;
  }
  if (!insertOnMiss_ || !(candidate.score >= insertScoreFloor_) || words.empty()) return false;
  double fraction = candidate.startTime / duration;
  fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  const auto count = static_cast<double>(words.size());
  const auto position = std::min(words.size(), static_cast<std::size_t>(std::round(fraction * count)));
  words.insert(words.begin() + static_cast<std::ptrdiff_t>(position), termWords.begin(), termWords.end());
  return true;
}

}  // namespace sonveil
