#include "sonveil/diarization/speaker_diarization_factory/speaker_diarizer_factory.h"

#include <stdexcept>
#include <string>

#include "sonveil/diarization/e2e/nemotron3_diarization_adapter.h"
#include "sonveil/diarization/e2e/timeline_diarization_adapter.h"
#include "sonveil/diarization/offline/offline_diarization_adapter.h"
#include "sonveil/diarization/online/chunked_diarization_adapter.h"

namespace sonveil {

const std::array<std::string_view, 6>& SpeakerDiarizerFactory::engineNames() {
  static constexpr std::array<std::string_view, 6> names{"offline",            "chunked", "sortformer",
                                                         "sortformer-offline", "lseend",  "nemotron3"};
  return names;
}

std::unique_ptr<SpeakerDiarizer> SpeakerDiarizerFactory::make(std::string_view engineName,
                                                              const SpeakerDiarizerConfig& config) {
  if (engineName == "offline") return std::make_unique<OfflineDiarizationAdapter>(config);
  if (engineName == "chunked") return std::make_unique<ChunkedDiarizationAdapter>(config);
  if (engineName == "sortformer") return TimelineDiarizationAdapter::sortformer(config);
  if (engineName == "sortformer-offline") return TimelineDiarizationAdapter::offlineSortformer(config);
  if (engineName == "lseend") return TimelineDiarizationAdapter::lseend(config);
  if (engineName == "nemotron3") return std::make_unique<Nemotron3DiarizationAdapter>(config);
  std::string known;
  for (const auto name : engineNames()) known += (known.empty() ? "" : ", ") + std::string(name);
  throw std::invalid_argument("Unknown diarization engine \"" + std::string(engineName) + "\" (known: " + known + ")");
}

}  // namespace sonveil
