#include "sonveil/tts/kokoro/mandarin/mandarin_polyphone_catalog.h"

#include <map>
#include <unordered_set>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

MandarinPolyphoneCatalog::LoadError MandarinPolyphoneCatalog::LoadError::malformed(const std::string& reason) {
  return LoadError(Case::malformed, Kind::modelLoadFailed, "POLYPHONIC_CHARS.txt parse error: " + reason,
                   platform::caseForm("malformed", reason), {}, reason);
}

MandarinPolyphoneCatalog::MandarinPolyphoneCatalog(std::string_view text) {
  std::vector<std::vector<std::string>> readings;  // per entry of chars_, in line order
  // Labels compare under canonical equivalence: the NFC form is the key, the first spelling stays.
  std::map<std::string, std::string> labelByKey;

  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t stop = text.find_first_of("\r\n", at);
    const std::string_view piece = text.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at);
    at = stop == std::string_view::npos ? text.size() : stop + 1;
    if (piece.empty()) continue;

    const std::string line = unicode::trimmingBlanks(piece);
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t sep = line.find_first_of("\t ");
    if (sep == std::string::npos) throw LoadError::malformed("expected '<hanzi><sep><bopomofo>', got '" + line + "'");
    const std::string column1 = line.substr(0, sep);
    if (unicode::characters(column1).size() != 1) {
      throw LoadError::malformed("expected single hanzi in column 1, got '" + column1 + "'");
    }
    const std::string reading = unicode::trimmingBlanks(std::string_view(line).substr(sep + 1));
    if (reading.empty()) throw LoadError::malformed("empty bopomofo for '" + column1 + "'");

    auto [it, added] = charIndex_.try_emplace(column1, static_cast<std::int64_t>(chars_.size()));
    if (added) {
      chars_.push_back(column1);
      readings.emplace_back();
    }
    readings[static_cast<std::size_t>(it->second)].push_back(reading);
    labelByKey.try_emplace(unicode::nfc(reading), reading);
  }

  std::map<std::string, std::int64_t> indexByKey;
  for (const auto& [key, label] : labelByKey) {  // NFC byte order is scalar order
    indexByKey.emplace(key, static_cast<std::int64_t>(labels_.size()));
    labels_.push_back(label);
  }
  for (std::size_t c = 0; c < chars_.size(); ++c) {
    std::vector<std::int64_t>& indices = candidatesByChar_[chars_[c]];
    // A set finds repeats: a character may have any number of lines.
    std::unordered_set<std::int64_t> seen;
    for (const std::string& reading : readings[c]) {
      const std::int64_t index = indexByKey.at(unicode::nfc(reading));
      if (seen.insert(index).second) indices.push_back(index);
    }
  }
}

MandarinPolyphoneCatalog MandarinPolyphoneCatalog::load(const std::filesystem::path& file) {
  return MandarinPolyphoneCatalog(readUtf8FileContents(file));
}

const std::vector<std::int64_t>* MandarinPolyphoneCatalog::candidates(std::string_view character) const {
  const auto it = candidatesByChar_.find(std::string(character));
  return it == candidatesByChar_.end() ? nullptr : &it->second;
}

std::optional<std::string> MandarinPolyphoneCatalog::bopomofo(std::int64_t label) const {
  if (label < 0 || label >= static_cast<std::int64_t>(labels_.size())) return std::nullopt;
  return labels_[static_cast<std::size_t>(label)];
}

std::optional<std::string> MandarinPolyphoneCatalog::bopomofoDigitForm(std::int64_t label) const {
  const auto text = bopomofo(label);
  if (!text) return std::nullopt;
  return toneDigitForm(*text);
}

std::string MandarinPolyphoneCatalog::toneDigitForm(std::string_view label) {
  if (label.empty()) return std::string(label);
  static const std::map<std::string, char> marks = {{"ˊ", '2'}, {"ˇ", '3'}, {"ˋ", '4'}, {"˙", '5'}};
  std::vector<std::string> chars = unicode::characters(label);
  const auto it = marks.find(chars.back());
  std::string out;
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) out += chars[i];
  if (it != marks.end()) {
    out += it->second;
  } else {
    out += chars.back();
    out += '1';
  }
  return out;
}

}  // namespace sonveil
