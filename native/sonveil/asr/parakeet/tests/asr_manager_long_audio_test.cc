#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/tests/word_recognizer.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace asr_manager_long_audio_test {

using testing::chunkConfig;
using testing::scriptText;
using testing::wordAudio;
using testing::wordRecognizer;
using testing::wordScript;
using V = AsrModelVersion;

std::vector<double> drain(const ProgressEmitter::Stream& stream) {
  std::vector<double> values;
  while (auto v = stream->receive()) values.push_back(*v);
  return values;
}

TEST(AsrManagerLongAudio, InMemoryRunsThePipelineWithAProgressSession) {
  auto recognizer = wordRecognizer(V::v2);
  const auto words = wordScript(3, 380);
  auto stream = recognizer->transcriptionProgressStream();
  TdtDecoderState state = recognizer.freshState();
  state.lastToken = 3;
  const ASRResult result = recognizer->transcribe(wordAudio(500000, words), state);
  EXPECT_EQ(result.text, scriptText(words));
  EXPECT_EQ(state.lastToken, 3) << "the caller's state is neither read nor changed";
  EXPECT_EQ(drain(stream), (std::vector<double>{0.0, 0.47616, 0.88832, 1.0}));
}

TEST(AsrManagerLongAudio, AFailedLongTranscriptionFailsTheStream) {
  auto recognizer = wordRecognizer(V::v2);
  auto stream = recognizer->transcriptionProgressStream();
  TdtDecoderState state = recognizer.freshState();
  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(recognizer->transcribe(wordAudio(240001, {}), state, std::nullopt, cancel), platform::CancellationError);
  EXPECT_EQ(stream->receive(), 0.0);
  EXPECT_THROW(stream->receive(), platform::CancellationError);
  auto next = recognizer->transcriptionProgressStream();
  EXPECT_NE(next, stream);
  EXPECT_EQ(next->receive(), 0.0);
}

// The words of a result with their start and end times, each moved by `shift` seconds.
struct TimedWord {
  std::string word;
  double start;
  double end;
};
std::vector<TimedWord> timedWords(const ASRResult& result, double shift = 0) {
  std::vector<TimedWord> words;
  for (const WordTiming& w : buildWordTimings(result.tokenTimings.value_or(std::vector<TokenTiming>{}))) {
    words.push_back({w.word, w.startTime + shift, w.endTime + shift});
  }
  return words;
}

TEST(AsrManagerLongAudio, WordsOnChunkSeamsKeepTheirOnePieceTimes) {
  testing::ScopedEnv delay("TDT_EMISSION_DELAY_FRAMES", std::nullopt);
  // An utterance of 100 frames (8 s), recognized alone in one window, then placed twice in a
  // 500,000-sample recording so that its words fall on the seams of the chunked path (mel
  // context: chunks own frames 0-185, 161-346 and 322 on; frames 160 and 321 are context).
  struct Case {
    const char* name;
    std::vector<int64_t> wordFrames;  // in the utterance
    int64_t firstOffset, secondOffset;  // frames
  };
  const Case cases[] = {
      // The only word in each overlap sits at 165 and 322: both chunks hear it, once.
      {"one word in the overlap", {2, 9, 20, 44, 70, 79}, 121, 278},
      // Words on the context frame, the first and last frames a chunk owns, and just after.
      {"words on the seam frames", {2, 39, 40, 44, 64, 65, 70}, 121, 282},
  };
  for (const Case& c : cases) {
    std::vector<testing::FrameWord> script;
    for (size_t i = 0; i < c.wordFrames.size(); ++i) script.push_back({c.wordFrames[i], static_cast<int64_t>(i) + 1});
    // Mean-zero noise after the last word keeps it away from the end of the decoded speech,
    // where a final pass would read it again (the scripted joint ignores the decoder).
    std::vector<float> utterance = wordAudio(100 * 1280, script);
    for (size_t i = 84 * 1280; i < 89 * 1280; ++i) utterance[i] = i % 2 ? 0.01f : -0.01f;
    std::vector<float> recording(500000, 0.0f);
    for (int64_t offset : {c.firstOffset, c.secondOffset}) {
      std::copy(utterance.begin(), utterance.end(), recording.begin() + offset * 1280);
    }

    for (V version : {V::v2, V::tdtJa, V::v3}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::string(version.caseName()));
      auto recognizer = wordRecognizer(version);
      TdtDecoderState onePieceState = recognizer.freshState();
      const ASRResult onePiece = recognizer->transcribe(utterance, onePieceState);
      ASSERT_EQ(onePiece.text, scriptText(script));
      std::vector<TimedWord> expected;
      for (int64_t offset : {c.firstOffset, c.secondOffset}) {
        const auto copy = timedWords(onePiece, static_cast<double>(offset) * 0.08);
        expected.insert(expected.end(), copy.begin(), copy.end());
      }

      TdtDecoderState chunkedState = recognizer.freshState();
      const std::vector<TimedWord> chunked = timedWords(recognizer->transcribe(recording, chunkedState));
      ASSERT_EQ(chunked.size(), expected.size()) << "no word doubled or dropped at a seam";
      for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chunked[i].word, expected[i].word);
        // The same encoder frame: less than half a frame apart.
        EXPECT_NEAR(chunked[i].start, expected[i].start, 0.04);
        EXPECT_NEAR(chunked[i].end, expected[i].end, 0.04);
      }
    }
  }
}

