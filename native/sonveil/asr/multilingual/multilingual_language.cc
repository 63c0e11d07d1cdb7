#include <limits>

#include "platform/base/error.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/multilingual_stream.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

using Lock = std::lock_guard<std::mutex>;

// MARK: - Language

void MultilingualStream::setLanguage(const std::optional<std::string>& code,
                                                          const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  const int64_t id = config_.promptId(code);
  // Loading refuses dictionaries of ids beyond 32 bits only for the default; a listed id that
  // does not fit keeps the previous prompt.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
    logger_.warning("Prompt id " + std::to_string(id) + " for language " + code.value_or("auto") +
                    " does not fit 32 bits; keeping " + std::to_string(currentPromptId_));
  } else {
    currentPromptId_ = static_cast<int32_t>(id);
    logger_.info("Prompt id set to " + std::to_string(id) + " for language " + code.value_or("auto"));
  }
  currentLanguageCode_ = code;
  if (useForcedPrefix_) applyForcedPrefixLogged(cancel);
}

void MultilingualStream::setForcedPrefix(bool enabled, const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  useForcedPrefix_ = enabled;
  logger_.info(enabled ? "Forced prefix enabled" : "Forced prefix disabled");
  if (enabled) applyForcedPrefixLogged(cancel);
}

bool MultilingualStream::forcedPrefixEnabled() const {
  Lock lock(mutex_);
  return useForcedPrefix_;
}

void MultilingualStream::setPromptId(int64_t promptId) {
  Lock lock(mutex_);
  if (promptId < std::numeric_limits<int32_t>::min() || promptId > std::numeric_limits<int32_t>::max()) {
    logger_.warning("Prompt id " + std::to_string(promptId) + " does not fit 32 bits; keeping " +
                    std::to_string(currentPromptId_));
    return;
  }
  currentPromptId_ = static_cast<int32_t>(promptId);
}

int64_t MultilingualStream::promptId() const {
  Lock lock(mutex_);
  return currentPromptId_;
}

std::optional<std::string> MultilingualStream::detectedLanguage() const {
  Lock lock(mutex_);
  return transcript_.firstDetectedLanguage;
}

void MultilingualStream::applyForcedPrefixLogged(const platform::CancellationToken& cancel) {
  try {
    applyForcedPrefixIfNeeded(cancel);
  } catch (const std::exception& error) {
    logger_.error("Forced prefix seeding failed: " + platform::describe(error));
  }
}

void MultilingualStream::applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel) {
  if (!useForcedPrefix_ || !currentLanguageCode_ || !models_.tokenizer || !models_.decoder || !decoderState_.h ||
      !decoderState_.c) {
    return;
  }
  const std::string& code = *currentLanguageCode_;
  const std::optional<int64_t> tag = models_.tokenizer->langTagTokenId(code);
  // A tag id beyond 32 bits cannot be fed as a token either.
  if (!tag || *tag < std::numeric_limits<int32_t>::min() || *tag > std::numeric_limits<int32_t>::max()) {
    logger_.info("Forced prefix: no lang-tag token for " + code + "; skipping seed");
    return;
  }
  const auto output = predict("decoder", *models_.decoder,
                              {{"token", coreml::MLFeatureValue(multilingual::int32Array({1, 1}, static_cast<int32_t>(*tag)))},
                               {"token_length", coreml::MLFeatureValue(multilingual::int32Array({1}, 1))},
                               {"h_in", coreml::MLFeatureValue(decoderState_.h)},
                               {"c_in", coreml::MLFeatureValue(decoderState_.c)}},
                              std::nullopt, cancel);
  const coreml::MLMultiArrayPtr h = output->multiArray("h_out");
  const coreml::MLMultiArrayPtr c = output->multiArray("c_out");
  if (!h || !c) {
    logger_.warning("Forced prefix: decoder did not return h_out/c_out; skipping");
    return;
  }
  decoderState_ = {h, c, static_cast<int32_t>(*tag)};
  if (!transcript_.firstDetectedLanguage) transcript_.firstDetectedLanguage = code;
  logger_.info("Forced prefix: seeded decoder with lang-tag token id " + std::to_string(*tag) + " for " + code);
}

std::string MultilingualStream::tidyTerminalPunctuation(const std::string& text,
                                                                             const std::optional<std::string>& language) {
  const std::string trimmed = unicode::trimmingWhiteSpace(text);
  if (trimmed.empty()) return text;
  const std::vector<std::string> characters = unicode::characters(trimmed);
  std::string result = unicode::uppercased(characters.front());
  result.append(trimmed, characters.front().size(), std::string::npos);
  static const char* const kClosing[] = {".", "!", "?", "\u3002", "\uFF01", "\uFF1F", "\u2026"};
  for (const char* mark : kClosing) {
    if (characters.back() == mark) return result;
  }
  const bool cjk = language && (language->rfind("zh", 0) == 0 || language->rfind("ja", 0) == 0);
  result += cjk ? "\u3002" : ".";
  return result;
}

}  // namespace sonveil
