#include <gtest/gtest.h>

#include <limits>

#include "sonveil/asr/parakeet/tests/chunk_fixture.h"
#include "sonveil/asr/parakeet/tests/word_recognizer.h"

namespace sonveil {
namespace {
namespace dual_decode_test {

using testing::tok;
using Score = ChunkProcessor::ProbeScore;
using V = AsrModelVersion;
constexpr float kNoConfidence = -std::numeric_limits<float>::infinity();

TEST(DualDecode, Choice) {
  struct Case {
    const char* name;
    Score score;
    char expected;
  };
  const Case cases[] = {
      {"more tokens that agree, at the same confidence", {100, 100, 120, 0.90f, 0.90f, 0.92f, 1.0f, 1.2f, 0.80f}, 'C'},
      {"only 10 % more", {100, 100, 110, 0.90f, 0.90f, 0.92f, 1.0f, 1.1f, 0.80f}, 'A'},
      {"too little agreement", {100, 100, 120, 0.90f, 0.90f, 0.92f, 1.0f, 1.2f, 0.70f}, 'A'},
      {"confidence too far from A's", {100, 100, 120, 0.90f, 0.90f, 0.94f, 1.0f, 1.2f, 0.80f}, 'A'},
      {"fewer but surer tokens", {100, 75, 100, 0.79f, 0.80f, 0.79f, 0.75f, 1.0f, 1.0f}, 'B'},
      {"95 % of the tokens", {100, 95, 100, 0.79f, 0.80f, 0.79f, 0.95f, 1.0f, 1.0f}, 'A'},
      {"half of the tokens", {100, 50, 100, 0.79f, 0.80f, 0.79f, 0.5f, 1.0f, 1.0f}, 'A'},
      {"nothing read", {0, 0, 0, kNoConfidence, kNoConfidence, kNoConfidence, 1.0f, 1.0f, 1.0f}, 'A'},
  };
  for (const Case& c : cases) EXPECT_EQ(ChunkProcessor::chooseLayout(c.score), c.expected) << c.name;
}

TEST(DualDecode, ProbeScoring) {
  // Two probe chunks. C's id 1 is 12 frames off (agrees), its id 2 13 frames off (does not);
  // one C token may serve several A tokens.
  const ChunkProcessor::Readings a = {{tok(1, 10, 0.9f), tok(2, 20, 0.8f)}, {tok(3, 30, 0.7f), tok(3, 31, 0.6f)}};
  const ChunkProcessor::Readings b = {{tok(1, 10, 1.0f)}, {}};
  const ChunkProcessor::Readings c = {{tok(1, 22, 0.5f), tok(2, 33, 0.5f), tok(4, 40, 0.5f)}, {tok(3, 30, 0.5f)}};
  const Score s = ChunkProcessor::scoreProbe(a, b, c, 12);
  EXPECT_EQ(s.nA, 4);
  EXPECT_EQ(s.nB, 1);
  EXPECT_EQ(s.nC, 4);
  EXPECT_FLOAT_EQ(s.confA, (0.9f + 0.8f + 0.7f + 0.6f) / 4);
  EXPECT_EQ(s.confB, 1.0f);
  EXPECT_EQ(s.ratioB, 0.25f);
  EXPECT_EQ(s.ratioC, 1.0f);
  EXPECT_EQ(s.agreement, 0.75f);

  const Score empty = ChunkProcessor::scoreProbe({{}}, {{tok(1, 1)}}, {{}}, 12);
  EXPECT_EQ(empty.confA, kNoConfidence);
  EXPECT_EQ(empty.ratioB, 1.0f) << "ratios are 1 without A tokens";
  EXPECT_EQ(empty.agreement, 1.0f);
  EXPECT_EQ(ChunkProcessor::probeLine(ChunkProcessor::scoreProbe({}, {}, {}, 12), 'A'),
            "[dual-decode probe] A=(n=0, conf=-inf) B=(n=0, conf=-inf) C=(n=0, conf=-inf) B/A=1.0 C/A=1.0 "
            "C-agree=1.0 -> A");
  EXPECT_EQ(ChunkProcessor::probeLine(s, 'B'),
            "[dual-decode probe] A=(n=4, conf=0.75) B=(n=1, conf=1.0) C=(n=4, conf=0.5) B/A=0.25 C/A=1.0 "
            "C-agree=0.75 -> B");
}

// The dual-decode path through the pipeline, counting decodes and recording progress.
struct DualRun {
  testing::Recognizer recognizer = testing::wordRecognizer(V::v3, testing::chunkConfig(4, true, 480000, true));
  std::vector<ChunkProcessor::ChunkTask> decodes;
  std::vector<double> progress;

