#include "sonveil/tts/pocket/pocket_tts_kv_cache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pocket_synthesis_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_kv_cache_test {

namespace S = PocketTtsSynthesizer;
using coreml::DataType;
using coreml::MLMultiArray;
using testing::snapshotVoice;

std::string failure(const std::function<void()>& f) {
  return testing::pocketFailure(f, PocketTTSError::Case::processingFailed);
}

// The cond models of the fixture pack write each row's values into the key half and the
// call's valid_len into the value half of a slot; these read slot `s` of layer `layer`.
float keyAt(const S::KVCacheState& state, int layer, int slot, int value = 0) {
  return static_cast<float>(state.caches[layer]->value({0, 0, slot, value / 64, value % 64}));
}
float valueAt(const S::KVCacheState& state, int layer, int slot) {
  return static_cast<float>(state.caches[layer]->value({1, 0, slot, 0, 0}));
}

class KVCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = new testing::PocketSynthesisFixture;
    testing::writeCondModel(fixture_->languageRoot() / "cond_step.mlmodelc", 6, 1, false);
    condStep_ = coreml::MLModel::load(fixture_->languageRoot() / "cond_step.mlmodelc");
  }
  static void TearDownTestSuite() {
    condStep_.reset();
    delete fixture_;
  }
  const coreml::MLModel& prefillModel() const { return *fixture_->store()->condPrefill(); }
  PocketTtsLayerKeys keys() const { return fixture_->store()->condStepLayerKeys(); }

  static std::vector<std::vector<float>> embeddings(int count) {
    std::vector<std::vector<float>> out;
    for (int t = 0; t < count; ++t) out.emplace_back(1024, static_cast<float>(1000 + t));
    return out;
  }
  static PocketTtsVoiceData promptVoice(int frames) {
    PocketTtsVoiceData voice;
    voice.promptLength = frames;
    for (int f = 0; f < frames; ++f) voice.audioPrompt.insert(voice.audioPrompt.end(), 1024, static_cast<float>(f + 1));
    return voice;
  }

  static testing::PocketSynthesisFixture* fixture_;
  static std::shared_ptr<coreml::MLModel> condStep_;
};
testing::PocketSynthesisFixture* KVCacheTest::fixture_ = nullptr;
std::shared_ptr<coreml::MLModel> KVCacheTest::condStep_;

TEST_F(KVCacheTest, FastPrefillOfAPromptVoiceAndText) {
  const std::vector<float> bos(1024, 0.25f);
  const auto state = S::prefillKVCache(promptVoice(125), embeddings(40), bos, *condStep_, keys(), prefillModel(), keys(), true);
  EXPECT_EQ(S::kvCachePosition(state), 166);
  for (int layer : {0, 5}) {
    EXPECT_EQ(keyAt(state, layer, 0), 0.25f) << "the beginning-of-voice token first";
    EXPECT_EQ(keyAt(state, layer, 1, 1023), 1.0f);
    EXPECT_EQ(keyAt(state, layer, 125), 125.0f);
    EXPECT_EQ(keyAt(state, layer, 126), 1000.0f);
    EXPECT_EQ(keyAt(state, layer, 165), 1039.0f);
    // One call of 126 rows for the voice, one of 40 for the text.
    EXPECT_EQ(valueAt(state, layer, 0), 126.0f);
    EXPECT_EQ(valueAt(state, layer, 125), 126.0f);
    EXPECT_EQ(valueAt(state, layer, 126), 40.0f);
    EXPECT_EQ(valueAt(state, layer, 166), 0.0f);
  }
}

TEST_F(KVCacheTest, LongTextGoesIn256RowBlocks) {
  auto state = S::emptyKVCacheState(6, false);
  S::prefillKVCacheText(state, embeddings(300), *condStep_, keys(), prefillModel(), keys(), true);
  EXPECT_EQ(S::kvCachePosition(state), 300);
  EXPECT_EQ(valueAt(state, 3, 255), 256.0f);
  EXPECT_EQ(valueAt(state, 3, 256), 44.0f);
  EXPECT_EQ(keyAt(state, 3, 299), 1299.0f);
}

