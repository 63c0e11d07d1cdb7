#pragma once

// A small compiled model that honours the g2pW contract, for tests: int32 inputs "input_ids",
// "attention_mask", "token_type_ids" [1, maxLength] and "target_position" [1]; output "logits"
// [1, labelCount], row "target_position" of a constant table. The table scores `favoured` (label
// by token position) 1 and every other label 0, so the pick for each position is known.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sonveil::testing {

struct G2pwModelSpec {
  std::int64_t maxLength = 512;
  std::int64_t labelCount = 4;
  std::map<std::int64_t, std::int64_t> favoured = {};  // token position -> label index
  std::string outputName = "logits";              // anything else: a model without "logits"
};

void writeG2pwModel(const std::filesystem::path& folder, const G2pwModelSpec& spec);

// vocab.txt: "[PAD]", "[UNK]", "[CLS]", "[SEP]" (ids 0-3), then one line per token (ids from 4).
std::filesystem::path writeBertVocab(const std::filesystem::path& file, const std::vector<std::string>& tokens);

}  // namespace sonveil::testing
