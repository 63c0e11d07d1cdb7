#include "sonveil/tts/kokoro/mandarin/mandarin_bert_tokenizer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "sonveil/tts/frontend/file_contents.h"

namespace sonveil {

MandarinBertTokenizer::LoadError MandarinBertTokenizer::LoadError::missingSpecialToken(const std::string& token) {
  return LoadError(Case::missingSpecialToken, Kind::modelLoadFailed,
                   "BERT vocab is missing required special token '" + token + "'",
                   platform::caseForm("missingSpecialToken", token), token);
}

MandarinBertTokenizer::LoadError MandarinBertTokenizer::LoadError::emptyVocab(const std::filesystem::path& file) {
  return LoadError(Case::emptyVocab, Kind::modelLoadFailed, "BERT vocab at " + file.string() + " is empty",
                   platform::caseForm("emptyVocab", file.string()), file.string());
}

MandarinBertTokenizer::MandarinBertTokenizer(Vocab vocab) : vocab_(std::move(vocab)) {
  const std::pair<const char*, std::int32_t*> specials[] = {
      {"[CLS]", &clsId_}, {"[SEP]", &sepId_}, {"[PAD]", &padId_}, {"[UNK]", &unkId_}};
  for (const auto& [token, id] : specials) {
    const auto it = vocab_.find(token);
    if (it == vocab_.end()) throw LoadError::missingSpecialToken(token);
    *id = it->second;
  }
}

MandarinBertTokenizer MandarinBertTokenizer::load(const std::filesystem::path& file) {
  const std::string text = readUtf8FileContents(file);
  Vocab vocab;
  std::int64_t line = 0;
  for (std::size_t at = 0; at <= text.size(); ++line) {
    const std::size_t stop = std::min(text.find('\n', at), text.size());
    std::string token = text.substr(at, stop - at);
    const bool last = stop == text.size();
    at = stop + 1;
    if (token.ends_with('\r')) token.pop_back();
    if (token.empty() && last) break;
    if (line > std::numeric_limits<std::int32_t>::max()) throw std::length_error("vocab.txt has too many lines");
    vocab.insert_or_assign(std::move(token), static_cast<std::int32_t>(line));
  }
  return MandarinBertTokenizer(std::move(vocab));
}

MandarinBertTokenizer::Encoded MandarinBertTokenizer::encode(const std::vector<std::string>& chars,
                                                             std::int64_t maxLength) const {
  const auto length = static_cast<std::size_t>(std::max<std::int64_t>(maxLength, 2));
  const std::size_t kept = std::min(chars.size(), length - 2);
  Encoded e;
  e.inputIds.reserve(length);
  e.inputIds.push_back(clsId_);
  e.tokenPositionForChar.reserve(kept);
  for (std::size_t k = 0; k < kept; ++k) {
    e.tokenPositionForChar.push_back(static_cast<std::int64_t>(e.inputIds.size()));
    const auto it = vocab_.find(chars[k]);
    e.inputIds.push_back(it == vocab_.end() ? unkId_ : it->second);
  }
  e.inputIds.push_back(sepId_);
  e.attentionMask.assign(e.inputIds.size(), 1);
  e.inputIds.resize(std::max(e.inputIds.size(), length), padId_);
  e.attentionMask.resize(e.inputIds.size(), 0);
  e.tokenTypeIds.assign(length, 0);
  return e;
}

}  // namespace sonveil
