#include "sonveil/tts/supertonic3/supertonic3_synthesis_adapter.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "sonveil/tts/supertonic3/supertonic3_constants.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"
#include "sonveil/tts/supertonic3/supertonic3_resource_downloader.h"

namespace sonveil {
namespace {

std::shared_ptr<Supertonic3Manager> supertonic3ManagerFor(const SpeechSynthesizerConfig& config) {
  config.checkedVariant("Supertonic-3", {});
  return std::make_shared<Supertonic3Manager>(config.modelsFolder());
}

constexpr std::string_view kDefaultLanguage = "en";

Supertonic3Voice voiceNamed(const std::optional<std::string>& name) {
  if (!name) return Supertonic3Voices::defaultVoice();
  if (auto voice = Supertonic3Voices::fromName(*name)) return *voice;
  std::string known;
  for (const auto voice : Supertonic3Voices::allCases()) {
    known += (known.empty() ? "" : ", ") + Supertonic3Voices::rawValue(voice);
  }
  throw std::invalid_argument("Unknown Supertonic-3 voice \"" + *name + "\" (known: " + known + ")");
}

}  // namespace

Supertonic3SynthesisAdapter::Supertonic3SynthesisAdapter(const SpeechSynthesizerConfig& config)
    : Supertonic3SynthesisAdapter(supertonic3ManagerFor(config)) {}

Supertonic3SynthesisAdapter::Supertonic3SynthesisAdapter(std::shared_ptr<Supertonic3Manager> manager)
    : manager_(std::move(manager)) {}

std::vector<std::string> Supertonic3SynthesisAdapter::voices() const {
  std::vector<std::string> names;
  for (const auto voice : Supertonic3Voices::allCases()) names.push_back(Supertonic3Voices::rawValue(voice));
  return names;
}

bool Supertonic3SynthesisAdapter::isReady() const { return manager_->isAvailable(); }

void Supertonic3SynthesisAdapter::doInitialize(const ProgressHandler&, const platform::CancellationToken& cancel) {
  manager_->initialize(cancel);
}

SynthesisOutput Supertonic3SynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                          const platform::CancellationToken& cancel) {
  // Refused before the style is fetched, as the manager would refuse it.
  if (!manager_->isAvailable()) throw Supertonic3Error::notInitialized();
  const auto style =
      Supertonic3ResourceDownloader::loadVoiceStyle(voiceNamed(request.voice), manager_->directory(), nullptr, cancel);
  auto result = manager_->synthesize(request.text, request.language.value_or(std::string(kDefaultLanguage)), style,
                                     Supertonic3Constants::defaultTotalSteps,
                                     request.speed.value_or(Supertonic3Constants::defaultSpeed),
                                     Supertonic3Constants::defaultSilenceDuration, cancel);
  return {std::move(result.samples), static_cast<int>(manager_->sampleRate())};
}

}  // namespace sonveil
