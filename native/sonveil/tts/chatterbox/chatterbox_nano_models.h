#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_output_capacity.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_tokenizer.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/chatterbox/chatterbox_tables.h"

namespace sonveil {

// The loaded Nano model set for one output capacity. Immutable; copies share everything.
struct ChatterboxNanoModels : ChatterboxStages {
  ChatterboxNanoOutputCapacity capacity = ChatterboxNanoOutputCapacity::standard;
  std::shared_ptr<const ChatterboxNanoTokenizer> tokenizer;
  std::shared_ptr<const ChatterboxTables::Nano> tables;

  // Completes <root>/chatterbox-nano from the hub when a file of the capacity is missing
  // (root: `directory`, else the synthesis cache root + "Models"), opens the four models on
  // CPU and GPU, then reads and checks the auxiliary files, fetching them once more on failure.
  static ChatterboxNanoModels load(const std::optional<std::filesystem::path>& directory,
                                   ChatterboxNanoOutputCapacity capacity,
                                   const ProgressHandler& progressHandler = nullptr,
                                   const platform::CancellationToken& cancel = platform::CancellationToken());
  // Fetches every missing auxiliary file, one after another.
  static void ensureAuxAssets(const std::filesystem::path& repoDir,
                              const platform::CancellationToken& cancel = platform::CancellationToken());
};

}  // namespace sonveil
