#include "sonveil/asr/multilingual/nemotron_vocabulary_bias.h"

#include <cmath>

#include "sonveil/text/unicode_text.h"

namespace sonveil {

namespace {

constexpr char32_t kWordMark = U'\u2581';

bool isCjkLike(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}

std::string normalised(const std::string& text) { return unicode::nfc(unicode::lowercased(text)); }

bool isSpecialPiece(const std::string& piece) {
  return !piece.empty() && piece.front() == '<' && piece.back() == '>';
}

// A grapheme cluster made of White_Space scalars.
bool isWhitespaceCharacter(const std::string& character) {
  const std::u32string scalars = unicode::scalars(character);
  if (scalars.empty()) return false;
  for (const char32_t c : scalars) {
    if (!unicode::isWhiteSpace(c)) return false;
  }
  return true;
}

std::u32string pieceFormScalars(const std::string& surface) {
  const std::string text = normalised(surface);
  const std::u32string all = unicode::scalars(text);
  const bool cjkStart = !all.empty() && isCjkLike(all.front());
  std::u32string form;
  bool wordStart = true;
  for (const std::string& character : unicode::characters(text)) {
    if (isWhitespaceCharacter(character)) {
      wordStart = true;
      continue;
    }
    if (wordStart && !cjkStart) form.push_back(kWordMark);
    wordStart = false;
    form += unicode::scalars(character);
  }
  return form;
}

}  // namespace

float NemotronVocabularyBias::boostOf(const CustomVocabularyTerm& term, float defaultBoost) {
  const std::optional<float>& weight = term.weight();
  // NaN fails the comparison and takes the default.
  if (weight && *weight <= weightCeiling) return *weight;
  return defaultBoost;
}

std::vector<std::string> NemotronVocabularyBias::usableSurfaces(const CustomVocabularyTerm& term, float defaultBoost) {
  std::vector<std::string> surfaces;
  if (!(boostOf(term, defaultBoost) > 0)) return surfaces;
  std::vector<std::string> candidates{term.text()};
  if (term.aliases()) candidates.insert(candidates.end(), term.aliases()->begin(), term.aliases()->end());
  for (const std::string& surface : candidates) {
    std::size_t characters = 0;
    for (const std::string& character : unicode::characters(surface)) {
      if (!isWhitespaceCharacter(character)) ++characters;
    }
    bool cjk = false;
    for (const char32_t c : unicode::scalars(surface)) cjk = cjk || isCjkLike(c);
    if (characters >= (cjk ? 2u : 3u)) surfaces.push_back(surface);
  }
  return surfaces;
}

std::string NemotronVocabularyBias::pieceForm(const std::string& surface) { return unicode::utf8(pieceFormScalars(surface)); }

std::unique_ptr<NemotronVocabularyBias> NemotronVocabularyBias::make(const std::vector<CustomVocabularyTerm>& terms,
                                                                     const std::map<int64_t, std::string>& pieces,
                                                                     float defaultBoost) {
  std::unique_ptr<NemotronVocabularyBias> bias(new NemotronVocabularyBias());
  for (const CustomVocabularyTerm& term : terms) {
    const float boost = boostOf(term, defaultBoost);
    for (const std::string& surface : usableSurfaces(term, defaultBoost)) {
      Entry entry{pieceFormScalars(surface), boost};
      bias->tailCap_ = std::max(bias->tailCap_, entry.pieceForm.size());
      bias->entries_.push_back(std::move(entry));
    }
  }
  if (bias->entries_.empty()) return nullptr;
  for (const auto& [id, piece] : pieces) {
    if (isSpecialPiece(piece)) continue;
    const std::u32string key = unicode::scalars(normalised(piece));
    bias->idsByPiece_[key].push_back(id);
    bias->pieceById_[id] = key;
  }
  for (std::size_t j = 0; j < bias->entries_.size(); ++j) {
    TrieNode* node = &bias->trieRoot_;
    for (const char32_t c : bias->entries_[j].pieceForm) {
      std::unique_ptr<TrieNode>& child = node->children[c];
      if (!child) child = std::make_unique<TrieNode>();
      node = child.get();
      node->entryIndices.push_back(j);
    }
  }
  for (const Entry& entry : bias->entries_) bias->accumulate(entry, 0, bias->freshStartCandidates_);
  return bias;
}

void NemotronVocabularyBias::accumulate(const Entry& entry, std::size_t offset, std::map<int64_t, float>& into) const {
  const std::u32string& form = entry.pieceForm;
  if (offset >= form.size()) return;
  std::u32string piece;
  std::size_t letters = 0;
  for (std::size_t k = offset; k < form.size(); ++k) {
    piece.push_back(form[k]);
    if (form[k] != kWordMark) ++letters;
    if (piece.size() == 1 && piece.front() == kWordMark) continue;
    const auto found = idsByPiece_.find(piece);
    if (found == idsByPiece_.end()) continue;
    // A mark and one letter alone never starts a term.
    if (offset == 0 && form.front() == kWordMark && letters <= 1) continue;
    for (const int64_t id : found->second) {
      auto [slot, inserted] = into.try_emplace(id, entry.boost);
      if (!inserted && slot->second < entry.boost) slot->second = entry.boost;
    }
  }
}

void NemotronVocabularyBias::observe(int64_t tokenId) {
  const auto found = pieceById_.find(tokenId);
  if (found == pieceById_.end()) return;
  tail_ += found->second;
  if (tail_.size() > tailCap_) tail_.erase(0, tail_.size() - tailCap_);
  cached_.reset();
}

void NemotronVocabularyBias::resetMatchState() {
  tail_.clear();
  cached_.reset();
}

void NemotronVocabularyBias::restoreMatchState(MatchState state) {
  tail_ = std::move(state.tail);
  cached_ = std::move(state.cached);
}

const std::vector<NemotronVocabularyBias::Candidate>& NemotronVocabularyBias::candidates() {
  if (cached_) return *cached_;
  std::map<int64_t, float> result = freshStartCandidates_;
  const std::size_t n = tail_.size();
  const std::size_t w = std::min(tailCap_, n);
  for (std::size_t i = n - w; i < n; ++i) {
    const TrieNode* node = &trieRoot_;
    for (std::size_t k = i; k < n && node != nullptr; ++k) {
      const auto child = node->children.find(tail_[k]);
      node = child == node->children.end() ? nullptr : child->second.get();
    }
    if (node == nullptr) continue;
    const std::size_t matched = n - i;
    for (const std::size_t index : node->entryIndices) {
      if (entries_[index].pieceForm.size() > matched) accumulate(entries_[index], matched, result);
    }
  }
  std::vector<Candidate> list;
  list.reserve(result.size());
  for (const auto& [id, boost] : result) list.push_back({id, boost});
  cached_ = std::move(list);
  return *cached_;
}

}  // namespace sonveil
