#include "sonveil/tts/synthesis_factory/speech_synthesizer_factory.h"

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

const std::array<std::string_view, 10>& SpeechSynthesizerFactory::engineNames() {
  static const std::array<std::string_view, 10> names = [] {
    std::array<std::string_view, 10> out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = synthesisEngineNames()[i].name;
    return out;
  }();
  return names;
}

std::optional<TtsBackend> SpeechSynthesizerFactory::backend(std::string_view engineName) {
  for (const auto& entry : synthesisEngineNames()) {
    if (entry.name == engineName) return entry.backend;
  }
  return std::nullopt;
}

std::string_view SpeechSynthesizerFactory::engineName(TtsBackend backend) {
  for (const auto& entry : synthesisEngineNames()) {
    if (entry.backend == backend) return entry.name;
  }
  return {};
}

std::unique_ptr<SpeechSynthesizer> SpeechSynthesizerFactory::make(TtsBackend backend,
                                                                  const SpeechSynthesizerConfig& config) {
  switch (backend) {
    case TtsBackend::deveziRir: return std::make_unique<DeveziRirSynthesisAdapter>(config);
    case TtsBackend::pocketTts: return std::make_unique<PocketTtsSynthesisAdapter>(config);
    case TtsBackend::styletts2: return std::make_unique<StyleTTS2SynthesisAdapter>(config);
    case TtsBackend::supertonic3: return std::make_unique<Supertonic3SynthesisAdapter>(config);
    case TtsBackend::moravin: return std::make_unique<MoravinSynthesisAdapter>(config);
    case TtsBackend::varnel: return std::make_unique<VarnelSynthesisAdapter>(config);
    case TtsBackend::luxtts: return std::make_unique<LuxTtsSynthesisAdapter>(config);
    case TtsBackend::neuTts: return std::make_unique<NeuTtsSynthesisAdapter>(config);
    case TtsBackend::chatterbox: return std::make_unique<ChatterboxSynthesisAdapter>(config);
    case TtsBackend::chatterboxNano: return std::make_unique<ChatterboxNanoSynthesisAdapter>(config);
  }
  throw std::invalid_argument("Unknown speech synthesis backend");
}

std::unique_ptr<SpeechSynthesizer> SpeechSynthesizerFactory::make(std::string_view engineName,
                                                                  const SpeechSynthesizerConfig& config) {
  if (auto found = backend(engineName)) return make(*found, config);
  std::string known;
  for (const auto name : engineNames()) known += (known.empty() ? "" : ", ") + std::string(name);
  throw std::invalid_argument("Unknown speech synthesis engine \"" + std::string(engineName) + "\" (known: " + known +
                              ")");
}

}  // namespace sonveil
