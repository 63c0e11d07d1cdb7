#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"

namespace sonveil {

// What a single-language Parakeet model names, as a value (the generic code works on this).
struct ParakeetLanguageModelDescriptor {
  int64_t blankId = 0;
  Repo repo = Repo::parakeetV3;
  std::string displayName;
  std::string loggerCategory;
  std::string preprocessorFile;
  std::string encoderFile;  // the int8 encoder when the model has two
  std::string decoderFile;
  std::string vocabularyFile;
  std::optional<std::string> jointFile;
  bool hasInt8Encoder = false;
  std::optional<std::string> fp32EncoderFile;

  // fp32EncoderFile when the model has both encoders, the caller wants full precision and
  // the file is named; encoderFile otherwise.
  std::string encoderFileFor(bool useInt8Encoder) const;
};

// A configuration type names its model through static members:
//   struct MyLanguage {
//     static constexpr int64_t blankId = 1024;
//     static constexpr Repo::Case repo = Repo::parakeetV2;
//     static constexpr std::string_view displayName = "...", loggerCategory = "...",
//         preprocessorFile = "...", encoderFile = "...", decoderFile = "...", vocabularyFile = "...";
//     static constexpr std::optional<std::string_view> jointFile = "...";
//     static constexpr bool hasInt8Encoder = false;
//     static constexpr std::optional<std::string_view> fp32EncoderFile = std::nullopt;
//   };
template <typename C>
concept ParakeetLanguageModelConfig = requires {
  { C::blankId } -> std::convertible_to<int64_t>;
  { Repo(C::repo) };
  { std::string_view(C::displayName) };
  { std::string_view(C::loggerCategory) };
  { std::string_view(C::preprocessorFile) };
  { std::string_view(C::encoderFile) };
  { std::string_view(C::decoderFile) };
  { std::string_view(C::vocabularyFile) };
  { std::optional<std::string_view>(C::jointFile) };
  { C::hasInt8Encoder } -> std::convertible_to<bool>;
  { std::optional<std::string_view>(C::fp32EncoderFile) };
};

// A loaded single-language model set.
struct ParakeetLanguageModelSet {
  std::shared_ptr<coreml::MLModel> preprocessor;
  std::shared_ptr<coreml::MLModel> encoder;
  std::shared_ptr<coreml::MLModel> decoder;
  std::shared_ptr<coreml::MLModel> joint;  // null when the model names no joint
  coreml::MLModelConfiguration configuration;
  ParakeetVocabulary vocabulary;
  int64_t blankId = 0;

  // The generic operations; every one logs under the descriptor's category.
  static ParakeetLanguageModelSet load(const ParakeetLanguageModelDescriptor& model,
                                       const std::filesystem::path& directory, bool useInt8Encoder,
                                       std::optional<coreml::MLModelConfiguration> configuration,
                                       const ProgressHandler& progressHandler,
                                       const platform::CancellationToken& cancel);
  // A forced download removes only the repository's folder beside the target, which the
  // hub fills; a target folder of another name is kept.
  static std::filesystem::path download(const ParakeetLanguageModelDescriptor& model,
                                        std::optional<std::filesystem::path> directory, bool useInt8Encoder,
                                        bool downloadBothEncoders, bool force,
                                        const ProgressHandler& progressHandler,
                                        const platform::CancellationToken& cancel);
  static bool modelsExist(const ParakeetLanguageModelDescriptor& model, const std::filesystem::path& directory);
  static std::filesystem::path defaultCacheDirectory(const ParakeetLanguageModelDescriptor& model);
  static coreml::MLModelConfiguration defaultConfiguration();
  static ParakeetVocabulary loadVocabulary(const ParakeetLanguageModelDescriptor& model,
                                           const std::filesystem::path& directory);
};

// The set for one configuration type.
template <ParakeetLanguageModelConfig Config>
struct ParakeetLanguageModels : ParakeetLanguageModelSet {
  static ParakeetLanguageModelDescriptor descriptor() {
    ParakeetLanguageModelDescriptor d;
    d.blankId = Config::blankId;
    d.repo = Repo(Config::repo);
    d.displayName = std::string(std::string_view(Config::displayName));
    d.loggerCategory = std::string(std::string_view(Config::loggerCategory));
    d.preprocessorFile = std::string(std::string_view(Config::preprocessorFile));
    d.encoderFile = std::string(std::string_view(Config::encoderFile));
    d.decoderFile = std::string(std::string_view(Config::decoderFile));
    d.vocabularyFile = std::string(std::string_view(Config::vocabularyFile));
    if (std::optional<std::string_view> joint = Config::jointFile) d.jointFile = std::string(*joint);
    d.hasInt8Encoder = Config::hasInt8Encoder;
    if (std::optional<std::string_view> fp32 = Config::fp32EncoderFile) d.fp32EncoderFile = std::string(*fp32);
    return d;
  }

  static ParakeetLanguageModels load(const std::filesystem::path& directory, bool useInt8Encoder = true,
                                     std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                                     const ProgressHandler& progressHandler = nullptr,
                                     const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return ParakeetLanguageModels{
        ParakeetLanguageModelSet::load(descriptor(), directory, useInt8Encoder, configuration, progressHandler,
                                       cancel)};
  }
  static std::filesystem::path download(std::optional<std::filesystem::path> directory = std::nullopt,
                                        bool useInt8Encoder = true, bool downloadBothEncoders = false,
                                        bool force = false, const ProgressHandler& progressHandler = nullptr,
                                        const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return ParakeetLanguageModelSet::download(descriptor(), std::move(directory), useInt8Encoder,
                                              downloadBothEncoders, force, progressHandler, cancel);
  }
  static ParakeetLanguageModels downloadAndLoad(
      std::optional<std::filesystem::path> directory = std::nullopt, bool useInt8Encoder = true,
      std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
      const ProgressHandler& progressHandler = nullptr,
      const platform::CancellationToken& cancel = platform::CancellationToken()) {
    auto folder = download(std::move(directory), useInt8Encoder, false, false, progressHandler, cancel);
    return load(folder, useInt8Encoder, configuration, progressHandler, cancel);
  }
  static bool modelsExist(const std::filesystem::path& directory) {
    return ParakeetLanguageModelSet::modelsExist(descriptor(), directory);
  }
  static std::filesystem::path defaultCacheDirectory() {
    return ParakeetLanguageModelSet::defaultCacheDirectory(descriptor());
  }
};

}  // namespace sonveil
