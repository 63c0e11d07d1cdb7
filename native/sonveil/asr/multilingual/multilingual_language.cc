#include <limits>

#include "platform/base/error.h"
#include "sonveil/asr/multilingual/multilingual_stream.h"

namespace sonveil {

using Lock = std::lock_guard<std::mutex>;

void MultilingualStream::setLanguage(const std::optional<std::string>& code,
                                     const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  MultilingualLanguageSettings& language = pipeline_.language;
  const int64_t id = pipeline_.config.promptId(code);
  // Loading refuses dictionaries of ids beyond 32 bits only for the default; a listed id that
  // does not fit keeps the previous prompt.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
    logger_.warning("Prompt id " + std::to_string(id) + " for language " + code.value_or("auto") +
                    " does not fit 32 bits; keeping " + std::to_string(language.promptId));
  } else {
    language.promptId = static_cast<int32_t>(id);
    logger_.info("Prompt id set to " + std::to_string(id) + " for language " + code.value_or("auto"));
  }
  language.code = code;
  if (language.forcedPrefix) applyForcedPrefixLogged(cancel);
}

void MultilingualStream::setForcedPrefix(bool enabled, const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  pipeline_.language.forcedPrefix = enabled;
  logger_.info(enabled ? "Forced prefix enabled" : "Forced prefix disabled");
  if (enabled) applyForcedPrefixLogged(cancel);
}

bool MultilingualStream::forcedPrefixEnabled() const {
  Lock lock(mutex_);
  return pipeline_.language.forcedPrefix;
}

void MultilingualStream::setPromptId(int64_t promptId) {
  Lock lock(mutex_);
  if (promptId < std::numeric_limits<int32_t>::min() || promptId > std::numeric_limits<int32_t>::max()) {
    logger_.warning("Prompt id " + std::to_string(promptId) + " does not fit 32 bits; keeping " +
                    std::to_string(pipeline_.language.promptId));
    return;
  }
  pipeline_.language.promptId = static_cast<int32_t>(promptId);
}

int64_t MultilingualStream::promptId() const {
  Lock lock(mutex_);
  return pipeline_.language.promptId;
}

std::optional<std::string> MultilingualStream::detectedLanguage() const {
  Lock lock(mutex_);
  return pipeline_.transcript.firstDetectedLanguage;
}

void MultilingualStream::applyForcedPrefixLogged(const platform::CancellationToken& cancel) {
  try {
    pipeline_.applyForcedPrefixIfNeeded(cancel);
  } catch (const std::exception& error) {
    logger_.error("Forced prefix seeding failed: " + platform::describe(error));
  }
}

void MultilingualStream::applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  pipeline_.applyForcedPrefixIfNeeded(cancel);
}

}  // namespace sonveil
