#include "meet/package_engines.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/base/error.h"
#include "platform/http/url.h"
#include "platform/http/url_error.h"
#include "sonveil/diarization/speaker_diarization_factory/speaker_diarizer_factory.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/vad/voice_activity_factory/voice_activity_detector_factory.h"

namespace orvik::meet {
namespace {

constexpr std::string_view kVoiceActivityEngine = "silero";
constexpr std::string_view kDiarizationEngine = "offline";

// The recorder's voice-activity settings, for whole files and live sides alike; the engine's
// defaults for the rest (and for the threshold). A live stream uses the minimum silence and the
// padding; the piece rules keep their own limits.
sonveil::VoiceActivityConfig recorderSettings() {
  return {.minSpeechSeconds = 0.3, .minSilenceSeconds = 0.6, .maxSpeechSeconds = 25, .speechPaddingSeconds = 0.15};
}

bool isFetchFailure(const std::exception& error) {
  if (dynamic_cast<const sonveil::DownloadError*>(&error) || dynamic_cast<const sonveil::ModelRegistry::Error*>(&error)) {
    return true;
  }
  const auto* transport = dynamic_cast<const platform::http::URLError*>(&error);
  return transport && transport->urlCode() != platform::http::URLError::cancelled;
}

// The hub as a person types it: host and port, never a password.
std::string hubHost() {
  const std::string base = sonveil::ModelRegistry::baseURL();
  const auto url = platform::http::Url::parse(base);
  if (!url) return platform::http::redactedURL(base);
  return url->host + (url->port ? ":" + std::to_string(*url->port) : "");
}

void writeLine(const std::string& line) { [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size()); }

// A models folder that could not be made or written, explained in one line: where, why, and
// what to change.
void explainUnwritableModels(const std::filesystem::filesystem_error& error) {
  const std::string where = error.path1().empty() ? "" : " (" + error.path1().string() + ")";
  writeLine("orvik-meet: the models folder cannot be written" + where + ": " + error.code().message() +
            ". Make it writable, or set XDG_DATA_HOME to a folder that is (the models live in "
            "$XDG_DATA_HOME/Sonveil/Models).\n");
}

// A failed fetch of `model` (the catalogue row `repo`) explained on standard error in one line:
// which model, from which host, and what to change (the setup script, for the model it installs;
// the hub's address; or the models folder to fill by hand). The error itself goes on unchanged;
// its text is what the JSON lines carry.
void explainFetchFailure(const std::exception& error, sonveil::Repo repo, const std::string& model) {
  if (const auto* folder = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
    return explainUnwritableModels(*folder);
  }
  if (!isFetchFailure(error)) return;
  std::string from = hubHost();
  if (std::getenv("REGISTRY_URL")) {
    from += " (REGISTRY_URL)";
  } else if (std::getenv("MODEL_REGISTRY_URL")) {
    from += " (MODEL_REGISTRY_URL)";
  }
  std::string reason = platform::describe(error);
  if (reason.empty() || reason.back() != '.') reason += ".";
  // The setup script converts the published voice-activity model itself, with no hub.
  const std::string setup = repo == sonveil::Repo::vad
                                ? " Install it with 'bash scripts/setup.sh' from the source tree (no model hub "
                                  "needed), or set REGISTRY_URL"
                                : " Set REGISTRY_URL";
  writeLine("orvik-meet: could not fetch the " + model + " model " + repo.folderName() + " (" + repo.remotePath() +
            ") from " + from + ": " + reason + setup +
            " to a model hub that can be reached (https_proxy for a proxy), or put the model's files in " +
            sonveil::MLModelConfigurationUtils::defaultModelsDirectory(repo).string() +
            " (the models folder follows XDG_DATA_HOME).\n");
}

template <typename Load>
auto fetching(sonveil::Repo repo, const std::string& model, Load&& load) -> decltype(load()) {
  try {
    return load();
  } catch (const std::exception& error) {
    explainFetchFailure(error, repo, model);
    throw;
  }
}

std::unique_ptr<sonveil::VoiceActivityDetector> loadVoiceActivity() {
  return fetching(sonveil::Repo::vad, "voice activity", [] {
    auto detector = sonveil::VoiceActivityDetectorFactory::make(kVoiceActivityEngine, recorderSettings());
    detector->initialize();
    return detector;
  });
}

class PackageEngines : public SpeechEngines {
 public:
  std::unique_ptr<sonveil::VoiceActivityDetector> loadSegmenter() override { return loadVoiceActivity(); }
  std::shared_ptr<sonveil::VoiceActivityDetector> loadSpeechModel() override { return loadVoiceActivity(); }
  std::unique_ptr<sonveil::SpeakerDiarizer> prepareDiarizer() override {
    return fetching(sonveil::Repo::diarizer, "speaker diarization", [] {
      auto diarizer = sonveil::SpeakerDiarizerFactory::make(kDiarizationEngine);
      diarizer->initialize();
      return diarizer;
    });
  }
};

}  // namespace

std::shared_ptr<SpeechEngines> makePackageEngines() { return std::make_shared<PackageEngines>(); }

}  // namespace orvik::meet
