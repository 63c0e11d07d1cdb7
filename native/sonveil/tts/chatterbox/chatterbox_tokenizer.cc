#include "sonveil/tts/chatterbox/chatterbox_tokenizer.h"

#include <nlohmann/json.hpp>


#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/runtime/json_integer.h"
#include "sonveil/tts/common/bpe_merge_ranks.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

using Json = nlohmann::json;

ChatterboxTokenizer::ChatterboxTokenizer(const std::filesystem::path& tokenizerJsonURL) {
  const Json root = Json::parse(readFileContents(tokenizerJsonURL));
  const Json* model = root.is_object() && root.contains("model") ? &root["model"] : nullptr;
  if (!model || !model->is_object() || !model->contains("vocab") || !(*model)["vocab"].is_object()) {
    throw ChatterboxError::malformedAsset("tokenizer json missing model.vocab");
  }
  for (const auto& [key, value] : (*model)["vocab"].items()) {
    auto id = exactJsonInteger(value);
    if (!id) throw ChatterboxError::malformedAsset("tokenizer json: non-integer id for vocab entry '" + key + "'");
    vocab_[key] = *id;
    vocabEntries_.emplace_back(key, *id);
  }

  auto added = root.find("added_tokens");
  if (added != root.end() && added->is_array()) {
    bool allObjects = true;
    for (const auto& e : *added) allObjects = allObjects && e.is_object();
    if (allObjects) {
      for (const auto& e : *added) {
        auto content = e.find("content");
        auto id = e.contains("id") ? exactJsonInteger(e["id"]) : std::nullopt;
        if (content == e.end() || !content->is_string() || !id) {
          throw ChatterboxError::malformedAsset("tokenizer json: malformed added_tokens entry");
        }
        addedTokens_.push_back({content->get<std::string>(), *id});
      }
      chatterbox_text::sortLongestFirst(addedTokens_);
      addedMatcher_ = chatterbox_text::AddedTokenMatcher(addedTokens_);
    }
  }

  auto merges = model->find("merges");
  if (merges != model->end() && merges->is_array()) readMergeRanks(*merges, mergeRank_);

  auto unk = vocab_.find("[UNK]");
  unkId_ = unk != vocab_.end() ? unk->second : 1;
}

void ChatterboxTokenizer::validate(int64_t embeddingRows) const {
  const std::string bound = "outside 0..<" + std::to_string(embeddingRows);
  for (const auto& [text, id] : vocabEntries_) {
    if (id < 0 || id >= embeddingRows) {
      throw ChatterboxError::malformedAsset("tokenizer vocab id " + std::to_string(id) + " for '" + text + "' " + bound);
    }
  }
  for (const auto& t : addedTokens_) {
    if (t.id < 0 || t.id >= embeddingRows) {
      throw ChatterboxError::malformedAsset("tokenizer added-token id " + std::to_string(t.id) + " for '" + t.content +
                                            "' " + bound);
    }
  }
  if (unkId_ < 0 || unkId_ >= embeddingRows) {
    throw ChatterboxError::malformedAsset("tokenizer [UNK] id " + std::to_string(unkId_) + " out of range");
  }
}

std::string ChatterboxTokenizer::puncNorm(std::string_view text) {
  if (text.empty()) return "You need to add some text for me to talk.";
  static constexpr chatterbox_text::Replacement rules[] = {
      {"...", ", "}, {"\u2026", ", "}, {":", ","},      {" - ", ", "},     {";", ", "},      {"\u2014", "-"},
      {"\u2013", "-"}, {" ,", ","},      {"\u201C", "\""}, {"\u201D", "\""}, {"\u2018", "'"}, {"\u2019", "'"},
  };
  static constexpr std::string_view ends[] = {".", "!", "?", "-", ",", "\u3001", "\uFF0C", "\u3002", "\uFF1F", "\uFF01"};
  std::string s = chatterbox_text::normalizePunctuation(text, rules);
  if (s.empty()) return ".";
  if (!chatterbox_text::endsWithAny(s, ends)) s += ".";
  return s;
}

std::vector<int64_t> ChatterboxTokenizer::encode(std::string_view text, std::string_view languageId) const {
  std::string s = "[";
  s += unicode::lowercased(languageId);
  s += "]";
  s += unicode::nfkd(unicode::lowercased(text));
  s = unicode::replacingAll(std::move(s), " ", "[SPACE]");
  std::vector<int64_t> ids;
  for (const auto& segment : splitAddedTokens(s)) {
    if (segment.isAdded()) {
      ids.push_back(segment.id());
      continue;
    }
    for (const auto& word : splitRegex_.matches(segment.string())) {
      auto wordIds = bpe(word);
      ids.insert(ids.end(), wordIds.begin(), wordIds.end());
    }
  }
  return ids;
}

std::vector<ChatterboxTokenizer::Segment> ChatterboxTokenizer::splitAddedTokens(std::string_view text) const {
  return addedMatcher_.split(text, true);
}

std::vector<int64_t> ChatterboxTokenizer::bpe(std::string_view word) const {
  std::vector<std::string> symbols;
  for (char32_t c : unicode::scalars(word)) symbols.push_back(unicode::utf8(std::u32string_view(&c, 1)));
  std::vector<int64_t> ids;
  for (const auto& symbol : bpe_text::bpeMerge(std::move(symbols), mergeRank_)) {
    auto it = vocab_.find(symbol);
    ids.push_back(it != vocab_.end() ? it->second : unkId_);
  }
  return ids;
}

}  // namespace sonveil
