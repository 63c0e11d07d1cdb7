#include "sonveil/asr/vocabulary/bpe_tokenizer.h"

#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

namespace sonveil {
namespace {

const std::string kWordBoundary = "\xE2\x96\x81";  // ▁ U+2581

std::optional<int64_t> integerValue(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(v);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

// "left right": leading spaces dropped, split at the next space; the rest (spaces included)
// is the right piece. None unless both pieces are non-empty.
std::optional<std::pair<std::string, std::string>> splitMerge(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const size_t space = text.find(' ', start);
  if (space == std::string::npos || space + 1 >= text.size()) return std::nullopt;
  return std::make_pair(text.substr(start, space - start), text.substr(space + 1));
}

}  // namespace

BpeTokenizer::Error BpeTokenizer::Error::fileNotFound(const std::filesystem::path& location) {
  return withText(Case::fileNotFound, Kind::modelNotFound, "fileNotFound", "tokenizer.json not found at ",
                  location.string());
}

BpeTokenizer::Error BpeTokenizer::Error::invalidJSON(const std::string& detail) {
  return withText(Case::invalidJSON, Kind::modelLoadFailed, "invalidJSON", "Invalid JSON: ", detail);
}

BpeTokenizer::Error BpeTokenizer::Error::missingField(const std::string& field) {
  return withText(Case::missingField, Kind::modelLoadFailed, "missingField", "Missing required field: ", field);
}

BpeTokenizer::Error BpeTokenizer::Error::unsupportedTokenizerType(const std::string& type) {
  return Error(Case::unsupportedTokenizerType, Kind::unsupported,
               "Unsupported tokenizer type: " + type + ". Only 'BPE' is supported.",
               platform::caseForm("unsupportedTokenizerType", type), type);
}

std::shared_ptr<const BpeTokenizer> BpeTokenizer::load(const std::filesystem::path& directory) {
  const auto location = directory / "tokenizer.json";
  if (!pathExists(location)) throw Error::fileNotFound(location);
  return fromJson(readWholeFile(location));
}

std::shared_ptr<const BpeTokenizer> BpeTokenizer::fromJson(const std::string& text) {
  const nlohmann::json root = nlohmann::json::parse(text);
  if (!root.is_object()) throw Error::invalidJSON("Root is not a dictionary");
  const auto model = root.find("model");
  if (model == root.end() || !model->is_object()) throw Error::missingField("model");
  const auto type = model->find("type");
  if (type == model->end() || !type->is_string()) throw Error::missingField("model.type");
  if (type->get<std::string>() != "BPE") throw Error::unsupportedTokenizerType(type->get<std::string>());

  std::shared_ptr<BpeTokenizer> tokenizer(new BpeTokenizer());
  const auto vocab = model->find("vocab");
  if (vocab == model->end() || !vocab->is_object()) throw Error::missingField("model.vocab");
  for (const auto& [piece, id] : vocab->items()) {
    auto value = integerValue(id);
    if (!value) throw Error::missingField("model.vocab");
    tokenizer->vocab_[piece] = *value;
  }

  const auto merges = model->find("merges");
  if (merges == model->end() || !merges->is_array()) throw Error::missingField("model.merges");
  for (const auto& merge : *merges) {
    if (!merge.is_string()) throw Error::missingField("model.merges");
  }
  for (const auto& merge : *merges) {
    if (auto pair = splitMerge(merge.get<std::string>())) tokenizer->merges_.push_back(std::move(*pair));
  }

  const auto added = root.find("added_tokens");
  if (added != root.end() && added->is_array()) {
    bool allObjects = true;
    for (const auto& entry : *added) allObjects = allObjects && entry.is_object();
    if (allObjects) {
      for (const auto& entry : *added) {
        const auto content = entry.find("content");
        const auto id = entry.find("id");
        if (content == entry.end() || !content->is_string() || id == entry.end()) continue;
        if (auto value = integerValue(*id)) tokenizer->addedTokens_[content->get<std::string>()] = *value;
      }
    }
  }
  return tokenizer;
}

int64_t BpeTokenizer::rank(const std::string& left, const std::string& right) const {
  for (size_t i = 0; i < merges_.size(); ++i) {
    if (merges_[i].first == left && merges_[i].second == right) return static_cast<int64_t>(i);
  }
  return -1;
}

int64_t BpeTokenizer::idOf(const std::string& symbol) const {
  if (auto it = addedTokens_.find(symbol); it != addedTokens_.end()) return it->second;
  if (auto it = vocab_.find(symbol); it != vocab_.end()) return it->second;
  if (auto it = addedTokens_.find("<unk>"); it != addedTokens_.end()) return it->second;
  if (auto it = vocab_.find("<unk>"); it != vocab_.end()) return it->second;
  return 0;
}

std::vector<int64_t> BpeTokenizer::encode(const std::string& text, bool /*addSpecialTokens*/,
                                          bool prependWordBoundary) const {
  std::string prepared = vocab_unicode::nfkc(vocab_unicode::lowercased(text));
  std::string marked;
  if (prependWordBoundary) marked = kWordBoundary;
  for (char c : prepared) {
    if (c == ' ') {
      marked += kWordBoundary;
    } else {
      marked += c;
    }
  }
  std::vector<std::string> symbols = vocab_unicode::characters(marked);

  while (symbols.size() >= 2) {
    int64_t bestRank = -1;
    size_t best = 0;
    for (size_t i = 0; i + 1 < symbols.size(); ++i) {
      const int64_t r = rank(symbols[i], symbols[i + 1]);
      if (r >= 0 && (bestRank < 0 || r < bestRank)) {
        bestRank = r;
        best = i;
      }
    }
    if (bestRank < 0) break;
    const std::string left = symbols[best];
    const std::string right = symbols[best + 1];
    std::vector<std::string> next;
    next.reserve(symbols.size());
    for (size_t i = 0; i < symbols.size();) {
      if (i + 1 < symbols.size() && symbols[i] == left && symbols[i + 1] == right) {
        next.push_back(left + right);
        i += 2;
      } else {
        next.push_back(std::move(symbols[i]));
        i += 1;
      }
    }
    symbols = std::move(next);
  }

  std::vector<int64_t> ids;
  ids.reserve(symbols.size());
  for (const auto& symbol : symbols) ids.push_back(idOf(symbol));
  return ids;
}

}  // namespace sonveil
