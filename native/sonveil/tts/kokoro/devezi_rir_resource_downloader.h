#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"

namespace sonveil {

// Puts every file Kokoro synthesis and its front ends read into the synthesis cache, fetching
// what is missing from the Kokoro hub repository. Stateless: every call looks at the disk again.
// Files are fetched one after another and each is written atomically; calls may run
// concurrently (two that miss one file both fetch it, the last write wins).
//
// A `directory` argument is the models directory; none means <synthesis cache>/Models.
struct DeveziRirResourceDownloader {
  using Path = std::filesystem::path;
  using OptionalDirectory = std::optional<Path>;

  static constexpr std::string_view modelsSubdirectory = "Models";
  // What a compiled multilingual G2P bundle must hold to count as present.
  static const std::vector<std::string>& compiledBundleFiles();
  static const AppLogger& logger();

  // Repairs stale cached bundles, then makes the variant's models, vocabulary and default
  // voice present; returns the repository directory.
  static Path ensureModels(DeveziRirVariant variant, const OptionalDirectory& directory = std::nullopt,
                           ProgressHandler progressHandler = nullptr, const platform::CancellationToken& cancel = {});
  // <models directory>/<the variant's repository folder>; looks at nothing on disk.
  static Path repositoryDirectory(DeveziRirVariant variant, const OptionalDirectory& directory = std::nullopt);

  // The binary voice pack of `voice`, fetched (or converted from the English-family JSON) when
  // missing. downloadFailed for a name with nothing usable, voiceNotFound when no valid pack
  // can be had.
  static Path ensureVoicePack(const std::string& voice, const Path& repoDirectory, DeveziRirVariant variant,
                              const platform::CancellationToken& cancel = {});

  // <repo>/g2p with the two pinyin tables. The handler is accepted and never called.
  static Path ensureMandarinG2P(const Path& repoDirectory, ProgressHandler progressHandler = nullptr,
                                const platform::CancellationToken& cancel = {});
  // <repo>/g2p with the three segmentation tables, or none (logged) when they cannot be had.
  static std::optional<Path> ensureMandarinJiebaHmm(const Path& repoDirectory,
                                                    const platform::CancellationToken& cancel = {});
  // <repo>/g2pw with the two text files and the model bundle, or none (logged).
  static std::optional<Path> ensureMandarinG2pw(const Path& repoDirectory,
                                                const platform::CancellationToken& cancel = {});
  // <repo>/g2p with the five dictionary files, each checked on every call; a file that fails
  // the check is replaced, and a fresh file that fails it is deleted and its error thrown.
  static Path ensureJapaneseG2P(const Path& repoDirectory, const platform::CancellationToken& cancel = {});

  // <models directory>/kokoro/<file name>, fetched from the repository root when missing.
  static Path ensureLexiconCache(const std::string& fileName, const OptionalDirectory& directory = std::nullopt,
                                 const platform::CancellationToken& cancel = {});
  // The folder holding "us_lexicon_cache.json" (not the file), or none (logged). Never throws.
  static std::optional<Path> ensureEnglishLexicon(const OptionalDirectory& directory = std::nullopt,
                                                  const platform::CancellationToken& cancel = {});
  // The shared English G2P models in <models directory>/kokoro.
  static void ensureG2PAssets(const OptionalDirectory& directory = std::nullopt,
                              ProgressHandler progressHandler = nullptr,
                              const platform::CancellationToken& cancel = {});
  // The multilingual G2P bundles in <models directory>/kokoro, each fetched as a whole
  // sub-directory when one of its compiledBundleFiles is missing.
  static void ensureMultilingualG2PAssets(const OptionalDirectory& directory = std::nullopt,
                                          ProgressHandler progressHandler = nullptr,
                                          const platform::CancellationToken& cancel = {});

  // The voice name reduced to its letters, numbers and "_" (so it is a plain file name); none
  // when nothing is left.
  static std::optional<std::string> reducedVoiceName(const std::string& voice);
};

}  // namespace sonveil
