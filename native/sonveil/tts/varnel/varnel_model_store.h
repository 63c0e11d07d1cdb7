#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/raw_value_case.h"
#include "sonveil/tts/kokoro/devezi_rir_vocab.h"

namespace sonveil {

struct VarnelConstants {
  static constexpr std::int64_t sampleRate = 24000;
  static constexpr std::int64_t samplesPerFrame = 600;
  static constexpr std::int64_t maxFrames = 4000;
  static constexpr int maxPhonemeLength = 510;
  static constexpr std::int64_t prosodyChannels = 224;
  static constexpr std::int64_t textChannels = 512;
  static constexpr float defaultSpeed = 1.0f;
};

// The two weight precisions of the Varnel models.
class VarnelVariant : public CaseEnum<VarnelVariant> {
 public:
  enum class Case : std::uint8_t { int8, fp32 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }
  static constexpr RawValueRow<Case, std::string_view> cases[] = {{int8, "int8"}, {fp32, "fp32"}};
  std::string_view subdirectory() const { return rawValue(); }
  Repo repo() const;
};

// The Varnel text and acoustic models and the vocabulary of one variant, downloaded when
// missing. Only CPU-only and CPU-and-Neural-Engine are accepted: the models' LSTMs abort on the
// GPU where they came from, so the other choices are refused before any file is touched. Safe to
// share between threads.
class VarnelModelStore {
 public:
  struct Models {
    std::shared_ptr<coreml::MLModel> text;
    std::shared_ptr<coreml::MLModel> acoustic;
  };

  VarnelModelStore(VarnelVariant variant, std::optional<std::filesystem::path> directory,
                   coreml::MLComputeUnits computeUnits);

  void loadIfNeeded(const platform::CancellationToken& cancel = {});
  // notInitialized unless both models are loaded.
  Models models() const;
  // notInitialized before a load.
  std::shared_ptr<const DeveziRirVocab> vocabulary() const;
  void unload();
  bool hasModels() const;

  VarnelVariant variant() const { return variant_; }

 private:
  std::filesystem::path ensureModels(const platform::CancellationToken& cancel);
  std::shared_ptr<coreml::MLModel> loadModel(const std::filesystem::path& folder, const std::string& fileName) const;

  const AppLogger logger_{"VarnelModelStore"};
  const VarnelVariant variant_;
  const std::optional<std::filesystem::path> directory_;
  const coreml::MLComputeUnits computeUnits_;

  mutable std::mutex mutex_;
  std::mutex loadMutex_;  // one load at a time
  std::shared_ptr<coreml::MLModel> textModel_;
  std::shared_ptr<coreml::MLModel> acousticModel_;
  std::shared_ptr<const DeveziRirVocab> vocab_;
};

}  // namespace sonveil
