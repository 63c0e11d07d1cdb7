#include "sonveil/tts/luxtts/luxtts_g2p.h"

#include <zlib.h>

#include <nlohmann/json.hpp>

#include "sonveil/runtime/resource_bundle.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/luxtts/luxtts_error.h"
#include "sonveil/tts/luxtts/luxtts_text.h"

namespace sonveil {
namespace {

using json = nlohmann::json;

// Room for the whole generated lexicon without rehashing.
constexpr std::size_t kLexiconCapacity = 140000;

// The generated lexicon inflates to a few MiB; a stream that grows past this is not a lexicon,
// and must not take the memory to find that out.
constexpr std::size_t kMaxInflatedLexicon = std::size_t{64} << 20;

LuxTtsError malformedAux() { return LuxTtsError::tokenizerFailed("malformed G2P aux JSON"); }

bool memberOf(std::initializer_list<std::string_view> members, std::string_view character) {
  for (std::string_view m : members) {
    if (m == character) return true;
  }
  return false;
}

std::optional<std::string> optionalString(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A "flag_set" member: absent gives nothing; anything but an array of strings is malformed.
void readWordList(const json& flags, const char* name, LuxTtsG2p::StringSet& into) {
  const auto it = flags.find(name);
  if (it == flags.end()) return;
  if (!it->is_array()) throw malformedAux();
  for (const auto& word : *it) {
    if (!word.is_string()) throw malformedAux();
    into.insert(word.get<std::string>());
  }
}

}  // namespace

LuxTtsG2p::Row::Row(const std::array<std::string_view, fieldCount>& fields) {
  for (std::size_t i = 0; i < fieldCount; ++i) {
    buffer_ += fields[i];
    ends_[i] = static_cast<uint32_t>(buffer_.size());
    if (i > 0 && !fields[i].empty()) present_ |= static_cast<uint8_t>(1u << i);
  }
}

std::string_view LuxTtsG2p::Row::text(std::size_t i) const {
  const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(buffer_).substr(begin, ends_[i] - begin);
}

std::optional<std::string_view> LuxTtsG2p::Row::get(Field field) const {
  const auto i = static_cast<std::size_t>(field);
  if (i == 0) return text(0);
  if ((present_ & (1u << i)) == 0) return std::nullopt;
  return text(i);
}

LuxTtsG2p::LuxTtsG2p() : LuxTtsG2p(ResourceBundle::module()) {}

LuxTtsG2p::LuxTtsG2p(const ResourceBundle* bundle) {
  std::optional<std::filesystem::path> lexicon;
  std::optional<std::filesystem::path> aux;
  if (bundle != nullptr) {
    lexicon = bundle->url(lexiconResource, lexiconExtension);
    aux = bundle->url(auxResource, auxExtension);
  }
  if (!lexicon || !aux) throw LuxTtsError::tokenizerFailed("bundled G2P resources missing");
  *this = LuxTtsG2p(*lexicon, *aux);
}

LuxTtsG2p::LuxTtsG2p(const std::filesystem::path& lexiconFile, const std::filesystem::path& auxFile) {
  const std::string text = inflateLexicon(readFileContents(lexiconFile));
  if (!unicode::isValidUtf8(text)) throw LuxTtsError::tokenizerFailed("lexicon is not UTF-8");
  parseLexicon(text);
  parseAux(readFileContents(auxFile));
}

std::string LuxTtsG2p::inflateLexicon(std::string_view compressed) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw LuxTtsError::tokenizerFailed("cannot decompress lexicon: no memory");
  std::string out;
  std::string chunk(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = chunk.size() - z.avail_out;
    if (produced > kMaxInflatedLexicon - out.size()) {
      inflateEnd(&z);
      throw LuxTtsError::tokenizerFailed("cannot decompress lexicon: larger than 64 MiB inflated");
    }
    out.append(chunk.data(), produced);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with input left over cannot happen here: output room is always renewed.
    if (rc != Z_OK || (z.avail_in == 0 && produced == 0)) {
      std::string reason = z.msg != nullptr ? z.msg : (rc == Z_OK || rc == Z_BUF_ERROR ? "truncated stream" : zError(rc));
      inflateEnd(&z);
      throw LuxTtsError::tokenizerFailed("cannot decompress lexicon: " + reason);
    }
  }
  inflateEnd(&z);
  return out;
}

void LuxTtsG2p::parseLexicon(std::string_view text) {
  entries.reserve(kLexiconCapacity);
  luxtts::forEachLine(text, [&](std::string_view line) {
    std::array<std::string_view, Row::fieldCount + 1> fields{};  // the key, then the seven variants
    std::size_t count = 0;
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      if (count < fields.size()) fields[count] = line.substr(from, tab == std::string_view::npos ? tab : tab - from);
      ++count;
      if (tab == std::string_view::npos) break;
      from = tab + 1;
    }
    if (count < 2) return;
    std::array<std::string_view, Row::fieldCount> variants{};
    for (std::size_t i = 0; i < Row::fieldCount; ++i) variants[i] = fields[i + 1];
    entries.insert_or_assign(std::string(fields[0]), Row(variants));
  });
}

