#include "sonveil/asr/ctc/ctc_decoding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "sonveil/runtime/shared_errors.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();
const std::string kMark = "\xE2\x96\x81";  // ▁, the word-start mark of a piece

struct PrefixHash {
  size_t operator()(const std::vector<int64_t>& prefix) const noexcept {
    size_t h = 1469598103934665603ull;
    for (int64_t id : prefix) h = (h ^ static_cast<size_t>(id)) * 1099511628211ull;
    return h;
  }
};

// Hypotheses in the order they were made, found by prefix.
class Beams {
 public:
  CtcBeam* find(const std::vector<int64_t>& prefix) {
    auto it = index_.find(prefix);
    return it == index_.end() ? nullptr : &beams_[it->second];
  }
  void add(CtcBeam beam) {
    index_.emplace(beam.prefix, beams_.size());
    beams_.push_back(std::move(beam));
  }
  std::vector<CtcBeam>& all() { return beams_; }

 private:
  std::vector<CtcBeam> beams_;
  std::unordered_map<std::vector<int64_t>, size_t, PrefixHash> index_;
};

std::string concatenated(const std::vector<std::string>& pieces) {
  std::string out;
  for (const auto& piece : pieces) out += piece;
  return out;
}

// The first batch entry of a contiguous Float32 [batch, frames, vocabulary] array as frames.
CtcLogProbs framesOf(const coreml::MLMultiArray& array) {
  const auto& shape = array.shape();
  if (shape.size() != 3 || array.dataType() != coreml::DataType::Float32 || !array.isContiguous() || shape[0] < 1) {
    throw ASRError::processingFailed("CTC decoding needs a contiguous Float32 [batch, frames, vocabulary] array");
  }
  const int64_t frames = shape[1];
  const int64_t V = shape[2];
  const float* data = array.data<float>();
  CtcLogProbs out(static_cast<size_t>(frames));
  for (int64_t t = 0; t < frames; ++t) out[static_cast<size_t>(t)].assign(data + t * V, data + (t + 1) * V);
  return out;
}

}  // namespace

float CtcBeam::totalAcoustic() const { return logAddExp(pBlank, pNonBlank); }

float logAddExp(float a, float b) {
  if (a == kMinusInfinity) return b;
  if (b == kMinusInfinity) return a;
  const float m = std::max(a, b);
  return m + std::log(std::exp(a - m) + std::exp(b - m));
}

std::string decodeCtcTokenIds(const std::vector<int64_t>& ids, const CtcVocabulary& vocabulary) {
  std::string text;
  for (int64_t id : ids) {
    if (auto it = vocabulary.find(id); it != vocabulary.end()) text += it->second;
  }
  std::string spaced;
  for (size_t pos = 0; pos < text.size();) {
    if (text.compare(pos, kMark.size(), kMark) == 0) {
      spaced += ' ';
      pos += kMark.size();
    } else {
      spaced += text[pos++];
    }
  }
  return unicode::trimmingBlanks(spaced);
}

std::string ctcGreedyDecode(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary, int64_t blankId) {
  std::vector<int64_t> ids;
  int64_t prev = -1;
  for (const auto& frame : logProbs) {
    if (frame.empty()) continue;
    int64_t best = 0;
    float bestValue = kMinusInfinity;
    for (size_t v = 0; v < frame.size(); ++v) {
      if (frame[v] > bestValue) {
        bestValue = frame[v];
        best = static_cast<int64_t>(v);
      }
    }
    if (best != blankId && best != prev) ids.push_back(best);
    prev = best;
  }
  return decodeCtcTokenIds(ids, vocabulary);
}

std::string ctcGreedyDecode(const coreml::MLMultiArray& logProbs, const CtcVocabulary& vocabulary, int64_t blankId) {
  return ctcGreedyDecode(framesOf(logProbs), vocabulary, blankId);
}

