#include "sonveil/tts/chatterbox/chatterbox_nano_tokenizer.h"

#include <nlohmann/json.hpp>

#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/runtime/json_integer.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

using Json = nlohmann::json;

// A JSON object of text to integer id, in the JSON library's key order.
std::vector<std::pair<std::string, int64_t>> readIdObject(const std::filesystem::path& url) {
  const std::string file = url.filename().string();
  const Json root = Json::parse(readFileContents(url));
  if (!root.is_object()) throw ChatterboxError::malformedAsset(file + ": not an object");
  std::vector<std::pair<std::string, int64_t>> out;
  for (const auto& [key, value] : root.items()) {
    auto id = exactJsonInteger(value);
    if (!id) throw ChatterboxError::malformedAsset(file + ": non-integer id for '" + key + "'");
    out.emplace_back(key, *id);
  }
  return out;
}

}  // namespace

ChatterboxNanoTokenizer::ChatterboxNanoTokenizer(const std::filesystem::path& vocabURL,
                                                 const std::filesystem::path& mergesURL,
                                                 const std::filesystem::path& addedTokensURL) {
  vocabEntries_ = readIdObject(vocabURL);
  for (const auto& [text, id] : vocabEntries_) vocab_[text] = id;

  const std::string merges = readFileContents(mergesURL);
  int64_t rank = 0;
  std::size_t pos = 0;
  while (pos <= merges.size()) {
    std::size_t end = merges.find('\n', pos);
    if (end == std::string::npos) end = merges.size();
    std::string line = merges.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;  // the version header does not count
    mergeRank_[line] = rank++;
  }

  for (const auto& [content, id] : readIdObject(addedTokensURL)) addedTokens_.push_back({content, id});
  chatterbox_text::sortLongestFirst(addedTokens_);
  addedMatcher_ = chatterbox_text::AddedTokenMatcher(addedTokens_);
}

void ChatterboxNanoTokenizer::validate(int64_t embeddingRows) const {
  const std::string bound = "outside 0..<" + std::to_string(embeddingRows);
  for (const auto& [text, id] : vocabEntries_) {
    if (id < 0 || id >= embeddingRows) {
      throw ChatterboxError::malformedAsset("vocab id " + std::to_string(id) + " for '" + text + "' " + bound);
    }
  }
  for (const auto& t : addedTokens_) {
    if (t.id < 0 || t.id >= embeddingRows) {
      throw ChatterboxError::malformedAsset("added-token id " + std::to_string(t.id) + " for '" + t.content + "' " +
                                            bound);
    }
  }
}

std::string ChatterboxNanoTokenizer::puncNorm(std::string_view text) {
  if (text.empty()) return "You need to add some text for me to talk.";
  // "...", " - " and ";" stay: unlike the multilingual table, this one leaves them alone.
  static constexpr chatterbox_text::Replacement rules[] = {
      {"\u2026", ", "}, {":", ","},      {"\u2014", "-"},  {"\u2013", "-"}, {" ,", ","},
      {"\u201C", "\""}, {"\u201D", "\""}, {"\u2018", "'"}, {"\u2019", "'"},
  };
  static constexpr std::string_view ends[] = {".", "!", "?", "-", ","};
  std::string s = chatterbox_text::normalizePunctuation(text, rules);
  if (!s.empty() && !chatterbox_text::endsWithAny(s, ends)) s += ".";
  return s;
}

std::vector<int64_t> ChatterboxNanoTokenizer::encode(std::string_view text) const {
  std::vector<int64_t> ids;
  for (const auto& segment : splitAddedTokens(text)) {
    if (segment.isAdded()) {
      ids.push_back(segment.id());
      continue;
    }
    for (const auto& piece : splitRegex_.matches(segment.string())) {
      for (const auto& symbol : bpe(mapBytes(piece))) {
        auto it = vocab_.find(symbol);
        if (it != vocab_.end()) ids.push_back(it->second);  // unknown symbols are dropped
      }
    }
  }
  return ids;
}

std::vector<ChatterboxNanoTokenizer::Segment> ChatterboxNanoTokenizer::splitAddedTokens(std::string_view text) const {
  return addedMatcher_.split(text, false);
}

std::vector<std::string> ChatterboxNanoTokenizer::mapBytes(std::string_view text) const {
  std::vector<std::string> symbols;
  symbols.reserve(text.size());
  for (char c : text) symbols.push_back(byteChars_[static_cast<uint8_t>(c)]);
  return symbols;
}

std::vector<std::string> ChatterboxNanoTokenizer::bpe(std::vector<std::string> symbols) const {
  return bpe_text::bpeMerge(std::move(symbols), mergeRank_);
}

std::array<std::string, 256> ChatterboxNanoTokenizer::bytesToUnicode() { return bpe_text::byteCharacters(); }

}  // namespace sonveil