void LuxTtsG2p::parseAux(std::string_view text) {
  const json root = json::parse(text);
  if (!root.is_object()) throw malformedAux();
  const auto member = [&](const char* name) -> const json& {
    const auto it = root.find(name);
    if (it == root.end() || !it->is_object()) throw malformedAux();
    return *it;
  };
  const json& phraseMembers = member("phrases");
  const json& homographMembers = member("homographs");
  const json& flags = member("flag_set");
  const json& letterMembers = member("letters");

  for (const auto& [key, value] : phraseMembers.items()) {
    if (!value.is_object()) throw malformedAux();
    PhraseEntry entry;
    entry.mid = optionalString(value, "mid");
    entry.midcap = optionalString(value, "midcap");
    entry.finalForm = optionalString(value, "final");
    entry.vowel = optionalString(value, "vowel");
    entry.start = optionalString(value, "start");
    entry.startcap = optionalString(value, "startcap");
    entry.rvar = optionalString(value, "r");
    if (const auto f = value.find("flags"); f != value.end() && f->is_array()) {
      for (const auto& flag : *f) {
        if (flag.is_string() && flag.get<std::string>() == "$atend") entry.atEndOnly = true;
      }
    }
    const int words = static_cast<int>(unicode::splitDroppingEmpty(key, ' ').size());
    if (words > maxPhraseLength) maxPhraseLength = words;
    phrases.emplace(key, std::move(entry));
  }

  for (const auto& [word, readings] : homographMembers.items()) {
    if (!readings.is_object()) throw malformedAux();
    auto& into = homographs[word];
    for (const auto& [condition, pron] : readings.items()) {
      if (!pron.is_string()) throw malformedAux();
      into.emplace(condition, pron.get<std::string>());
    }
  }

  readWordList(flags, "verbf", verbf);
  readWordList(flags, "verbsf", verbsf);
  readWordList(flags, "nounf", nounf);
  readWordList(flags, "pastf", pastf);
  readWordList(flags, "verbextend", verbextend);
  readWordList(flags, "pause", pauseWords);
  readWordList(flags, "brk", pauseWords);
  StringSet abbreviations;
  readWordList(flags, "allcaps", allcapsWords);
  readWordList(flags, "abbrev", abbreviations);
  for (const auto& word : abbreviations) allcapsWords.erase(word);

  for (const auto& [letter, name] : letterMembers.items()) {
    if (!name.is_string()) throw malformedAux();
    letters.emplace(letter, name.get<std::string>());
  }
}

const LuxTtsG2p::Row* LuxTtsG2p::lookup(std::string_view word) const {
  const std::string key = luxtts::straightApostrophes(word);
  if (const auto it = entries.find(key); it != entries.end()) return &it->second;
  if (const auto it = entries.find(unicode::lowercased(key)); it != entries.end()) return &it->second;
  return nullptr;
}

bool LuxTtsG2p::isClausePunct(std::string_view c) { return memberOf({",", ".", "!", "?", ";", ":"}, c); }

bool LuxTtsG2p::isVowel(std::string_view c) {
  return memberOf({"a", "e", "i", "o", "u", "\u00E6", "\u0251", "\u0250", "\u0254", "\u0259", "\u025B", "\u025C",
                       "\u026A", "\u028A", "\u028C", "\u0289", "\u0252", "\u025A", "\u1D7B"},
                  c);
}

bool LuxTtsG2p::isStressMark(std::string_view c) { return memberOf({"\u02C8", "\u02CC"}, c); }

bool LuxTtsG2p::isVoiceless(std::string_view c) {
  return memberOf({"p", "t", "k", "f", "\u03B8", "s", "\u0283"}, c);
}

bool LuxTtsG2p::isSibilant(std::string_view c) { return memberOf({"s", "z", "\u0283", "\u0292"}, c); }

const std::unordered_map<std::string, std::string>& LuxTtsG2p::contractionBase() {
  static const std::unordered_map<std::string, std::string> table{
      {"won't", "will"}, {"can't", "can"}, {"shan't", "shall"}};
  return table;
}

}  // namespace sonveil