TEST_F(KVCacheTest, StepPathOneTokenPerCall) {
  const std::vector<float> bos(1024, 0.5f);
  const auto state = S::prefillKVCache(promptVoice(2), embeddings(2), bos, *condStep_, keys(), prefillModel(), keys(), false);
  EXPECT_EQ(S::kvCachePosition(state), 5);
  EXPECT_EQ(keyAt(state, 2, 0), 0.5f);
  EXPECT_EQ(keyAt(state, 2, 2), 2.0f);
  EXPECT_EQ(keyAt(state, 2, 4), 1001.0f);
  EXPECT_EQ(valueAt(state, 2, 4), 1.0f);

  // No prompt: only the text, and no beginning-of-voice token needed.
  const auto textOnly = S::prefillKVCache(PocketTtsVoiceData{}, embeddings(1), std::nullopt, *condStep_, keys(),
                                          prefillModel(), keys(), true);
  EXPECT_EQ(S::kvCachePosition(textOnly), 1);
}

TEST_F(KVCacheTest, CapacityIsCheckedBeforeAnyPrediction) {
  auto state = S::kvCacheStateFromSnapshot(*snapshotVoice(500).cacheSnapshot, 6, false);
  const auto before = state.caches[0];
  EXPECT_EQ(failure([&] { S::prefillKVCacheText(state, embeddings(13), *condStep_, keys(), prefillModel(), keys(), true); }),
            "PocketTTS KV cache capacity exceeded: position 500, requested 13 additional position(s), capacity 512");
  EXPECT_EQ(state.caches[0], before);
  S::prefillKVCacheText(state, embeddings(12), *condStep_, keys(), prefillModel(), keys(), true);
  EXPECT_EQ(S::kvCachePosition(state), 512);
  EXPECT_EQ(failure([&] { S::runCondStep(S::createConditioningToken(embeddings(1)[0], 0, 1024), state, *condStep_, keys()); }),
            "PocketTTS KV cache capacity exceeded: position 512, requested 1 additional position(s), capacity 512");

  // No text: no prediction on either path.
  for (bool fast : {true, false}) {
    auto untouched = S::emptyKVCacheState(6, false);
    const auto positions = untouched.positions;
    S::prefillKVCacheText(untouched, {}, *condStep_, keys(), prefillModel(), keys(), fast);
    EXPECT_EQ(untouched.positions, positions);
  }
}

TEST_F(KVCacheTest, Snapshots) {
  const auto full = snapshotVoice(512, 512);
  auto state = S::kvCacheStateFromSnapshot(*full.cacheSnapshot, 6, false);
  EXPECT_EQ(S::kvCachePosition(state), 512);
  EXPECT_FLOAT_EQ(keyAt(state, 1, 511), 0.01f);
  EXPECT_FLOAT_EQ(valueAt(state, 1, 511), 0.01f);

  auto split = S::kvCacheStateFromSnapshot(*snapshotVoice(3, 2, 2).cacheSnapshot, 2, true);
  ASSERT_TRUE(split.vCaches);
  EXPECT_EQ(split.caches[1]->shape(), (MLMultiArray::Shape{1, 512, 16, 64}));
  EXPECT_FLOAT_EQ(static_cast<float>((*split.vCaches)[1]->value({0, 1, 0, 0})), 0.01f);
  S::FeatureMap inputs;
  S::addCacheInputs(inputs, split, 2);
  EXPECT_TRUE(inputs.count("k_cache1") && inputs.count("v_cache1") && inputs.count("position1") && !inputs.count("cache0"));

  EXPECT_EQ(failure([&] { S::kvCacheStateFromSnapshot(*snapshotVoice(4).cacheSnapshot, 5, false); }),
            "voice snapshot layer count 6 != model layer count 5");
  EXPECT_EQ(failure([&] { S::kvCacheStateFromSnapshot(*snapshotVoice(4, 600).cacheSnapshot, 6, false); }),
            "voice snapshot seqLen 600 exceeds model capacity 512");
  auto broken = std::make_shared<PocketTtsVoiceCacheSnapshot>(*snapshotVoice(4, 2).cacheSnapshot);
  broken->layers[3].cache.pop_back();
  EXPECT_EQ(failure([&] { S::kvCacheStateFromSnapshot(*broken, 6, false); }),
            "voice snapshot layer 3 has 4095 floats, expected 4096");
}

