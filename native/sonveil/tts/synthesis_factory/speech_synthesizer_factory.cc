#include "sonveil/tts/synthesis_factory/speech_synthesizer_factory.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_synthesis_adapter.h"
#include "sonveil/tts/chatterbox/chatterbox_synthesis_adapter.h"
#include "sonveil/tts/kokoro/manager/devezi_rir_synthesis_adapter.h"
#include "sonveil/tts/luxtts/luxtts_synthesis_adapter.h"
#include "sonveil/tts/moravin/moravin_synthesis_adapter.h"
#include "sonveil/tts/neutts/neutts_synthesis_adapter.h"
#include "sonveil/tts/pocket/pocket_tts_synthesis_adapter.h"
#include "sonveil/tts/styletts2/styletts2_synthesis_adapter.h"
#include "sonveil/tts/supertonic3/supertonic3_synthesis_adapter.h"
#include "sonveil/tts/varnel/varnel_synthesis_adapter.h"

namespace sonveil {
namespace {

struct Entry {
  std::string_view name;
  TtsBackend backend;
};

constexpr std::array<Entry, 10> kEngines{{
    {"kokoro", TtsBackend::deveziRir},
    {"pocket", TtsBackend::pocketTts},
    {"styletts2", TtsBackend::styletts2},
    {"supertonic3", TtsBackend::supertonic3},
    {"moravin", TtsBackend::moravin},
    {"varnel", TtsBackend::varnel},
    {"luxtts", TtsBackend::luxtts},
    {"neutts", TtsBackend::neuTts},
    {"chatterbox", TtsBackend::chatterbox},
    {"chatterbox-nano", TtsBackend::chatterboxNano},
}};

}  // namespace

const std::array<std::string_view, 10>& SpeechSynthesizerFactory::engineNames() {
  static const std::array<std::string_view, 10> names = [] {
    std::array<std::string_view, 10> out;
    for (std::size_t i = 0; i < kEngines.size(); ++i) out[i] = kEngines[i].name;
    return out;
  }();
  return names;
}

std::optional<TtsBackend> SpeechSynthesizerFactory::backend(std::string_view engineName) {
  for (const auto& entry : kEngines) {
    if (entry.name == engineName) return entry.backend;
  }
  return std::nullopt;
}

std::string_view SpeechSynthesizerFactory::engineName(TtsBackend backend) {
  for (const auto& entry : kEngines) {
    if (entry.backend == backend) return entry.name;
  }
  return {};
}

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizerFactory::make(TtsBackend backend) {
  using coreml::MLComputeUnits;
  switch (backend) {
    case TtsBackend::deveziRir:
      return std::make_shared<DeveziRirSynthesisAdapter>(std::make_shared<DeveziRirManager>(DeveziRirVariant::english));
    case TtsBackend::pocketTts:
      return std::make_shared<PocketTtsSynthesisAdapter>(std::make_shared<PocketTtsManager>());
    case TtsBackend::styletts2:
      return std::make_shared<StyleTTS2SynthesisAdapter>(std::make_shared<StyleTTS2Manager>());
    case TtsBackend::supertonic3:
      return std::make_shared<Supertonic3SynthesisAdapter>(std::make_shared<Supertonic3Manager>());
    case TtsBackend::moravin:
      return std::make_shared<MoravinSynthesisAdapter>(
          std::make_shared<MoravinManager>(MoravinVariant::nano, std::nullopt, MLComputeUnits::cpuAndNeuralEngine,
                                           MoravinConstants::defaultNoiseScale, MoravinConstants::defaultSpeed));
    case TtsBackend::varnel:
      // The GPU is refused by this engine, so the default placement leaves it out.
      return std::make_shared<VarnelSynthesisAdapter>(
          std::make_shared<VarnelManager>(VarnelVariant::int8, std::nullopt, MLComputeUnits::cpuAndNeuralEngine));
    case TtsBackend::luxtts:
      return std::make_shared<LuxTtsSynthesisAdapter>(std::make_shared<LuxTtsManager>());
    case TtsBackend::neuTts:
      return std::make_shared<NeuTtsSynthesisAdapter>(std::make_shared<NeuTtsManager>());
    case TtsBackend::chatterbox:
      return std::make_shared<ChatterboxSynthesisAdapter>(std::make_shared<ChatterboxManager>());
    case TtsBackend::chatterboxNano:
      return std::make_shared<ChatterboxNanoSynthesisAdapter>(std::make_shared<ChatterboxNanoManager>());
  }
  throw std::invalid_argument("Unknown speech synthesis backend");
}

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizerFactory::make(std::string_view engineName) {
  if (auto found = backend(engineName)) return make(*found);
  std::string known;
  for (const auto name : engineNames()) {
    known += (known.empty() ? "" : ", ") + std::string(name);
  }
  throw std::invalid_argument("Unknown speech synthesis engine \"" + std::string(engineName) + "\" (known: " + known +
                              ")");
}

}  // namespace sonveil
