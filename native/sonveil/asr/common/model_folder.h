#pragma once

// What the offline recognizers add to the hub's model loader: their "model not found" error, the
// piece vocabulary they share, and their download messages.

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/vocabulary/ctc_models.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"

namespace sonveil::model_folder {

// <name>.mlmodelc, else <name>.mlpackage compiled on the spot (the compiled copy is not kept);
// ASRError::processingFailed "<family> model not found: <name>" when neither is there.
std::shared_ptr<coreml::MLModel> loadModel(std::string_view family, const std::string& name,
                                           const std::filesystem::path& directory,
                                           const coreml::MLModelConfiguration& configuration);

// "vocab.json": an array of pieces (index = id) or an object of decimal id keys and pieces (of
// two keys naming one id the later wins; other keys are skipped). Read errors pass through;
// any other shape is ASRError::processingFailed.
CtcVocabulary loadVocabulary(const std::filesystem::path& directory);

// The repository folder under the default models root: `force` deletes it first; otherwise a
// folder whose required files all pass the cache's per-file test is kept; else the hub fetches
// the repository. Logs on "<family>Models"; `detail` follows "Downloading <family> models".
std::filesystem::path download(std::string_view family, std::string_view detail, Repo repo,
                               const std::optional<std::string>& variant, const std::set<std::string>& requiredFiles,
                               bool force, ProgressHandler progressHandler, const platform::CancellationToken& cancel);

}  // namespace sonveil::model_folder
