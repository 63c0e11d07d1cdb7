#include "sonveil/tts/synthesis_factory/speech_synthesizer_factory.h"

#include <array>
#include <stdexcept>
#include <string>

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

struct Engine {
  std::string_view name;
  TtsBackend backend;
  std::unique_ptr<SpeechSynthesizer> (*make)(const SpeechSynthesizerConfig& config);
};

template <typename Adapter>
std::unique_ptr<SpeechSynthesizer> makeAdapter(const SpeechSynthesizerConfig& config) {
  return std::make_unique<Adapter>(config);
}

// The one place an engine joins the factory.
constexpr std::array kEngines{
    Engine{"kokoro", TtsBackend::deveziRir, makeAdapter<DeveziRirSynthesisAdapter>},
    Engine{"pocket", TtsBackend::pocketTts, makeAdapter<PocketTtsSynthesisAdapter>},
    Engine{"styletts2", TtsBackend::styletts2, makeAdapter<StyleTTS2SynthesisAdapter>},
    Engine{"supertonic3", TtsBackend::supertonic3, makeAdapter<Supertonic3SynthesisAdapter>},
    Engine{"moravin", TtsBackend::moravin, makeAdapter<MoravinSynthesisAdapter>},
    Engine{"varnel", TtsBackend::varnel, makeAdapter<VarnelSynthesisAdapter>},
    Engine{"luxtts", TtsBackend::luxtts, makeAdapter<LuxTtsSynthesisAdapter>},
    Engine{"neutts", TtsBackend::neuTts, makeAdapter<NeuTtsSynthesisAdapter>},
    Engine{"chatterbox", TtsBackend::chatterbox, makeAdapter<ChatterboxSynthesisAdapter>},
    Engine{"chatterbox-nano", TtsBackend::chatterboxNano, makeAdapter<ChatterboxNanoSynthesisAdapter>},
};

}  // namespace

const std::vector<std::string_view>& SpeechSynthesizerFactory::engineNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& engine : kEngines) out.push_back(engine.name);
    return out;
  }();
  return names;
}

std::optional<TtsBackend> SpeechSynthesizerFactory::backend(std::string_view engineName) {
  for (const auto& engine : kEngines) {
    if (engine.name == engineName) return engine.backend;
  }
  return std::nullopt;
}

std::string_view SpeechSynthesizerFactory::engineName(TtsBackend backend) {
  for (const auto& engine : kEngines) {
    if (engine.backend == backend) return engine.name;
  }
  return {};
}

std::unique_ptr<SpeechSynthesizer> SpeechSynthesizerFactory::make(TtsBackend backend,
                                                                  const SpeechSynthesizerConfig& config) {
  for (const auto& engine : kEngines) {
    if (engine.backend == backend) return engine.make(config);
  }
  throw std::invalid_argument("Unknown speech synthesis backend");
}

std::unique_ptr<SpeechSynthesizer> SpeechSynthesizerFactory::make(std::string_view engineName,
                                                                  const SpeechSynthesizerConfig& config) {
  for (const auto& engine : kEngines) {
    if (engine.name == engineName) return engine.make(config);
  }
  std::string known;
  for (const auto name : engineNames()) known += (known.empty() ? "" : ", ") + std::string(name);
  throw std::invalid_argument("Unknown speech synthesis engine \"" + std::string(engineName) + "\" (known: " + known +
                              ")");
}

}  // namespace sonveil
