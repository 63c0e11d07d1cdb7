#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/chatterbox/chatterbox_tables.h"
#include "sonveil/tts/chatterbox/chatterbox_tokenizer.h"

namespace sonveil {

// The loaded multilingual model set: four compiled models, the tokenizer, the embedding
// tables and the default voice. Immutable; copies share everything.
struct ChatterboxModels : ChatterboxStages {
  std::shared_ptr<const ChatterboxTokenizer> tokenizer;
  std::shared_ptr<const ChatterboxTables> tables;

  // Completes the folder <root>/chatterbox-multilingual from the hub when anything is missing
  // (root: `directory`, else defaultCacheRoot()), opens the models on CPU and GPU, then reads
  // and checks the auxiliary files, fetching them once more when that fails.
  static ChatterboxModels load(const std::optional<std::filesystem::path>& directory = std::nullopt,
                               const ProgressHandler& progressHandler = nullptr,
                               const platform::CancellationToken& cancel = platform::CancellationToken());
  // <synthesis cache>/Models (TtsCacheDirectory), created when missing.
  static std::filesystem::path defaultCacheRoot();
  // Fetches every missing auxiliary file, one after another.
  static void ensureAuxAssets(const std::filesystem::path& repoDir,
                              const platform::CancellationToken& cancel = platform::CancellationToken());
};

}  // namespace sonveil
