#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

class LuxTtsTokenizer;

// Makes the files of one LuxTTS variant present in the model cache, fetching the whole variant
// from the hub when anything is missing or half-downloaded. Stateless.
struct LuxTtsResourceDownloader {
  using Path = std::filesystem::path;

  // The synthesis cache root + "Models", created when missing.
  static Path defaultCacheRoot();
  // base + "luxtts", base = `directory` or the default root. The variant names a folder: one that
  // is not a single plain path component is refused with modelFileNotFound before anything is
  // touched. Hub failures become downloadFailed; cancellation passes through.
  static Path ensureModels(const std::optional<Path>& directory, const std::string& variant,
                           ProgressHandler progressHandler = nullptr, const platform::CancellationToken& cancel = {});
  // Whether the variant can serve as a folder name: not empty, ".", ".." and without a
  // separator or NUL.
  static bool isPlainFolderName(std::string_view variant);
};

// The loaded LuxTTS models and tokenizer of one manager: text encoder, flow-matching decoder and
// tokenizer at loading, each of the two vocoders on first use. Operations take turns; a
// prediction on a model taken from the store runs outside it.
class LuxTtsModelStore {
 public:
  using ModelPtr = std::shared_ptr<coreml::MLModel>;
  using Path = std::filesystem::path;

  LuxTtsModelStore(std::optional<Path> directory, std::string variant,
                   std::optional<coreml::MLComputeUnits> computeUnitsOverride = std::nullopt);

  const std::string& variant() const { return variant_; }

  // Downloads the variant when needed and loads the text encoder, the decoder and the tokenizer
  // unless the text encoder is loaded. What loaded before a failure stays loaded.
  void loadIfNeeded(ProgressHandler progressHandler = nullptr, const platform::CancellationToken& cancel = {});

  // notInitialized when not loaded.
  ModelPtr textEncoder() const;
  ModelPtr fmDecoder() const;
  std::shared_ptr<const LuxTtsTokenizer> tokenizer() const;
  // The vocoder for `bucket` frames (282: the small model, anything else the large one), loaded
  // on first use and kept under that bucket.
  ModelPtr vocoder(int64_t bucket);

  // Drops every model and the tokenizer; the folder is kept.
  void unload();

  // The compute units of the text encoder and decoder (`encoder`) or of the vocoders.
  coreml::MLComputeUnits unitsFor(bool encoder) const;

 private:
  ModelPtr load(const Path& repoDir, const std::string& fileName, const coreml::MLModelConfiguration& config) const;

  AppLogger logger_{"LuxTtsModelStore"};
  const std::optional<Path> directory_;
  const std::optional<coreml::MLComputeUnits> computeUnitsOverride_;
  const std::string variant_;
  mutable std::mutex mutex_;
  std::optional<Path> repoDirectory_;
  ModelPtr textEncoderModel_;
  ModelPtr fmDecoderModel_;
  std::map<int64_t, ModelPtr> vocoderModels_;
  std::shared_ptr<const LuxTtsTokenizer> loadedTokenizer_;
};

}  // namespace sonveil
