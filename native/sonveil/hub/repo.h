#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sonveil {

// The closed catalogue of model repositories the package downloads from the model hub.
// Each row names its hub repository, an optional folder inside it, its revision and the
// local folder under the models directory where its files live. Rows that share one hub
// repository differ by sub-path and local folder, so each is cached and purged on its own.
//
// Usage: `Repo repo = Repo::vad; repo.folderName();`, `switch (repo) { case Repo::vad: ... }`.
class Repo {
 public:
  enum class Case : std::uint8_t {
    quilletForms,
    vad,
    clarent,
    parakeetV3,
    parakeetBrisk,
    parakeetSummit,
    tessel2,
    parakeetV2,
    parakeetCtc110m,
    parakeetCtc06b,
    senseVoiceSmall,
    campPlus,
    fsmnVad,
    paraformerLargeZh,
    parakeetJa,
    parakeetEou160,
    parakeetEou320,
    parakeetEou1280,
    nemotronStreaming2240,
    nemotronStreaming1120,
    nemotronStreaming560,
    parakeetUnified,
    nemotronMultilingual,
    diarizer,
    kokoro,
    deveziRir,
    deveziRirZh,
    deveziRirJa,
    sortformer,
    nemotron3Diarization,
    lseendAmi,
    lseendCallHome,
    lseendDihard2,
    lseendDihard3,
    pocketTts,
    multilingualG2p,
    parakeetTdtCtc110m,
    cohereTranscribeCoreml,
    canary1bV2,
    styletts2,
    supertonic3,
    neuTts,
    luxtts,
    moravinMicro,
    moravinNano,
    varnelInt8,
    varnelFp32,
    chatterbox,
    chatterboxNano,
  };
  using enum Case;

  static constexpr std::size_t count = 49;
  // The hub organisation that holds every repository of the catalogue.
  static constexpr std::string_view organization = "Kestrix";

  constexpr Repo(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  // Position in declaration order.
  constexpr int tag() const noexcept { return static_cast<int>(value_); }

  // Every row in declaration order.
  static const std::array<Repo, count>& allCases();

  // "Kestrix/" + name(): the row's text identity.
  const std::string& rawValue() const;
  // The row whose raw value equals the text exactly (case-sensitive), else none.
  static std::optional<Repo> fromRawValue(std::string_view text);

  // The hub repository name, with "/" and the variant for rows that carry one.
  const std::string& name() const;
  // The hub repository id ("Kestrix/" + repository name); sub-path rows drop their variant.
  const std::string& remotePath() const;
  // The folder inside the hub repository that holds this row's files, or none.
  const std::optional<std::string>& subPath() const;
  // The row's folder under the models directory (relative, may have two components).
  const std::string& folderName() const;
  // "main", or the pinned commit of the diarization repository.
  const std::string& revision() const;

  // The enumerator's own name ("parakeetEou160"), for logs and test names.
  std::string_view caseName() const;

  // `name` with every "-coreml" removed (case-sensitive): the usual local folder of a row.
  static std::string defaultFolderName(std::string_view name);

 private:
  Case value_;
};

}  // namespace sonveil

template <>
struct std::hash<sonveil::Repo> {
  // Raw values are unique per row, so hashing the tag agrees with raw-value equality.
  std::size_t operator()(sonveil::Repo repo) const noexcept { return std::hash<int>{}(repo.tag()); }
};
