#include <gtest/gtest.h>

#include "sonveil/asr/multilingual/tests/multilingual_support.h"

namespace sonveil::testing {
namespace {
namespace multilingual_decode_test {

using Timings = std::vector<std::pair<std::string, double>>;

// Levels 1, 0, 2, 1 and half a silent chunk: chunk 0 says <de> five zero (counter 0); chunk 1 is
// blank; chunk 2 says the default prompt id (one), six, two; chunk 3 five three; the padded
// rest is blank.
const Timings kExpectedTimings{{"\u2581five", 0.08}, {"\u2581zero", 0.24}, {"\u2581one", 0.64}, {"\u2581six", 0.72},
                               {"\u2581two", 0.88},  {"\u2581five", 1.04}, {"\u2581three", 1.20}};
const char* const kExpectedText = "five zero one six two five three";

struct PathCase {
  const char* name;
  MultilingualVariant variant;
  const char* decodeModel;
};

MultilingualVariant variantWith(void (*change)(MultilingualVariant&)) {
  MultilingualVariant variant;
  change(variant);
  return variant;
}

std::vector<PathCase> pathCases() {
  return {
      {"B3+B1", variantWith([](MultilingualVariant& v) { v.bare = false; v.decoderJointNoEncProj = true; }),
       "decoder_joint_noencproj"},
      {"B2", variantWith([](MultilingualVariant& v) { v.bare = false; v.decoderJointArgmax = true; }),
       "decoder_joint_argmax"},
      {"B1", variantWith([](MultilingualVariant& v) { v.bare = false; v.decoderJoint = true; }), "decoder_joint"},
      {"bare", MultilingualVariant{}, "joint"},
      {"stateful bare", variantWith([](MultilingualVariant& v) { v.stateful = true; }), "joint"},
      {"speculative K8", variantWith([](MultilingualVariant& v) { v.batchedJoint = true; }), "joint_noencproj_batched"},
      {"speculative K4, Float16 logits",
       variantWith([](MultilingualVariant& v) {
         v.batchedJoint = true;
         v.batchedK = 4;
         v.batchedFloat16Logits = true;
       }),
       "joint_noencproj_batched"},
      {"speculative, B3+B1 drain",
       variantWith([](MultilingualVariant& v) {
         v.batchedJoint = true;
         v.decoderJointNoEncProj = true;
       }),
       "decoder_joint_noencproj"},
  };
}

TEST(MultilingualDecodePathsTest, EveryPathGivesTheSameTextAndTimings) {
  for (const PathCase& path : pathCases()) {
    for (const bool float16 : {false, true}) {
      for (const bool preparation : {true, false}) {
        SCOPED_TRACE(std::string(path.name) + (float16 ? " fp16" : " fp32") + (preparation ? " prep" : " no prep"));
        MultilingualVariant variant = path.variant;
        variant.float16Outputs = float16;
        LoadedEngine loaded(variant);
        ScopedEnv triple("SONVEIL_DISABLE_TRIPLE_STAGE", preparation ? std::nullopt : std::optional<std::string>(""));
        PredictionLog log(*loaded.engine);
        std::vector<std::string> partials;
        loaded.engine->setPartialCallback([&](const std::string& text) { partials.push_back(text); });

        std::vector<float> audio = loaded.audio({1, 0, 2, 1});
        audio.resize(audio.size() + loaded.chunk() / 2, 0.0f);
        loaded.engine->process(std::span<const float>(audio));
        const Manager::FinishResult result = loaded.engine->finishWithTokenTimings();

        EXPECT_EQ(result.text, kExpectedText);
        EXPECT_EQ(timingPairs(result.timings), kExpectedTimings);
        EXPECT_EQ(loaded.engine->detectedLanguage(), "de");
        EXPECT_EQ(loaded.engine->lastDecodeStats().tokenCount, 9);  // two <de> tags among them
        EXPECT_EQ(loaded.engine->lastDecodeStats().processedChunks, 5);
        EXPECT_GT(log.count(path.decodeModel), 0);
        // One callback per chunk that emitted something, with the whole text so far.
        EXPECT_EQ(partials, (std::vector<std::string>{"five zero", "five zero one six two", kExpectedText}));
        // Chunks 1-3 have their encoder run ahead on the worker, unless switched off or stateful.
        const int ahead = preparation && !variant.stateful ? 3 : 0;
        EXPECT_EQ(log.count("encoder", false), ahead);
        EXPECT_EQ(log.count("encoder", true), 5 - ahead);
      }
    }
  }
}

}  // namespace multilingual_decode_test
}  // namespace
}  // namespace sonveil::testing
