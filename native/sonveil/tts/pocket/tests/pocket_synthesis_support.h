#pragma once

#include <malloc.h>

#include <memory>
#include <string>

#include "sonveil/tts/pocket/pocket_tts_model_store.h"
#include "sonveil/tts/pocket/pocket_tts_text.h"
#include "pocket_test_support.h"

namespace sonveil::testing {

// Every prediction of the fixture models allocates fresh multi-megabyte cache arrays; keeping
// freed memory in the heap spares the page faults of mapping them anew each time.
inline const bool kPocketHeapTuned = [] {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

// A loaded english fixture pack in a temporary cache, for synthesis tests.
class PocketSynthesisFixture {
 public:
  explicit PocketSynthesisFixture(PocketPackOptions options = {},
                                  PocketTtsModelPlacement placement = PocketTtsModelPlacement::gpu)
      : options_(std::move(options)) {
    ModelRegistry::setBaseURL(hub_.baseURL());
    writePocketPack(pocketLanguageRoot(dir_.path(), options_.language), options_);
    store_ = std::make_shared<PocketTtsModelStore>(*PocketTtsLanguage::fromRawValue(options_.language), dir_.path(),
                                                   PocketTtsPrecision::fp16, placement);
    store_->loadIfNeeded();
  }

  const std::shared_ptr<PocketTtsModelStore>& store() const { return store_; }
  std::filesystem::path languageRoot() const { return pocketLanguageRoot(dir_.path(), options_.language); }

  // Tokens of a chunk's text as the generator prefills it.
  int textTokens(const std::string& chunkText, bool midSentence = false) const {
    const auto normalized = PocketTtsSynthesizer::normalizeText(chunkText, midSentence, PocketTtsLanguage::english);
    return static_cast<int>(store_->constants()->tokenizer->encode(normalized.text).size());
  }

 private:
  HubEnvironment env_;
  FakeHub hub_;
  PocketTempDir dir_;
  PocketPackOptions options_;
  std::shared_ptr<PocketTtsModelStore> store_;
};

// A voice given as a cache snapshot of `layers` layers, `seqLen` positions, at `offset`.
inline PocketTtsVoiceData snapshotVoice(int offset, int seqLen = 1, int layers = 6) {
  auto snapshot = std::make_shared<PocketTtsVoiceCacheSnapshot>();
  snapshot->cacheSeqLen = seqLen;
  for (int l = 0; l < layers; ++l)
    snapshot->layers.push_back({std::vector<float>(static_cast<size_t>(2) * seqLen * 1024, 0.01f * static_cast<float>(l)), offset});
  PocketTtsVoiceData voice;
  voice.cacheSnapshot = snapshot;
  return voice;
}

}  // namespace sonveil::testing
