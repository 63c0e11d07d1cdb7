#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/tests/word_recognizer.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"

namespace sonveil {
namespace {
namespace windowed_transcription_test {

using testing::FrameWord;
using V = AsrModelVersion;

// Three windows of 10 s, 8 s apart, over a recording in which "▁ele" "phant" sits at the end of
// the first window, so that the first window hears only "▁ele".
TEST(WindowedTranscription, ThreeOverlappingWindows) {
  ParakeetVocabulary vocabulary = testing::wordVocabulary();
  vocabulary[43] = "\u2581ele";
  vocabulary[44] = "phant";
  testing::Recognizer recognizer(V::v2, {.tokensFromAudio = true}, testing::chunkConfig(), vocabulary);

  std::vector<FrameWord> script = testing::wordScript(3, 306);
  script.push_back({123, 43});
  script.push_back({124, 44});
  std::sort(script.begin(), script.end(), [](const FrameWord& a, const FrameWord& b) { return a.frame < b.frame; });
  std::vector<int64_t> expectedIds;
  for (const FrameWord& w : script) expectedIds.push_back(w.token);
  const std::vector<float> audio = testing::wordAudio(416000, script);

  constexpr int64_t kWindow = 160000;
  constexpr int64_t kHop = 128000;
  std::vector<int64_t> tokens;
  std::vector<int64_t> frames;
  TdtDecoderState state = recognizer.freshState();
  testing::LogCapture log;
  std::vector<AsrManager::WindowResult> results;
  for (int64_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::vector<float> window(audio.begin() + k * kHop, audio.begin() + k * kHop + kWindow);
    const int64_t offset = k * kHop / 1280;
    if (k >= 1) resetData(*state.hiddenState, 1000.0);  // a fresh state starts from zero
    AsrManager::WindowResult r =
        recognizer->transcribeChunk(window, state, tokens, frames, offset, /*isLastChunk=*/k == 2);
    if (k >= 1) {
      EXPECT_LT(state.hiddenState->value(0), 1000.0) << "later windows decode with a fresh state";
    }
    ASSERT_EQ(r.tokens.size(), r.timestamps.size());
    ASSERT_EQ(r.tokens.size(), r.confidences.size());
    ASSERT_LE(r.droppedPreviousTokens, static_cast<int64_t>(tokens.size()));
    tokens.resize(tokens.size() - static_cast<size_t>(r.droppedPreviousTokens));
    frames.resize(tokens.size());
    for (size_t i = 0; i < r.tokens.size(); ++i) {
      tokens.push_back(r.tokens[i]);
      frames.push_back(r.timestamps[i] + offset);
    }
    results.push_back(std::move(r));
  }

  EXPECT_EQ(results[0].droppedPreviousTokens, 0);
  EXPECT_EQ(results[0].tokens.back(), 43) << "the first window ends inside the word";
  // The second window emits nothing from before the caller's last word (frame 123) less 5
  // frames, withdraws the caller's "▁ele" and gives the whole word.
  EXPECT_EQ(results[1].droppedPreviousTokens, 1);
  EXPECT_GE(results[1].timestamps.front(), 123 - 100 - 5);
  EXPECT_EQ(std::vector<int64_t>(results[1].tokens.begin(), results[1].tokens.begin() + 2), (std::vector<int64_t>{43, 44}));
  EXPECT_EQ(results[2].droppedPreviousTokens, 0);

  EXPECT_EQ(tokens, expectedIds) << "no word doubled or lost at either seam";
  EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
  EXPECT_EQ(recognizer->convertTokensToText(tokens).find("w18 elephant w19") != std::string::npos, true);
  const auto debug = log.lines("ASR", platform::LogType::debug);
  EXPECT_NE(std::find(debug.begin(), debug.end(), "Window seam: dropped 1 trailing previous token(s), 1 leading current token(s)"),
            debug.end());
}

}  // namespace windowed_transcription_test
}  // namespace
}  // namespace sonveil
