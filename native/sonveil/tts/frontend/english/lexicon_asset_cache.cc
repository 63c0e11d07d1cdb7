#include "sonveil/tts/frontend/english/lexicon_asset_cache.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "platform/base/error.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/tts/frontend/file_contents.h"

namespace sonveil {
namespace {

using nlohmann::json;

constexpr const char* kFileName = "us_lexicon_cache.json";

const AppLogger& lexiconCacheLogger() {
  static const AppLogger log("LexiconAssetCache");
  return log;
}

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One required member: word to an array of token strings, filtered to the allowed tokens.
LexiconAssetCache::Table filteredMember(const json& root, const char* member,
                                        const std::unordered_set<std::string>& allowed) {
  const auto found = root.find(member);
  if (found == root.end()) throw DecodeError(std::string("missing member \"") + member + "\"");
  if (!found->is_object()) throw DecodeError(std::string("member \"") + member + "\" is not an object");
  LexiconAssetCache::Table table;
  table.reserve(found->size());
  for (const auto& [word, tokens] : found->items()) {
    if (!tokens.is_array()) {
      throw DecodeError("entry \"" + word + "\" of \"" + member + "\" is not an array of strings");
    }
    std::vector<std::string> kept;
    for (const json& token : tokens) {
      if (!token.is_string()) throw DecodeError("entry \"" + word + "\" of \"" + member + "\" is not an array of strings");
      const std::string& text = token.get_ref<const std::string&>();
      if (allowed.contains(text)) kept.push_back(text);
    }
    table.emplace(word, std::move(kept));
  }
  return table;
}

}  // namespace

void LexiconAssetCache::ensureLoaded(const std::filesystem::path& kokoroDirectory,
                                     const std::unordered_set<std::string>& allowedTokens) {
  std::lock_guard lock(mutex_);
  // With an empty case-sensitive table the file is read again on every call.
  if (isLoaded_ && !caseSensitiveWordToPhonemes_.empty()) return;
  const std::filesystem::path file = kokoroDirectory / kFileName;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    throw TTSError::processingFailed("Missing lexicon cache (expected us_lexicon_cache.json)");
  }
  Table lower;
  Table caseSensitive;
  try {
    const json root = json::parse(readFileContents(file));
    if (!root.is_object()) throw DecodeError("top level is not an object");
    lower = filteredMember(root, "lower", allowedTokens);
    caseSensitive = filteredMember(root, "caseSensitive", allowedTokens);
  } catch (const std::exception& e) {
    wordToPhonemes_.clear();
    caseSensitiveWordToPhonemes_.clear();
    isLoaded_ = false;
    throw TTSError::processingFailed("Failed to load lexicon cache: " + platform::describe(e));
  }
  if (lower.empty()) throw TTSError::processingFailed("us_lexicon_cache.json had no entries within the allowed token set");
  wordToPhonemes_ = std::move(lower);
  caseSensitiveWordToPhonemes_ = std::move(caseSensitive);
  isLoaded_ = true;
  lexiconCacheLogger().info("Loaded lexicon cache: " + std::to_string(wordToPhonemes_.size()) + " entries");
}

LexiconAssetCache::Lexicons LexiconAssetCache::lexicons() const {
  std::lock_guard lock(mutex_);
  return {wordToPhonemes_, caseSensitiveWordToPhonemes_};
}

bool LexiconAssetCache::isLoaded() const {
  std::lock_guard lock(mutex_);
  return isLoaded_;
}

}  // namespace sonveil
