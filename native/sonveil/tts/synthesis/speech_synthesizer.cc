#include "sonveil/tts/synthesis/speech_synthesizer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "sonveil/runtime/setting_case.h"

namespace sonveil {

void SpeechSynthesizerConfig::validate() const {
  if (cacheDirectory && cacheDirectory->empty()) throw std::invalid_argument("cacheDirectory must not be empty");
  if (variant && variant->empty()) throw std::invalid_argument("variant must not be empty");
}

std::optional<std::filesystem::path> SpeechSynthesizerConfig::modelsFolder() const {
  if (!cacheDirectory) return std::nullopt;
  return *cacheDirectory / "Models";
}

std::string SpeechSynthesizerConfig::checkedVariant(std::string_view engine, const std::vector<std::string>& variants,
                                                    std::string fallback) const {
  validate();
  if (!variant) return fallback;
  if (std::find(variants.begin(), variants.end(), *variant) == variants.end()) {
    throw unknownSetting(engine, "variant", *variant, variants);
  }
  return *variant;
}

std::unique_ptr<SynthesisStream> SpeechSynthesizer::doOpenStream(const SynthesisRequest&,
                                                                 const platform::CancellationToken&) {
  throw std::logic_error("The " + std::string(engineName()) +
                         " synthesis engine does not stream: it speaks whole texts only");
}

}  // namespace sonveil
