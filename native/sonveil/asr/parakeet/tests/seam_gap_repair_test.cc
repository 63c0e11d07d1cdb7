#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/tests/chunk_fixture.h"
#include "sonveil/asr/parakeet/tests/word_recognizer.h"

namespace sonveil {
namespace {
namespace seam_gap_repair_test {

using testing::FrameWord;
using testing::tok;
using V = AsrModelVersion;

enum : int64_t { the = 1, The, ing, dot, cat, dog, comma };
const ParakeetVocabulary kVocabulary = {{the, "\u2581the"}, {The, "\u2581The"}, {ing, "ing"}, {dot, "."},
                                        {cat, "\u2581cat"}, {dog, "\u2581dog"}, {comma, ","}};

ChunkTokens candidate(const ChunkTokens& window, int64_t a, int64_t b, ChunkToken lead, ChunkToken tail,
                      const SpliceSafeIds& safe) {
  const ChunkDecode w = ChunkProcessor::listsOf(window);
  return ChunkProcessor::spliceCandidate(w.tokens, w.timestamps, w.confidences, w.durations, a, b, lead, tail, safe,
                                         kVocabulary);
}

TEST(SeamGapRepair, SpliceCandidate) {
  const SpliceSafeIds safe = ChunkProcessor::spliceSafeTokenIds(kVocabulary);
  const ChunkToken lead = tok(dog, 5);
  const ChunkToken tail = tok(dog, 60);
  struct Case {
    const char* name;
    ChunkTokens window;
    ChunkToken lead, tail;
    SpliceSafeIds safe;
    ChunkTokens expected;
  };
  const std::vector<Case> cases = {
      {"frames a and b − 1 are never inserted", {tok(cat, 10), tok(cat, 11), tok(the, 28), tok(cat, 29)}, lead, tail,
       std::nullopt, {tok(cat, 11), tok(the, 28)}},
      {"a word continuation at the front is dropped", {tok(ing, 12), tok(cat, 15)}, lead, tail, safe, {tok(cat, 15)}},
      {"the lead word read again within 6 frames, in another case", {tok(the, 15), tok(cat, 20)}, tok(The, 9), tail,
       safe, {tok(cat, 20)}},
      {"at 7 frames it stays", {tok(the, 16), tok(cat, 20)}, tok(The, 9), tail, safe, {tok(the, 16), tok(cat, 20)}},
      {"the tail word read again", {tok(cat, 15), tok(dog, 26)}, lead, tok(dog, 30), safe, {tok(cat, 15)}},
      {"punctuation does not begin an insertion", {tok(dot, 12), tok(cat, 15)}, lead, tail, safe, {tok(cat, 15)}},
      {"an empty splice-safe set drops everything", {tok(cat, 15)}, lead, tail, std::unordered_set<int64_t>{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(candidate(c.window, 10, 30, c.lead, c.tail, c.safe), c.expected);
  }
}

TEST(SeamGapRepair, WordNeighbor) {
  const ChunkTokens tokens = {tok(cat, 1), tok(dot, 2), tok(comma, 3), tok(dog, 4)};
  EXPECT_EQ(ChunkProcessor::wordNeighbor(tokens, 2, -1, kVocabulary), tok(cat, 1)) << "punctuation is skipped";
  EXPECT_EQ(ChunkProcessor::wordNeighbor(tokens, 1, 1, kVocabulary), tok(dog, 4));
  EXPECT_EQ(ChunkProcessor::wordNeighbor({tok(cat, 1), tok(dot, 2), tok(comma, 3)}, 1, 1, kVocabulary),
            tok(comma, 3))
      << "the list's end";
  EXPECT_EQ(ChunkProcessor::wordNeighbor(tokens, 2, -1, {}), tok(comma, 3)) << "no vocabulary";
  EXPECT_EQ(ChunkProcessor::wordNeighbor({tok(cat, 1), tok(99, 2), tok(dot, 3)}, 2, -1, kVocabulary), tok(99, 2))
      << "an unknown id counts as a word";
}

TEST(SeamGapRepair, AdaptiveThreshold) {
  using testing::levelAudio;
  EXPECT_EQ(testing::processorOver(levelAudio(64000, 0)).adaptiveSpeechRmsThreshold(), 0.008f);
  // Four loud blocks among silent ones, and a loud tail shorter than a block (ignored).
  const auto audio = levelAudio(12800 + 500, 0, {{0, 1280, 0.001f}, {2560, 3840, 0.002f}, {5120, 6400, 0.004f},
                                                 {7680, 8960, 0.003f}, {12800, 13300, 0.5f}});
  EXPECT_NEAR(testing::processorOver(audio).adaptiveSpeechRmsThreshold(), 0.3 * 0.004, 1e-8)
      << "the block at index min(3, 4 × 0.75) of the sorted RMS values";
  EXPECT_EQ(testing::processorOver(levelAudio(12800, 0.001f)).adaptiveSpeechRmsThreshold(), 0.0005f);
  EXPECT_EQ(testing::processorOver(levelAudio(12800, 0.1f)).adaptiveSpeechRmsThreshold(), 0.008f);
}

// Mean-zero noise (heard as speech, decoded as nothing) over the silent samples of frames [from, to).
void addNoise(std::vector<float>& audio, int64_t from, int64_t to, float level = 0.02f) {
  for (int64_t i = from * 1280; i < std::min<int64_t>(to * 1280, static_cast<int64_t>(audio.size())); ++i) {
    if (audio[static_cast<size_t>(i)] == 0) audio[static_cast<size_t>(i)] = i % 2 ? level : -level;
  }
}

// Runs a repair over hand-made tokens, counting the window decodes.
struct Repair {
  testing::Recognizer recognizer = testing::wordRecognizer(V::v2);
  int decodes = 0;

  ChunkTokens operator()(std::vector<float> audio, const ChunkTokens& tokens, double minGapSeconds = 1.5) {
    ChunkProcessor processor = testing::processorOver(std::move(audio));
    processor.chunkWillDecode = [&](const ChunkProcessor::ChunkTask& t) {
      EXPECT_EQ(t.index, -1);
      ++decodes;
    };
    const ParakeetVocabulary vocabulary = recognizer->vocabulary();
    return processor.repairSeamGaps(tokens, *recognizer, 2, 240000, minGapSeconds, 0.008f,
                                    ChunkProcessor::spliceSafeTokenIds(vocabulary), vocabulary, std::nullopt);
  }
};

std::vector<float> noiseAudio(int64_t frames) {
  std::vector<float> audio(static_cast<size_t>(frames * 1280), 0.0f);
  addNoise(audio, 0, frames);
  return audio;
}

TEST(SeamGapRepair, GapLengthAgainstTheMinimum) {
  for (const auto& [right, decodes] : {std::pair<int64_t, int>{28, 0}, {29, 2}}) {
    SCOPED_TRACE(right);
    Repair repair;
    const ChunkTokens tokens = {tok(1, 10), tok(2, right)};
    EXPECT_EQ(repair(noiseAudio(400), tokens), tokens);
    EXPECT_EQ(repair.decodes, decodes) << "gap of " << right - 11 << " frames; 18 make 1.5 s";
  }
}

TEST(SeamGapRepair, SilentGapsAreNotAttemptsAndAtMost32AreMade) {
  // Five silent gaps, then 33 gaps of speech in which nothing is found.
  std::vector<float> audio(800 * 1280, 0.0f);
  addNoise(audio, 100, 800);
  ChunkTokens tokens;
  for (int64_t f = 0; f <= 760; f += 20) tokens.push_back(tok(1 + f / 20 % 30, f));
  Repair repair;
  EXPECT_EQ(repair(audio, tokens), tokens);
  EXPECT_EQ(repair.decodes, 64) << "32 attempts of two windows each";
}

TEST(SeamGapRepair, AttemptedGapsAreNotExaminedAgain) {
  std::vector<float> audio = testing::wordAudio(300 * 1280, {{30, 5}});
  addNoise(audio, 0, 300);
  Repair repair;
  const ChunkTokens repaired = repair(audio, {tok(38, 10), tok(39, 60)});
  EXPECT_EQ(testing::idsOf(repaired), (std::vector<int64_t>{38, 5, 39}));
  // Pass 1 finds w5 with its first window; pass 2 examines (w5, w39) with two windows and
  // skips (w38, w5), whose start frame was already examined.
  EXPECT_EQ(repair.decodes, 3);
}

TEST(SeamGapRepair, AtMostThreePasses) {
  // One gap longer than three windows: each pass fills one window's worth of it.
  std::vector<FrameWord> words;
  for (int64_t f = 10, k = 0; f <= 690; f += 15, ++k) words.push_back({f, 1 + k % 30});
  std::vector<float> audio = testing::wordAudio(800 * 1280, words);
  addNoise(audio, 0, 800);
  Repair repair;
  const ChunkTokens repaired = repair(audio, {tok(38, 0), tok(39, 700)});
  EXPECT_EQ(repair.decodes, 3);
  const std::vector<int64_t> frames = testing::framesOf(repaired);
  EXPECT_EQ(frames.size(), 2u + 36u);
  EXPECT_EQ(frames[frames.size() - 2], 535) << "the words after the third window stay missing";
}

TEST(SeamGapRepair, LogLine) {
  std::vector<float> audio = testing::wordAudio(300 * 1280, {{167, 5}});
  addNoise(audio, 0, 300);
  testing::LogCapture log;
  Repair repair;
  EXPECT_EQ(testing::idsOf(repair(audio, {tok(38, 153), tok(39, 180)})), (std::vector<int64_t>{38, 5, 39}));
  EXPECT_EQ(log.lines("ChunkProcessor", platform::LogType::info),
            std::vector<std::string>{"Seam-gap repair: recovered 1 tokens in 12.32s\u201314.40s gap"});
}

// A model deaf to the first and last 20 frames of every window loses the words that both
// chunks of a seam hear only near their edges; the repair decodes them again.
TEST(SeamGapRepair, RecoversWordsLostAtASeam) {
  const auto words = testing::wordScript(24, 306);
  std::vector<float> audio = testing::wordAudio(412000, words);
  addNoise(audio, 165, 185);
  std::string texts[2];
  for (bool repairOn : {false, true}) {
    testing::Recognizer recognizer(V::v2, {.tokensFromAudio = true, .edgeBlindFrames = 20},
                                   testing::chunkConfig(4, true, 480000, false, repairOn, 0.5),
                                   testing::wordVocabulary());
    TdtDecoderState state(2);
    texts[repairOn] = recognizer->transcribe(audio, state).text;
  }
  EXPECT_EQ(texts[1], testing::scriptText(words));
  // Frames 171 and 178 hold w22 and w23.
  EXPECT_NE(texts[0].find("w21 w24"), std::string::npos) << "the merge alone loses them: " << texts[0];
}

}  // namespace seam_gap_repair_test
}  // namespace
}  // namespace sonveil
