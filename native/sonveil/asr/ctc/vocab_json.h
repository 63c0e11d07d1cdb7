#pragma once

#include <filesystem>

#include "sonveil/asr/ctc/ctc_models.h"

namespace sonveil {

// "vocab.json" of the offline recognizers: an array of pieces (index = id) or an object of
// decimal id keys and pieces (of two keys naming one id the later wins; other keys are
// skipped). Read errors pass through; any other shape is ASRError::processingFailed.
CtcVocabulary readVocabJson(const std::filesystem::path& directory);

}  // namespace sonveil
