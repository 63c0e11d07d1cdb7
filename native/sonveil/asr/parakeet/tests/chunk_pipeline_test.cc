#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "sonveil/asr/parakeet/chunk_processor.h"
#include "sonveil/asr/parakeet/tests/chunk_fixture.h"
#include "sonveil/asr/parakeet/tests/word_recognizer.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace chunk_pipeline_test {

using testing::chunkConfig;
using testing::scriptText;
using testing::tok;
using testing::wordAudio;
using testing::wordRecognizer;
using testing::wordScript;
using V = AsrModelVersion;
using Task = ChunkProcessor::ChunkTask;

// Runs the pipeline directly, recording the tasks (by index) and the progress fractions.
struct PipelineRun {
  std::vector<Task> tasks;
  std::vector<double> progress;
  std::mutex mutex;

  ASRResult operator()(ChunkProcessor processor, AsrManager& recognizer,
                       const platform::CancellationToken& cancel = platform::CancellationToken()) {
    auto previous = processor.chunkWillDecode;
    processor.chunkWillDecode = [&, previous](const Task& t) {
      if (previous) previous(t);
      std::lock_guard lock(mutex);
      tasks.push_back(t);
    };
    ASRResult result = processor.process(recognizer, ChunkProcessor::Clock::now(),
                                         [&](double p) { progress.push_back(p); }, std::nullopt, cancel);
    std::sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.index < b.index; });
    return result;
  }
};

ChunkProcessor over(std::vector<float> samples) { return testing::processorOver(std::move(samples)); }

std::vector<std::pair<int64_t, double>> timings(const ASRResult& r) {
  std::vector<std::pair<int64_t, double>> out;
  for (const TokenTiming& t : r.tokenTimings.value_or(std::vector<TokenTiming>{})) out.push_back({t.tokenId, t.startTime});
  return out;
}

TEST(ChunkPipeline, V2ExampleOf500000Samples) {
  auto recognizer = wordRecognizer(V::v2);
  const auto words = wordScript(3, 380);  // silence after 0.5 s before the end
  PipelineRun run;
  const ASRResult result = run(over(wordAudio(500000, words)), *recognizer);
  ASSERT_EQ(run.tasks.size(), 3u);
  struct Expected {
    int64_t readStart, count, context, chunkStart;
    bool last;
  };
  const Expected expected[] = {{0, 238080, 0, 0, false}, {204800, 239360, 1280, 206080, false},
                               {410880, 89120, 1280, 412160, true}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Task& t = run.tasks[i];
    EXPECT_EQ(t.readStart, expected[i].readStart);
    EXPECT_EQ(t.sampleCount, expected[i].count);
    EXPECT_EQ(t.contextSamples, expected[i].context);
    EXPECT_EQ(t.chunkStart, expected[i].chunkStart);
    EXPECT_EQ(t.isLastChunk, expected[i].last);
    EXPECT_FALSE(t.emitTokensAfterFrame.has_value());
  }
  EXPECT_EQ(run.progress, (std::vector<double>{0.47616, 0.88832}));
  EXPECT_EQ(result.text, scriptText(words)) << "no word doubled or lost at the seams";
  EXPECT_EQ(result.duration, 500000.0 / 16000.0);
}

TEST(ChunkPipeline, PoolSizesGiveTheSameResultWhateverOrderChunksFinishIn) {
  const auto words = wordScript(3, 380);
  const auto audio = wordAudio(500000, words);
  auto single = wordRecognizer(V::v2, chunkConfig(1));
  PipelineRun one;
  const ASRResult serial = one(over(audio), *single);
  for (const Task& t : one.tasks) EXPECT_EQ(t.workerIndex, 0);

  // Chunk 0 is held back until the two others have finished.
  auto pooled = wordRecognizer(V::v2, chunkConfig(4));
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int64_t> finished;
  ChunkProcessor processor = over(audio);
  processor.chunkWillDecode = [&](const Task& t) {
    if (t.index != 0) return;
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return finished.size() == 2; }));
  };
  processor.chunkDidDecode = [&](const Task& t) {
    std::lock_guard lock(mutex);
    finished.push_back(t.index);
    changed.notify_all();
  };
  PipelineRun four;
  const ASRResult parallel = four(processor, *pooled);
  ASSERT_EQ(finished.size(), 3u);
  EXPECT_EQ(finished.back(), 0);
  EXPECT_EQ(four.tasks[1].workerIndex, 1);
  EXPECT_EQ(parallel.text, serial.text);
  EXPECT_EQ(parallel.text, scriptText(words));
  EXPECT_EQ(timings(parallel), timings(serial));
}

