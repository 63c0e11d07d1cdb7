#pragma once

// The test synthesis cache (see kokoro_cache_writer.h) under a scratch HOME, the fake hub behind
// it for whatever is missing, and CI cleared.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/tts/kokoro/manager/testing/kokoro_cache_writer.h"
#include "sonveil/tts/kokoro/tests/kokoro_hub_fixture.h"

namespace sonveil::testing {

class KokoroStoreTest : public KokoroHubTest {
 protected:
  KokoroStoreTest() {
    if (const char* ci = getenv("CI")) previousCi_ = ci;
    unsetenv("CI");
  }
  ~KokoroStoreTest() override {
    if (previousCi_) setenv("CI", previousCi_->c_str(), 1);
  }

  fs::path kokoroShared() const { return models() / "kokoro"; }
  fs::path mandarinFolder() const { return models() / "kokoro-82m-coreml" / "ANE-zh"; }
  fs::path japaneseFolder() const { return models() / "kokoro-82m-coreml" / "ANE-ja"; }

  void cacheEnglishModels() { writeLegacyRepository(aneFolder(), "af_heart.bin"); }

  void cacheEnglishFrontend(bool withLexicon = true) { writeEnglishFrontend(kokoroShared(), withLexicon); }

  // The Mandarin repository with one-character pinyin tables (的 de5) and a g2pW bundle that
  // does not load (so Mandarin runs from the dictionary).
  void cacheMandarinModels() {
    writeLegacyRepository(mandarinFolder(), "voices/zf_001.bin");
    std::string singles;
    for (char c : {'\x84', '\x76', '\0', '\0'}) singles.push_back(c);  // U+7684 little-endian
    singles += std::string("\x01\x03", 2) + "de5";
    writeFile(mandarinFolder() / "g2p" / "pinyin_single.bin", singles);
    writeFile(mandarinFolder() / "g2p" / "pinyin_phrases.bin", "");
    writeFile(mandarinFolder() / "g2pw" / "g2pw.mlmodelc" / "model.mil", "not a model");
  }

 private:
  std::optional<std::string> previousCi_;
};

}  // namespace sonveil::testing
