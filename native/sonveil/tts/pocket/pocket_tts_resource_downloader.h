#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"

namespace sonveil {

// Puts a PocketTTS language pack, its voices and Mimi encoders on disk (the hub repository
// mirrored under <root>/Models/<repository folder>), and backfills single files older
// cached packs lack. Stateless; cancellation reaches every transfer.
struct PocketTtsResourceDownloader {
  using Path = std::filesystem::path;
  using OptionalRoot = std::optional<Path>;

  // <root>/Models/<repository folder>, root = `directory` or the synthesis cache root.
  static Path repositoryRoot(const OptionalRoot& directory);

  // The language root, downloading the pack when it is missing or incomplete.
  static Path ensureModels(PocketTtsLanguage language, const OptionalRoot& directory, PocketTtsPrecision precision,
                           PocketTtsModelPlacement placement, ProgressHandler progressHandler = nullptr,
                           const platform::CancellationToken& cancel = {});
  // The shared encoder "mimi_encoderv2.mlmodelc" in the repository root.
  static Path ensureMimiEncoder(const OptionalRoot& directory, const platform::CancellationToken& cancel = {});
  // The pack's own "mimi_encoderv3.mlmodelc", or none when it cannot be had (then the shared
  // encoder serves). Fails only on cancellation.
  static std::optional<Path> ensurePackMimiEncoder(PocketTtsLanguage language, const OptionalRoot& directory,
                                                   const platform::CancellationToken& cancel = {});
  // A predefined voice, fetched into constants_bin when missing.
  static PocketTtsVoiceData ensureVoice(const std::string& name, PocketTtsLanguage language, const Path& languageRoot,
                                        const platform::CancellationToken& cancel = {});

  // True for listing paths a pack download leaves out.
  static bool shouldSkipAsset(const std::string& path, const std::set<std::string>& required);
  static void removeUnusedFlowlmVariant(const Path& languageRoot, PocketTtsPrecision keeping);
};

}  // namespace sonveil