TEST(ChunkPipeline, SpeechEndingBeforeTheLastPlannedChunk) {
  auto recognizer = wordRecognizer(V::v3);
  const auto words = wordScript(3, 262);  // speech ends near 340,000 samples
  ChunkProcessor processor = over(wordAudio(500000, words));
  const auto planned = processor.silenceAlignedChunkStarts(239360, 207360, false);
  ASSERT_EQ(planned.size(), 3u);
  EXPECT_GT(planned[2].start, processor.speechEndSamples());
  PipelineRun run;
  const ASRResult result = run(processor, *recognizer);
  ASSERT_EQ(run.tasks.size(), 2u) << "the third chunk is never scheduled";
  EXPECT_EQ(run.tasks[1].readStart, planned[1].start);
  EXPECT_FALSE(run.tasks[1].isLastChunk);
  EXPECT_EQ(result.text, scriptText(words));
}

TEST(ChunkPipeline, LastChunkTakesAWarmupFromBeforeItsStart) {
  auto recognizer = wordRecognizer(V::v3);
  const auto words = wordScript(3, 370);
  // Noise of mean zero in the last block: speech (by RMS) reaches the end, no word is heard.
  std::vector<float> audio = wordAudio(500000, words);
  for (size_t i = audio.size() - 1280; i < audio.size(); ++i) audio[i] = i % 2 ? 0.01f : -0.01f;
  ChunkProcessor processor = over(audio);
  ASSERT_EQ(processor.speechEndSamples(), 500000);
  const auto planned = processor.silenceAlignedChunkStarts(239360, 207360, false);
  PipelineRun run;
  const ASRResult result = run(processor, *recognizer);
  ASSERT_EQ(run.tasks.size(), 3u);
  const Task& last = run.tasks[2];
  EXPECT_TRUE(last.isLastChunk);
  EXPECT_LT(last.readStart, planned[2].start);
  EXPECT_EQ(last.chunkStart, last.readStart);
  EXPECT_EQ(last.emitTokensAfterFrame, planned[2].start / 1280);
  EXPECT_EQ(last.initialTimeIndexOverride, 0);
  EXPECT_EQ(result.text, scriptText(words));
}

TEST(ChunkPipeline, TheChunkThatEndsTheAudioIsTheLastOneWhenItsWarmupEndsItAtTheSpeechEnd) {
  auto recognizer = wordRecognizer(V::v3);
  const auto words = wordScript(3, 212);
  // Mean-zero noise after the last word keeps it away from the end of the decoded speech.
  std::vector<float> audio = wordAudio(300000, words);
  for (size_t i = 215 * 1280; i < 219 * 1280; ++i) audio[i] = i % 2 ? 0.01f : -0.01f;
  ChunkProcessor processor = over(audio);
  const int64_t speechEnd = processor.speechEndSamples();
  ASSERT_LT(speechEnd, 300000);
  PipelineRun run;
  const ASRResult result = run(processor, *recognizer);
  ASSERT_EQ(run.tasks.size(), 2u);
  const Task& last = run.tasks[1];
  EXPECT_GT(last.emitTokensAfterFrame.value_or(0) * 1280, last.readStart) << "a warm-up from before its start";
  EXPECT_LT(last.readStart + 239360, 300000) << "which ends its span before the end of the audio";
  EXPECT_EQ(last.readStart + last.sampleCount, speechEnd);
  EXPECT_TRUE(last.isLastChunk);
  EXPECT_EQ(run.progress.size(), 1u) << "the last chunk reports no progress";
  EXPECT_EQ(result.text, scriptText(words));
}

TEST(ChunkPipeline, OneChunkResultIsNotMergedOrDeduplicated) {
  auto recognizer = wordRecognizer(V::v3);
  // ▁The then ▁the: a merge would collapse them; a single chunk keeps both.
  const std::vector<testing::FrameWord> words = {{10, 41}, {12, 42}, {30, 5}};
  PipelineRun run;
  const ASRResult result = run(over(wordAudio(300000, words)), *recognizer);
  EXPECT_EQ(run.tasks.size(), 1u);
  EXPECT_EQ(result.text, "The the w5");
  EXPECT_EQ(result.duration, 300000.0 / 16000.0);
}