TEST_F(KVCacheTest, PositionCountersAndCopies) {
  auto state = S::emptyKVCacheState(3, false);
  EXPECT_EQ(S::kvCachePosition(state), 0);
  auto half = MLMultiArray::make({1}, DataType::Float16);
  half->setValue(0, 7.0);
  state.positions = {half, half, half};
  EXPECT_EQ(S::kvCachePosition(state), 7) << "half-precision counters are read too";

  const auto copy = S::cloneKVCacheState(state);
  EXPECT_NE(copy.positions[0], state.positions[0]);
  EXPECT_EQ(copy.positions[0]->dataType(), DataType::Float16);
  state.caches[0]->setValue(5, 3.0);
  EXPECT_EQ(copy.caches[0]->value(5), 0.0) << "a deep copy";

  struct Row {
    std::vector<double> counters;
    std::string error;
  };
  const Row rows[] = {
      {{1, 2, 1}, "PocketTTS KV cache layer positions are inconsistent"},
      {{NAN, NAN}, "PocketTTS KV cache position counter is not a whole number"},
      {{2.5}, "PocketTTS KV cache position counter is not a whole number"},
      {{1e12}, "PocketTTS KV cache position counter is not a whole number"},
      {{}, "PocketTTS KV cache state has no position counters"},
  };
  for (const Row& r : rows) {
    S::KVCacheState s;
    for (double v : r.counters) {
      auto a = MLMultiArray::make({1}, DataType::Float32);
      a->setValue(0, v);
      s.positions.push_back(a);
    }
    EXPECT_EQ(failure([&] { S::kvCachePosition(s); }), r.error);
  }
}

TEST_F(KVCacheTest, VoicePrefillNeedsItsBeginningToken) {
  auto state = S::emptyKVCacheState(6, false);
  EXPECT_EQ(failure([&] {
              S::prefillKVCacheVoice(state, promptVoice(2), std::nullopt, *condStep_, keys(), prefillModel(), keys(), true);
            }),
            "PocketTTS v1 cloned-voice prefill requires bos_before_voice constant. Re-download the language pack to get "
            "constants_bin/bos_before_voice.bin (added in the Sonveil fix).");
  EXPECT_EQ(failure([&] {
              S::prefillKVCacheVoice(state, promptVoice(2), std::vector<float>(1023), *condStep_, keys(), prefillModel(),
                                     keys(), true);
            }),
            "bos_before_voice has 1023 floats, expected 1024");
  PocketTtsVoiceData shortPrompt = promptVoice(2);
  shortPrompt.promptLength = 3;
  EXPECT_NE(failure([&] {
              S::prefillKVCacheVoice(state, shortPrompt, std::vector<float>(1024), *condStep_, keys(), prefillModel(),
                                     keys(), true);
            }),
            "no error");
  EXPECT_EQ(S::kvCachePosition(state), 0);
}

TEST_F(KVCacheTest, MissingOutputsAreNamed) {
  auto state = S::emptyKVCacheState(6, false);
  auto wrong = keys();
  wrong.cacheKeys[2] = "no_such_cache";
  EXPECT_EQ(failure([&] { S::prefillKVCacheText(state, embeddings(1), *condStep_, wrong, prefillModel(), wrong, true); }),
            "Missing cond_prefill cache output: no_such_cache");
  state = S::emptyKVCacheState(6, false);  // a failed step leaves the state unusable
  wrong = keys();
  wrong.positionKeys[0] = "no_such_position";
  EXPECT_EQ(failure([&] { S::runCondStep(S::createConditioningToken(std::vector<float>(1024), 0, 1024), state, *condStep_, wrong); }),
            "Missing cond_step position output: no_such_position");
}

}  // namespace pocket_tts_kv_cache_test
}  // namespace
}  // namespace sonveil