std::vector<CtcBeam> ctcBeamSearchHypotheses(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary,
                                             const ARPALanguageModel* lm, int64_t beamWidth, float lmWeight,
                                             float wordBonus, int64_t blankId, int64_t tokenCandidates) {
  if (logProbs.empty() || logProbs.front().empty()) return {};
  const auto V = static_cast<int64_t>(logProbs.front().size());

  // Per id: its piece, whether it starts a word, and the piece without its first character.
  std::vector<std::string> pieces(static_cast<size_t>(V));
  std::vector<bool> startsWord(static_cast<size_t>(V), false);
  std::vector<std::string> rests(static_cast<size_t>(V));
  for (int64_t id = 0; id < V; ++id) {
    auto it = vocabulary.find(id);
    if (it == vocabulary.end()) continue;
    pieces[static_cast<size_t>(id)] = it->second;
    if (it->second.starts_with(kMark)) {
      startsWord[static_cast<size_t>(id)] = true;
      const auto characters = unicode::characters(it->second);
      rests[static_cast<size_t>(id)] = it->second.substr(characters.empty() ? it->second.size() : characters.front().size());
    }
  }
  auto wordScore = [&](const std::string& word, const std::optional<std::string>& prev) {
    return lm->score(word, prev) * lmWeight + wordBonus;
  };

  std::vector<CtcBeam> beams{CtcBeam{{}, 0.0f, kMinusInfinity, 0.0f, {}, std::nullopt}};
  std::vector<int64_t> order(static_cast<size_t>(V));
  for (const auto& frame : logProbs) {
    auto value = [&](int64_t id) {
      return id < static_cast<int64_t>(frame.size()) ? frame[static_cast<size_t>(id)] : kMinusInfinity;
    };
    const float blankLP = blankId >= 0 && blankId < static_cast<int64_t>(frame.size()) ? value(blankId) : kMinusInfinity;
    order.resize(static_cast<size_t>(V));
    std::iota(order.begin(), order.end(), 0);
    order.erase(std::remove(order.begin(), order.end(), blankId), order.end());
    const auto keep = static_cast<size_t>(std::clamp<int64_t>(tokenCandidates, 0, static_cast<int64_t>(order.size())));
    // Highest first; equal values in ascending id order (the order a stable sort keeps).
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                      [&](int64_t a, int64_t b) { return value(a) > value(b) || (value(a) == value(b) && a < b); });
    order.resize(keep);

    Beams next;
    for (const CtcBeam& beam : beams) {
      const float acoustic = beam.totalAcoustic();
      if (CtcBeam* same = next.find(beam.prefix)) {
        same->pBlank = logAddExp(same->pBlank, acoustic + blankLP);
      } else {
        next.add({beam.prefix, acoustic + blankLP, kMinusInfinity, beam.lmScore, beam.wordPieces, beam.prevWord});
      }
      for (int64_t c : order) {
        const float lp = value(c);
        const auto ci = static_cast<size_t>(c);
        float bonus = 0;
        std::vector<std::string> wordPieces = beam.wordPieces;
        std::optional<std::string> prevWord = beam.prevWord;
        if (lm) {
          if (startsWord[ci]) {
            const std::string word = concatenated(beam.wordPieces);
            if (!word.empty()) {
              bonus = wordScore(word, beam.prevWord);
              prevWord = word;
            }
            wordPieces.clear();
            if (!rests[ci].empty()) wordPieces.push_back(rests[ci]);
          } else {
            wordPieces.push_back(pieces[ci]);
          }
        }
        float extension;
        if (beam.lastToken() == c) {
          if (CtcBeam* same = next.find(beam.prefix)) {
            same->pNonBlank = logAddExp(same->pNonBlank, beam.pNonBlank + lp);
          } else {
            next.add({beam.prefix, kMinusInfinity, beam.pNonBlank + lp, beam.lmScore, beam.wordPieces, beam.prevWord});
          }
          extension = beam.pBlank + lp;
        } else {
          extension = acoustic + lp;
        }
        std::vector<int64_t> extended = beam.prefix;
        extended.push_back(c);
        if (CtcBeam* existing = next.find(extended)) {
          existing->pNonBlank = logAddExp(existing->pNonBlank, extension);
        } else {
          next.add({std::move(extended), kMinusInfinity, extension, beam.lmScore + bonus, std::move(wordPieces),
                    std::move(prevWord)});
        }
      }
    }
    beams = std::move(next.all());
    std::stable_sort(beams.begin(), beams.end(), [](const CtcBeam& a, const CtcBeam& b) { return a.total() > b.total(); });
    if (static_cast<int64_t>(beams.size()) > beamWidth) beams.resize(static_cast<size_t>(std::max<int64_t>(beamWidth, 0)));
  }

  if (lm) {
    for (CtcBeam& beam : beams) {
      const std::string word = concatenated(beam.wordPieces);
      if (!word.empty()) beam.lmScore += wordScore(word, beam.prevWord);
    }
  }
  std::stable_sort(beams.begin(), beams.end(), [](const CtcBeam& a, const CtcBeam& b) { return a.total() > b.total(); });
  return beams;
}

std::string ctcBeamSearch(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary, const ARPALanguageModel* lm,
                          int64_t beamWidth, float lmWeight, float wordBonus, int64_t blankId,
                          int64_t tokenCandidates) {
  const auto beams =
      ctcBeamSearchHypotheses(logProbs, vocabulary, lm, beamWidth, lmWeight, wordBonus, blankId, tokenCandidates);
  return beams.empty() ? "" : decodeCtcTokenIds(beams.front().prefix, vocabulary);
}

std::string ctcBeamSearch(const coreml::MLMultiArray& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, int64_t beamWidth, float lmWeight, float wordBonus,
                          int64_t blankId, int64_t tokenCandidates) {
  return ctcBeamSearch(framesOf(logProbs), vocabulary, lm, beamWidth, lmWeight, wordBonus, blankId, tokenCandidates);
}

}  // namespace sonveil
