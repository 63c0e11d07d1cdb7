#include "sonveil/asr/streaming/nemotron_chunk_size.h"

namespace sonveil {

Repo NemotronChunkSize::repo() const noexcept {
  switch (*this) {
    case ms2240: return Repo::nemotronStreaming2240;
    case ms1120: return Repo::nemotronStreaming1120;
    case ms560: return Repo::nemotronStreaming560;
  }
  return Repo::nemotronStreaming2240;
}

std::string NemotronChunkSize::subdirectory() const { return "nemotron_coreml_" + std::to_string(rawValue()) + "ms"; }

}  // namespace sonveil
