#include "sonveil/asr/ctc/ctc_decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace ctc_decoding_test {

constexpr float kInf = std::numeric_limits<float>::infinity();
const std::string kMark = "\xE2\x96\x81";

// One frame of `width` entries at -10 with `best` at -0.1.
std::vector<float> peak(int64_t best, size_t width = 3) {
  std::vector<float> frame(width, -10.0f);
  frame[static_cast<size_t>(best)] = -0.1f;
  return frame;
}

coreml::MLMultiArrayPtr asArray(const CtcLogProbs& frames) {
  const auto V = static_cast<int64_t>(frames.front().size());
  auto array = coreml::MLMultiArray::make({1, static_cast<int64_t>(frames.size()), V}, coreml::DataType::Float32);
  for (size_t t = 0; t < frames.size(); ++t) std::copy(frames[t].begin(), frames[t].end(), array->data<float>() + t * V);
  return array;
}

TEST(CtcDecoding, GreedyCollapsesRepeatsAndDropsBlanks) {
  const CtcVocabulary vocabulary{{0, "a"}, {1, "b"}, {2, "<blank>"}};
  const CtcLogProbs frames{peak(0), peak(0), peak(2), peak(0), peak(1), peak(1), {}};
  EXPECT_EQ(ctcGreedyDecode(frames, vocabulary, 2), "aab");
  EXPECT_EQ(ctcGreedyDecode(*asArray({peak(0), peak(0), peak(2), peak(0), peak(1), peak(1)}), vocabulary, 2), "aab");
  // Equal largest values: the lowest id.
  EXPECT_EQ(ctcGreedyDecode({{-1.0f, -0.5f, -0.5f}}, vocabulary, 0), "b");
}

TEST(CtcDecoding, IdsToText) {
  const CtcVocabulary vocabulary{{0, kMark + "new"}, {1, kMark + "york"}, {2, "er"}};
  EXPECT_EQ(decodeCtcTokenIds({0, 7, 1, 2}, vocabulary), "new yorker");
  EXPECT_EQ(decodeCtcTokenIds({}, vocabulary), "");
  EXPECT_EQ(decodeCtcTokenIds({0}, {{0, "\t" + kMark + "x\n"}}), "x\n");  // only horizontal blanks are trimmed
}

TEST(CtcDecoding, ArraysMustBeContiguousFloat32Frames) {
  const CtcVocabulary vocabulary{{0, "a"}};
  auto half = coreml::MLMultiArray::make({1, 2, 3}, coreml::DataType::Float16);
  EXPECT_THROW(ctcGreedyDecode(*half, vocabulary, 2), ASRError);
  auto flat = coreml::MLMultiArray::make({6}, coreml::DataType::Float32);
  EXPECT_THROW(ctcBeamSearch(*flat, vocabulary, nullptr, 4, 0, 0, 2, 2), ASRError);
  auto strided = coreml::MLMultiArray::make({1, 2, 3}, coreml::DataType::Float32, {12, 4, 1});
  EXPECT_THROW(ctcGreedyDecode(*strided, vocabulary, 2), ASRError);
  EXPECT_EQ(ctcGreedyDecode(*coreml::MLMultiArray::make({1, 0, 3}, coreml::DataType::Float32), vocabulary, 2), "");
}

TEST(CtcDecoding, LogAddExp) {
  EXPECT_EQ(logAddExp(-kInf, -2.0f), -2.0f);
  EXPECT_EQ(logAddExp(-3.0f, -kInf), -3.0f);
  EXPECT_EQ(logAddExp(-kInf, -kInf), -kInf);
  EXPECT_NEAR(logAddExp(std::log(0.25f), std::log(0.5f)), std::log(0.75f), 1e-6);
}

TEST(CtcBeamSearch, AcousticOnly) {
  const CtcVocabulary vocabulary{{0, "a"}, {1, "b"}, {2, "c"}};
  const CtcLogProbs frames{peak(0), peak(1), peak(1), peak(0)};
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 4, 0, 0, 3, 2), "aba");
  EXPECT_EQ(ctcBeamSearch(*asArray(frames), vocabulary, nullptr, 4, 0, 0, 3, 2), "aba");
  // No token candidates: only the blank path is left.
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 4, 0, 0, 3, 0), "");
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 0, 0, 0, 3, 2), "");
  EXPECT_EQ(ctcBeamSearch(CtcLogProbs{}, vocabulary, nullptr, 4, 0, 0, 3, 2), "");
  // With the blank at id 2 the blank wins the frame; outside the frames id 2 is a token.
  EXPECT_EQ(ctcBeamSearch(CtcLogProbs{peak(2)}, vocabulary, nullptr, 4, 0, 0, 2, 3), "");
  EXPECT_EQ(ctcBeamSearch(CtcLogProbs{peak(2)}, vocabulary, nullptr, 4, 0, 0, 99, 3), "c");
  // Without a model the weight and the bonus change nothing.
  const auto plain = ctcBeamSearchHypotheses(frames, vocabulary, nullptr, 4, 0, 0, 3, 2);
  const auto weighted = ctcBeamSearchHypotheses(frames, vocabulary, nullptr, 4, 5.0f, 2.0f, 3, 2);
  ASSERT_EQ(plain.size(), weighted.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].prefix, weighted[i].prefix);
    EXPECT_EQ(weighted[i].lmScore, 0.0f);
  }
}

TEST(CtcBeamSearch, WordsAreScoredWhenTheNextWordStartsOrAtTheEnd) {
  const CtcVocabulary vocabulary{{0, kMark + "new"}, {1, kMark + "york"}, {2, "er"}};
  const ARPALanguageModel empty;
  const float weight = 0.5f;
  const float bonus = 20.0f;  // enough to keep the spelled words ahead of the blank path
  const float unknownWord = -23.026f * weight + bonus;
  // One word: scored only at the end of input.
  auto one = ctcBeamSearchHypotheses(CtcLogProbs{peak(0, 4)}, vocabulary, &empty, 2, weight, bonus, 3, 1);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one.front().prefix, (std::vector<int64_t>{0}));
  EXPECT_EQ(one.front().lmScore, unknownWord);
  EXPECT_EQ(one.front().wordPieces, (std::vector<std::string>{"new"}));
  // "new" is scored when ▁york arrives, "yorker" at the end.
  auto two = ctcBeamSearchHypotheses(CtcLogProbs{peak(0, 4), peak(1, 4), peak(2, 4)}, vocabulary, &empty, 2, weight, bonus, 3, 1);
  EXPECT_EQ(two.front().prefix, (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(two.front().prevWord, "new");
  EXPECT_EQ(two.front().wordPieces, (std::vector<std::string>{"york", "er"}));
  EXPECT_EQ(two.front().lmScore, unknownWord + unknownWord);
}

TEST(CtcBeamSearch, TheLanguageModelCanTurnTheChoice) {
  const CtcVocabulary vocabulary{{0, kMark + "kat"}, {1, kMark + "cat"}};
  ARPALanguageModel lm;
  lm.unigrams["cat"] = {-1.0f, 0.0f};
  const CtcLogProbs frames{{-0.6f, -0.8f, -3.0f}};
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 4, 1.0f, 0.0f, 2, 2), "kat");
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, &lm, 4, 1.0f, 0.0f, 2, 2), "cat");
}

}  // namespace ctc_decoding_test
}  // namespace
}  // namespace sonveil
