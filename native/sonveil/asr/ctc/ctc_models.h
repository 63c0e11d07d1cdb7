#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// The two Parakeet CTC models that vocabulary boosting listens with.
class CtcModelVariant : public CaseEnum<CtcModelVariant> {
 public:
  enum class Case : std::uint8_t { ctc110m, ctc06b };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{ctc110m, "ctc110m"}, {ctc06b, "ctc06b"}};

  std::string_view displayName() const noexcept;
  Repo repo() const noexcept;
};

// Token id to piece, as read from a CTC model folder's "vocab.json".
using CtcVocabulary = std::map<int64_t, std::string>;

// Per-frame CTC log-probabilities indexed by token id (rows may differ in length).
using CtcLogProbs = std::vector<std::vector<float>>;

// One loaded CTC model set: mel spectrogram and encoder with CTC head, their configuration and
// the id-to-piece vocabulary. Operations are blocking calls (callers run them on their own
// thread); the models are shared references.
struct CtcModels {
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  ModelPtr melSpectrogram;
  ModelPtr encoder;
  coreml::MLModelConfiguration configuration;
  CtcVocabulary vocabulary;
  CtcModelVariant variant = CtcModelVariant::ctc110m;

  // <Application Support>/Sonveil/Models/<the variant's repository folder>. Creates nothing.
  static std::filesystem::path defaultCacheDirectory(CtcModelVariant variant);
  // CPU and Neural Engine, low-precision GPU accumulation allowed.
  static coreml::MLModelConfiguration defaultConfiguration();
  // Both model bundles and "vocab.json" directly inside the folder.
  static bool modelsExist(const std::filesystem::path& directory);

  // Makes the variant's repository folder beside the target complete through the hub and
  // returns the target. A forced download first removes that repository folder (never a
  // target folder of another name).
  static std::filesystem::path download(std::optional<std::filesystem::path> directory, CtcModelVariant variant,
                                        bool force = false,
                                        const platform::CancellationToken& cancel = platform::CancellationToken());
  static CtcModels downloadAndLoad(std::optional<std::filesystem::path> directory, CtcModelVariant variant,
                                   const platform::CancellationToken& cancel = platform::CancellationToken());
  // Loads both models through the hub (downloading what is missing) and the folder's vocabulary.
  static CtcModels load(const std::filesystem::path& directory, CtcModelVariant variant,
                        const platform::CancellationToken& cancel = platform::CancellationToken());
  // Loads a folder as it is, compiling a model whose direct load fails; never uses the network.
  static CtcModels loadDirect(const std::filesystem::path& directory, CtcModelVariant variant);

  // <directory>/vocab.json: an object of decimal id keys and piece values. Keys that are not
  // whole integers are skipped; any other shape gives an empty map. AsrModelsError::modelNotFound
  // when the file is missing; read and JSON errors (a bare scalar included) pass through.
  static CtcVocabulary loadVocabulary(const std::filesystem::path& directory);
};

}  // namespace sonveil
