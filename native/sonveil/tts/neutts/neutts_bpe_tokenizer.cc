#include "sonveil/tts/neutts/neutts_bpe_tokenizer.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "sonveil/runtime/json_integer.h"
#include "sonveil/tts/common/bpe_merge_ranks.h"
#include "sonveil/tts/frontend/file_contents.h"

namespace sonveil {
namespace {

using Json = nlohmann::json;

bool allObjects(const Json& array) {
  for (const auto& e : array) {
    if (!e.is_object()) return false;
  }
  return true;
}

// The pattern of a "Split" pre-tokenizer given as {"Regex": ...}; none otherwise.
std::optional<std::string> patternOf(const Json& object) {
  auto type = object.find("type");
  auto pattern = object.find("pattern");
  if (type == object.end() || !type->is_string() || *type != "Split") return std::nullopt;
  if (pattern == object.end() || !pattern->is_object()) return std::nullopt;
  auto regex = pattern->find("Regex");
  if (regex == pattern->end() || !regex->is_string()) return std::nullopt;
  return regex->get<std::string>();
}

std::string extractSplitPattern(const Json& root) {
  auto pre = root.find("pre_tokenizer");
  if (pre != root.end() && pre->is_object()) {
    if (auto own = patternOf(*pre)) return *own;
    auto list = pre->find("pretokenizers");
    if (list != pre->end() && list->is_array() && allObjects(*list)) {
      for (const auto& entry : *list) {
        if (auto p = patternOf(entry)) return *p;
      }
    }
  }
  return std::string(NeuTtsBpeTokenizer::defaultPattern);
}

}  // namespace

NeuTtsBpeTokenizer::TokenizerError NeuTtsBpeTokenizer::TokenizerError::malformedTokenizerJson(
    const std::string& detail) {
  return withText(Case::malformedTokenizerJson, Kind::modelLoadFailed, "malformedTokenizerJson",
                  "Malformed tokenizer.json: ", detail);
}

NeuTtsBpeTokenizer::NeuTtsBpeTokenizer(const std::filesystem::path& tokenizerJsonURL) {
  const Json root = Json::parse(readFileContents(tokenizerJsonURL));
  if (!root.is_object()) throw TokenizerError::malformedTokenizerJson("root is not an object");
  auto model = root.find("model");
  if (model == root.end() || !model->is_object() || !model->contains("vocab") || !(*model)["vocab"].is_object()) {
    throw TokenizerError::malformedTokenizerJson("missing model.vocab");
  }
  for (const auto& [key, value] : (*model)["vocab"].items()) {
    if (auto id = exactJsonInteger(value)) vocab_[key] = *id;
  }
  auto merges = model->find("merges");
  if (merges == model->end() || !merges->is_array()) throw TokenizerError::malformedTokenizerJson("missing model.merges");
  readMergeRanks(*merges, mergeRank_);
  auto added = root.find("added_tokens");
  if (added != root.end() && added->is_array() && allObjects(*added)) {
    for (const auto& e : *added) {
      auto content = e.find("content");
      auto id = e.contains("id") ? exactJsonInteger(e["id"]) : std::nullopt;
      if (content != e.end() && content->is_string() && id) addedTokens_[content->get<std::string>()] = *id;
    }
  }
  pattern_ = extractSplitPattern(root);
  splitRegex_ = std::make_unique<bpe_text::Regex>(pattern_);
}

std::vector<int64_t> NeuTtsBpeTokenizer::encode(std::string_view text) const {
  std::vector<int64_t> ids;
  for (const auto& piece : splitRegex_->matches(text)) {
    for (const auto& symbol : bpe(mapBytes(piece))) {
      auto it = vocab_.find(symbol);
      if (it != vocab_.end()) ids.push_back(it->second);  // no fallback id
    }
  }
  return ids;
}

std::vector<std::string> NeuTtsBpeTokenizer::mapBytes(std::string_view piece) const {
  std::vector<std::string> symbols;
  symbols.reserve(piece.size());
  for (char c : piece) symbols.push_back(byteChars_[static_cast<uint8_t>(c)]);
  return symbols;
}

std::vector<std::string> NeuTtsBpeTokenizer::bpe(std::vector<std::string> symbols) const {
  return bpe_text::bpeMerge(std::move(symbols), mergeRank_);
}

}  // namespace sonveil
