#pragma once

// Asset files of the Chatterbox engines for tests: embedding tables, voices and tokenizer files
// with the real dimensions (or deliberately wrong ones).

#include <cstdint>
#include <string>
#include <vector>

#include "sonveil/tts/common/testing/safetensors_writer.h"

namespace sonveil::testing {

// A recognisable value for row r, column c of table `salt` (exact in half precision).
float tableValue(int64_t salt, int64_t r, int64_t c);
// A rows x cols half-float table of tableValue(salt, ...).
SafeTensor patternTable(const std::string& name, int64_t salt, std::vector<int64_t> shape);

struct TablesSpec {
  int64_t width = 1024;
  int64_t textRows = 2454;
  int64_t speechRows = 8194;
  int64_t textPosRows = 256;
  int64_t speechPosRows = 1024;
};
std::string multilingualTablesBytes(const TablesSpec& spec = {});

struct NanoTablesSpec {
  int64_t width = 768;
  int64_t textRows = 50276;
  int64_t speechRows = 6563;
};
std::string nanoTablesBytes(const NanoTablesSpec& spec = {});

struct VoiceSpec {
  int64_t width = 1024;
  int64_t condRows = 34;
  std::vector<int32_t> promptTokens = std::vector<int32_t>(10, 42);
  int64_t promptFeatRows = -1;          // -1: twice the prompt tokens
  int64_t promptFeatCols = 80;
  std::vector<int64_t> embeddingShape = {1, 192};
  bool promptTokensAsF32 = false;
};
std::string voiceBytes(const VoiceSpec& spec = {});

}  // namespace sonveil::testing
