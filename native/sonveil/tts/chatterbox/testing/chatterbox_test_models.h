#pragma once

// Synthetic compiled models that honour the Chatterbox model contracts (names, shapes, types)
// with scripted behaviour, for engine tests:
//  - the transformer's logits are a one-hot row at a token read from a script table: the
//    prefill uses script[input_len - 1], each decode step script[cur_len], so the j-th sampled
//    token (from 0) is script[L - 1 + j]. A script entry equal to the vocabulary width gives a
//    flat row of zeros (free sampling);
//  - the multilingual transformer's decode attention peaks at key script[cur_len] of a second
//    table; its prefill attention is zero;
//  - the flow model copies "z" into "mel"; the vocoder sums its noise rows into "audio".

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/testing/chatterbox_fixtures.h"

namespace sonveil::testing {

class FakeHub;

struct TransformerContract {
  int64_t batch;          // guidance pair (2) or single sequence (1)
  int64_t prefillRows;
  int64_t width;
  int64_t context;        // script length; every cur_len lies below it
  int64_t vocab;          // logits width
  int64_t layers;
  std::vector<int64_t> layerShape;  // one state buffer
  bool alignment;         // "align_attn" outputs

  static TransformerContract multilingual();
  static TransformerContract nano();
};

struct TransformerScript {
  std::vector<int32_t> tokens;     // by position; empty: flat everywhere
  std::vector<int32_t> alignKeys;  // by position; empty: key 0
  float alignValue = 0.01f;
  float onValue = 1000.0f;
  float kvKValue = 0.25f;
  float kvVValue = -0.5f;
};

// script with `tokens` placed from position L - 1 on and flat rows elsewhere.
std::vector<int32_t> tokenScript(const TransformerContract& contract, int64_t L, const std::vector<int32_t>& tokens);

void writeScriptedPrefill(const std::filesystem::path& bundle, const TransformerContract& contract,
                          const TransformerScript& script);
void writeScriptedDecode(const std::filesystem::path& bundle, const TransformerContract& contract,
                         const TransformerScript& script);
void writeCopyFlow(const std::filesystem::path& bundle, int64_t tokenBucket);
void writeSumVocoder(const std::filesystem::path& bundle, int64_t melFrames);

// What the summing vocoder gives after a run with `seed`: the generator skips `tokenDraws`
// uniform draws, `zValues` normal draws and 8 phases, then the noise rows (9 x 480 x
// `frameBucket`) are summed for the first `samples` samples, which get the start ramp.
std::vector<float> expectedSumVocoderAudio(uint64_t seed, int64_t tokenDraws, int64_t zValues, int64_t frameBucket,
                                           int64_t samples);

// The multilingual tokenizer file of the tests: letters, "." and the language tags, no merges
// except "h e"; every letter is one id, so a text of n letters has a known length.
std::string multilingualTokenizerJson();

// Every file of a multilingual repository folder: four models, tables, voice and tokenizer.
void writeMultilingualRepo(const std::filesystem::path& repoDir, const TransformerScript& script,
                           const VoiceSpec& voice = {});
// The four model bundles only.
void writeMultilingualModels(const std::filesystem::path& repoDir, const TransformerScript& script);

// The Nano tokenizer files of the tests (under <repoDir>/tokenizer): every printable ASCII
// byte and the space character are ids (0 to 94), no merges, one added token "<|x|>".
void writeNanoTokenizer(const std::filesystem::path& repoDir);
// The Nano model bundles of both capacities (prefill, decode, the two flows and vocoders).
void writeNanoModels(const std::filesystem::path& repoDir, const TransformerScript& script);
// Every file of a Nano repository folder: models of both capacities, tables, voice, tokenizer.
void writeNanoRepo(const std::filesystem::path& repoDir, const TransformerScript& script,
                   const VoiceSpec& voice = {.width = 768});

// Every regular file under `folder`, as repository `repo` at revision "main" of the hub;
// compiled weight blobs are listed as LFS files.
void publishFolder(FakeHub& hub, const std::string& repo, const std::filesystem::path& folder);

}  // namespace sonveil::testing