// A recording written by the test at 44.1 kHz in stereo, and a private temporary directory.
class DiskBacked : public ::testing::Test {
 protected:
  DiskBacked() : tmp_("TMPDIR", tmpDir_.path().string()) {}

  // Frame counts whose conversion to 16 kHz gives 4799, 240,000 and 240,001 samples.
  std::filesystem::path recording(int64_t frames) {
    const auto path = files_.path() / ("clip" + std::to_string(frames) + ".wav");
    const auto channel = testing::tone(300, 0.2, 44100, static_cast<size_t>(frames));
    testing::writeAudioFile(path, {channel, channel}, 44100);
    return path;
  }
  // Sample files of the disk-backed route (the model folders live there too).
  bool temporaryFilesLeft() const {
    for (const auto& e : std::filesystem::directory_iterator(tmpDir_.path())) {
      if (e.path().filename().string().starts_with("sonveil-streaming-")) return true;
    }
    return false;
  }

  testing::TempDir files_;
  testing::TempDir tmpDir_;
  testing::ScopedEnv tmp_;
};

TEST_F(DiskBacked, TooShortAfterConversion) {
  auto recognizer = wordRecognizer(V::v2);
  TdtDecoderState state = recognizer.freshState();
  try {
    recognizer->transcribeDiskBacked(recording(13227), state);
    ADD_FAILURE() << "expected invalidAudioData";
  } catch (const ASRError& e) {
    EXPECT_EQ(e.errorCase(), ASRError::Case::invalidAudioData);
  }
  EXPECT_FALSE(temporaryFilesLeft());
  auto empty = AsrManager::create();
  EXPECT_THROW(empty->transcribeDiskBacked(recording(13227), state), ASRError);
}

TEST_F(DiskBacked, ProgressSessionOnlyAboveOneWindow) {
  auto recognizer = wordRecognizer(V::v2);
  TdtDecoderState state = recognizer.freshState();
  state.lastToken = 7;
  const TdtDecoderState before = TdtDecoderState::deepCopy(state);

  auto stream = recognizer->transcriptionProgressStream();
  EXPECT_EQ(recognizer->transcribeDiskBacked(recording(661500), state).duration, 240000.0 / 16000.0);
  EXPECT_EQ(recognizer->transcriptionProgressStream(), stream) << "the session was neither finished nor failed";
  EXPECT_FALSE(stream->isClosed());

  recognizer->transcribeDiskBacked(recording(661503), state);
  std::vector<double> values = drain(stream);  // finished: the stream ends
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(values.front(), 0.0);
  EXPECT_EQ(values.back(), 1.0);
  EXPECT_FALSE(temporaryFilesLeft());

  EXPECT_EQ(state.lastToken, before.lastToken);
  EXPECT_EQ(state.hiddenState->toFloatVector(), before.hiddenState->toFloatVector());
  EXPECT_EQ(state.cellState->toFloatVector(), before.cellState->toFloatVector());
  EXPECT_EQ(state.timeJump, before.timeJump);
}

TEST_F(DiskBacked, PipelineFailureRemovesTheFileAndFailsTheStream) {
  auto recognizer = wordRecognizer(V::v2);
  TdtDecoderState state = recognizer.freshState();
  auto stream = recognizer->transcriptionProgressStream();
  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(recognizer->transcribeDiskBacked(recording(661503), state, std::nullopt, cancel),
               platform::CancellationError);
  EXPECT_FALSE(temporaryFilesLeft());
  EXPECT_EQ(stream->receive(), 0.0);
  EXPECT_THROW(stream->receive(), platform::CancellationError);
}

TEST_F(DiskBacked, FileEntryThreshold) {
  // The pool message tells that the pipeline ran: only the disk-backed route takes it for
  // a file this short.
  auto pipelineRan = [](AsrManager& recognizer, const std::filesystem::path& file) {
    testing::LogCapture log;
    TdtDecoderState state(2);
    recognizer.transcribe(file, state);
    return !log.lines("ChunkProcessor").empty();
  };
  const auto equal = files_.path() / "equal.wav";
  const auto above = files_.path() / "above.wav";
  testing::writeAudioFile(equal, {testing::toneSamples(16000)}, 16000);
  testing::writeAudioFile(above, {testing::toneSamples(16001)}, 16000);
  auto streaming = wordRecognizer(V::v2, chunkConfig(4, true, 16000));
  EXPECT_FALSE(pipelineRan(*streaming, equal));
  EXPECT_TRUE(pipelineRan(*streaming, above));
  auto inMemory = wordRecognizer(V::v2, chunkConfig(4, false, 16000));
  EXPECT_FALSE(pipelineRan(*inMemory, above));
  EXPECT_FALSE(temporaryFilesLeft());
}

}  // namespace asr_manager_long_audio_test
}  // namespace
}  // namespace sonveil
