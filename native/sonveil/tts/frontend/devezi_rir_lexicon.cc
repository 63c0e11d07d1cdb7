#include "sonveil/tts/frontend/devezi_rir_lexicon.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/base/error.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

namespace sonveil {
namespace {

using nlohmann::json;

// Decoding failures inside the file's structure.
struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

DeveziRirLexicon::Map joinedEntries(const json& object, const char* member) {
  if (!object.is_object()) throw DecodeError(std::string("member \"") + member + "\" is not an object");
  DeveziRirLexicon::Map out;
  out.reserve(object.size());
  for (const auto& [word, pieces] : object.items()) {
    if (!pieces.is_array())
      throw DecodeError(std::string("entry \"") + word + "\" of \"" + member + "\" is not an array of strings");
    std::string joined;
    for (const json& piece : pieces) {
      if (!piece.is_string())
        throw DecodeError(std::string("entry \"") + word + "\" of \"" + member + "\" is not an array of strings");
      joined += piece.get_ref<const std::string&>();
    }
    out.emplace(word, std::move(joined));
  }
  return out;
}

DeveziRirLexicon decode(const std::string& bytes) {
  const json root = json::parse(bytes);
  if (!root.is_object()) throw DecodeError("top level is not an object");
  const auto lower = root.find("lower");
  if (lower == root.end()) throw DecodeError("missing member \"lower\"");
  DeveziRirLexicon::Map lowerMap = joinedEntries(*lower, "lower");
  DeveziRirLexicon::Map caseMap;
  if (const auto cs = root.find("caseSensitive"); cs != root.end()) caseMap = joinedEntries(*cs, "caseSensitive");
  std::unordered_set<std::string> hAspire;
  if (const auto h = root.find("hAspire"); h != root.end()) {
    if (!h->is_array()) throw DecodeError("member \"hAspire\" is not an array of strings");
    for (const json& word : *h) {
      if (!word.is_string()) throw DecodeError("member \"hAspire\" is not an array of strings");
      hAspire.insert(word.get<std::string>());
    }
  }
  return DeveziRirLexicon(std::move(lowerMap), std::move(caseMap), std::move(hAspire));
}

}  // namespace

DeveziRirLexicon DeveziRirLexicon::load(const std::filesystem::path& file) {
  try {
    return decode(readFileContents(file));
  } catch (const std::exception& e) {
    throw VorevoRevUvida::inputProcessingFailed("Failed to load lexicon cache " + file.filename().string() + ": " +
                                                platform::describe(e));
  }
}

const DeveziRirLexicon& DeveziRirLexicon::empty() {
  static const DeveziRirLexicon lexicon;
  return lexicon;
}

bool DeveziRirLexicon::contains(std::string_view word) const {
  if (!caseSensitive_.empty() && caseSensitive_.count(std::string(word))) return true;
  return lower_.count(unicode::lowercased(word)) != 0;
}

}  // namespace sonveil
