#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/tts/neutts/neutts_bpe_tokenizer.h"

namespace sonveil {

// The loaded NeuTTS models and tokenizer; the speaker samples stay in repoDir/samples.
struct NeuTtsModels {
  std::shared_ptr<coreml::MLModel> prefill;  // all compute units
  std::shared_ptr<coreml::MLModel> decode;   // CPU and GPU; a fresh state per synthesis
  std::shared_ptr<coreml::MLModel> codec;    // CPU and Neural Engine
  std::shared_ptr<const NeuTtsBpeTokenizer> tokenizer;
  std::filesystem::path repoDir;

  // Completes <root>/neutts-2e from the hub when a file is missing or a bundle is incomplete
  // (root: `directory`, else the synthesis cache root + "Models"), then opens the models.
  static NeuTtsModels load(const std::optional<std::filesystem::path>& directory = std::nullopt,
                           const ProgressHandler& progressHandler = nullptr,
                           const platform::CancellationToken& cancel = platform::CancellationToken());
  // Fetches every missing speaker sample file, one after another.
  static void ensureSpeakerReferences(const std::filesystem::path& repoDir,
                                      const platform::CancellationToken& cancel = platform::CancellationToken());
};

}  // namespace sonveil