  ASRResult operator()(ChunkProcessor processor, const platform::CancellationToken& cancel = {},
                       std::function<void()> onProgress = nullptr) {
    processor.chunkWillDecode = [&](const ChunkProcessor::ChunkTask& t) { decodes.push_back(t); };
    return processor.process(*recognizer, ChunkProcessor::Clock::now(),
                             [&](double p) {
                               progress.push_back(p);
                               if (onProgress) onProgress();
                             },
                             std::nullopt, cancel);
  }
};

TEST(DualDecode, ProbeDepthWhenAllLayoutsCutAlike) {
  // Loud throughout: no quiet spot moves a start and none asks for a warm-up, so B and C cut
  // like A and are never decoded.
  struct Case {
    int64_t samples;
    size_t decodes;
    std::vector<double> progress;
  };
  const Case cases[] = {{200000, 1, {1.0}}, {300000, 2, {0.5, 1.0}}, {1000000, 5, {0.2, 0.8, 1.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    DualRun run;
    testing::LogCapture log;
    const ASRResult result = run(testing::processorOver(testing::levelAudio(c.samples, 0.005f)));
    EXPECT_EQ(run.decodes.size(), c.decodes);
    EXPECT_EQ(run.progress, c.progress);
    EXPECT_EQ(result.duration, static_cast<double>(c.samples) / 16000.0);
    const auto lines = log.lines("ChunkProcessor", platform::LogType::debug);
    ASSERT_EQ(lines.size(), 2u);  // the pool, then the probe
    EXPECT_TRUE(lines[1].ends_with(c.decodes == 1 ? "B/A=1.0 C/A=1.0 C-agree=1.0 -> A" : "C-agree=1.0 -> A"))
        << lines[1];
    if (c.decodes == 1) {
      EXPECT_TRUE(lines[1].starts_with("[dual-decode probe] A=(n=0, conf=-inf) B=(n=0, conf=-inf)"));
    }
  }
}

TEST(DualDecode, OneChunkIsOnlySorted) {
  DualRun run;
  // Mean-zero noise after the last word keeps it away from the end of the decoded speech.
  std::vector<float> audio = testing::wordAudio(200000, {{10, 41}, {12, 42}, {30, 5}});
  for (size_t i = 32 * 1280; i < 40 * 1280; ++i) audio[i] = i % 2 ? 0.01f : -0.01f;
  const ASRResult result = run(testing::processorOver(audio));
  EXPECT_EQ(run.decodes.size(), 1u);
  EXPECT_EQ(result.text, "The the w5") << "no seam merge and no de-duplication";
}

TEST(DualDecode, LayoutsThatCutElsewhereAreProbed) {
  const auto words = testing::wordScript(3, 226);
  // Mean-zero noise after the last word keeps it away from the end of the decoded speech, where
  // the last chunk's final pass would read it again (the scripted joint ignores the decoder).
  auto audio = testing::wordAudio(300000, words);
  for (size_t i = 222 * 1280; i < 230 * 1280; ++i) audio[i] = i % 2 ? 0.01f : -0.01f;
  ChunkProcessor processor = testing::processorOver(audio);
  const auto a = processor.silenceAlignedChunkStarts(239360, 207360, false);
  const auto b = processor.silenceAlignedChunkStarts(239360, 207360, true);
  const auto c = processor.regularChunkStarts(207360);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_NE(c[1].start, a[1].start);
  const size_t bDiffers = b[1].start != a[1].start || b[1].useWarmupPrefix ? 1 : 0;
  DualRun run;
  const ASRResult result = run(processor);
  EXPECT_EQ(run.decodes.size(), 3 + bDiffers) << "A's two chunks and C's (and B's) probe chunk, nothing after";
  for (const ChunkProcessor::ChunkTask& t : run.decodes) {
    // Speech ends before the audio: the last chunk's warm-up ends its span there, and it is
    // still the last chunk.
    EXPECT_EQ(t.isLastChunk, t.index == 1) << t.readStart;
  }
  EXPECT_EQ(result.text, testing::scriptText(words));
}

TEST(DualDecode, EmptyLayoutAndCancellation) {
  DualRun run;
  ChunkProcessor processor = testing::processorOver(testing::levelAudio(500000, 0.005f));
  processor.chunkWillDecode = [&](const ChunkProcessor::ChunkTask&) { ADD_FAILURE() << "nothing is decoded"; };
  const ASRResult empty = processor.arbitrateLayouts({}, 500000, *run.recognizer, *run.recognizer, 2, 240000,
                                                     ChunkProcessor::Clock::now(), nullptr, std::nullopt, {});
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.duration, 500000.0 / 16000.0);

  // Cancelled after the first chunk: the probe does not start.
  platform::CancellationToken cancel;
  DualRun cancelled;
  EXPECT_THROW(cancelled(testing::processorOver(testing::levelAudio(1000000, 0.005f)), cancel, [&] { cancel.cancel(); }),
               platform::CancellationError);
  EXPECT_EQ(cancelled.decodes.size(), 1u);
}

}  // namespace dual_decode_test
}  // namespace
}  // namespace sonveil
