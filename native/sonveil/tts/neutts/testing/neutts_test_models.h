#pragma once

// Synthetic models honouring the NeuTTS model contract, with scripted behaviour:
//  - the prefill's "logits_last" is a one-hot row at script[input_len - 1], each decode step's
//    "logits" one at script[cur_len], so the j-th drawn token (from 0) is script[n - 1 + j]; an
//    entry equal to the vocabulary width gives a flat row of zeros;
//  - the codec repeats each code (as a float) for 480 samples.
// The tokenizer file maps the printable ASCII bytes and the space, holds the prompt markers,
// the emotion tags and "<|speech_0|>" at id 1000; the model vocabulary is 1200 wide.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/coreml/data_type.h"

namespace sonveil::testing {

inline constexpr int64_t kNeuTtsVocab = 1200;
inline constexpr int32_t kNeuTtsSpeech0 = 1000;
inline constexpr int32_t kNeuTtsEnd = 203;

struct NeuTtsScript {
  std::vector<int32_t> tokens;  // by position; empty: flat everywhere
  coreml::DataType logitsType = coreml::DataType::Float32;
};

// `tokens` placed so that they are drawn in order after a prompt of n ids.
std::vector<int32_t> neuTtsScript(int64_t n, const std::vector<int32_t>& tokens);

void writeNeuTtsPrefill(const std::filesystem::path& bundle, const NeuTtsScript& script);
void writeNeuTtsDecode(const std::filesystem::path& bundle, const NeuTtsScript& script);
void writeNeuTtsCodec(const std::filesystem::path& bundle);

// `emotionTags` false leaves out every emotion tag but <|HAPPY|>.
std::string neuTtsTokenizerJson(bool emotionTags = true);
std::string neuTtsSampleJson(const std::vector<int64_t>& codes, const std::string& text);

// The three models, the tokenizer and a sample per speaker (three codes, transcript "Hi.").
void writeNeuTtsRepo(const std::filesystem::path& repoDir, const NeuTtsScript& script);

}  // namespace sonveil::testing