TEST(ChunkPipeline, TokenTuples) {
  EXPECT_EQ(ChunkProcessor::enforceMonotonicTimestamps({tok(1, 5), tok(2, 3), tok(3, 4), tok(4, 9)}),
            (ChunkTokens{tok(1, 5), tok(2, 5), tok(3, 5), tok(4, 9)}));
  EXPECT_EQ(ChunkProcessor::enforceMonotonicTimestamps({tok(1, 5)}), (ChunkTokens{tok(1, 5)}));

  EXPECT_EQ(ChunkProcessor::alignedTokenTuples({{7, 8}, {1, 2}, {0.5f, 0.6f}, {3, 4}}),
            (ChunkTokens{tok(7, 1, 0.5f, 3), tok(8, 2, 0.6f, 4)}));
  EXPECT_EQ(ChunkProcessor::alignedTokenTuples({{7, 8}, {1, 2}, {0.5f, 0.6f}, {3}}),
            (ChunkTokens{tok(7, 1, 0.5f, 0), tok(8, 2, 0.6f, 0)}))
      << "durations of another length become zeros";
  for (const ChunkDecode& misaligned : {ChunkDecode{{7, 8}, {1}, {0.5f, 0.6f}, {}}, ChunkDecode{{7, 8}, {1, 2}, {0.5f}, {}}}) {
    EXPECT_FALSE(ChunkProcessor::tokenTuples(misaligned).has_value());
    testing::expectProcessingFailed([&] { ChunkProcessor::alignedTokenTuples(misaligned); },
                                    "Token, timestamp, and confidence arrays are misaligned");
  }
}

TEST(ChunkPipeline, AFailingChunkFailsTheWholeCall) {
  auto recognizer = wordRecognizer(V::v2);
  ChunkProcessor processor = over(wordAudio(500000, wordScript(3, 380)));
  std::atomic<int> decoded{0};
  processor.chunkWillDecode = [](const Task& t) {
    if (t.index == 1) throw ASRError::processingFailed("chunk 1 broke");
  };
  processor.chunkDidDecode = [&](const Task&) { ++decoded; };
  PipelineRun run;
  testing::expectProcessingFailed([&] { run(processor, *recognizer); }, "chunk 1 broke");
  EXPECT_LT(decoded.load(), 3);
}

TEST(ChunkPipeline, CancellationStopsScheduling) {
  auto recognizer = wordRecognizer(V::v2);
  const auto audio = wordAudio(500000, wordScript(3, 380));
  platform::CancellationToken cancel;
  std::vector<double> progress;
  EXPECT_THROW(over(audio).process(*recognizer, ChunkProcessor::Clock::now(),
                                   [&](double p) {
                                     progress.push_back(p);
                                     cancel.cancel();
                                   },
                                   std::nullopt, cancel),
               platform::CancellationError);
  EXPECT_EQ(progress.size(), 1u) << "nothing is scheduled after the cancellation";

  // Cancelled while the last chunk runs: the drain notices it.
  platform::CancellationToken late;
  ChunkProcessor processor = over(audio);
  processor.chunkWillDecode = [&](const Task& t) {
    if (t.isLastChunk) late.cancel();
  };
  EXPECT_THROW(processor.process(*recognizer, ChunkProcessor::Clock::now(), nullptr, std::nullopt, late),
               platform::CancellationError);
}

TEST(ChunkPipeline, EmptyAudio) {
  auto recognizer = wordRecognizer(V::v2);
  PipelineRun run;
  const ASRResult result = run(over({}), *recognizer);
  EXPECT_TRUE(run.tasks.empty());
  EXPECT_EQ(result.text, "");
  EXPECT_EQ(result.duration, 0.0);
  EXPECT_TRUE(run.progress.empty());
}

TEST(ChunkPipeline, WorkerPool) {
  auto recognizer = wordRecognizer(V::v2);
  testing::LogCapture log;
  EXPECT_FALSE(ChunkProcessor::makeWorkerPool(*recognizer, 0).has_value());
  const auto one = ChunkProcessor::makeWorkerPool(*recognizer, 1);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(*one, std::vector{recognizer.shared()});
  EXPECT_TRUE(log.lines("ChunkProcessor").empty());
  const auto three = ChunkProcessor::makeWorkerPool(*recognizer, 3);
  ASSERT_EQ(three->size(), 3u);
  EXPECT_EQ(three->at(0), recognizer.shared());
  EXPECT_EQ(three->at(2)->jointModel(), recognizer->jointModel()) << "the compiled models are shared";
  EXPECT_EQ(log.lines("ChunkProcessor"), std::vector<std::string>{"ChunkProcessor using worker pool of size 3"});
  auto empty = AsrManager::create();
  EXPECT_FALSE(ChunkProcessor::makeWorkerPool(*empty, 2).has_value());
}

}  // namespace chunk_pipeline_test
}  // namespace
}  // namespace sonveil
