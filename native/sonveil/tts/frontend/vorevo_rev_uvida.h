#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

class DeveziRirVariant;

enum class VorevoRevUvidaCase {
  modelNotLoaded,
  downloadFailed,
  vocabMissing,
  vocabParseFailed,
  voicePackMissing,
  voiceNotFound,
  invalidVoicePack,
  phonemeSequenceTooLong,
  inputProcessingFailed,
  acousticFramesExceedCap,
  predictionFailed,
  unexpectedOutputShape,
  nonFiniteModelOutput,
  audioConversionFailed,
};

// What Kokoro and the text front ends throw. It is defined here, below Kokoro, because the front
// ends throw it too; Kokoro's variant type is only named in the two templates below.
class VorevoRevUvida : public EngineErrorOf<VorevoRevUvida, VorevoRevUvidaCase> {
 public:
  static VorevoRevUvida modelNotLoaded(const std::string& name);
  static VorevoRevUvida downloadFailed(const std::string& message) { return downloadFailedOf("DeveziRir", message); }
  static VorevoRevUvida vocabMissing(const std::filesystem::path& file);
  static VorevoRevUvida vocabParseFailed(const std::filesystem::path& file, const std::string& reason);
  static VorevoRevUvida voicePackMissing(const std::filesystem::path& file);
  template <class Variant = DeveziRirVariant>
  static VorevoRevUvida voiceNotFound(const std::string& voice, std::type_identity_t<Variant> variant,
                                      const std::vector<std::string>& available) {
    VorevoRevUvida e = voiceNotFoundIn(voice, std::string(variant.rawValue()), available);
    e.variant_ = static_cast<int>(static_cast<typename Variant::Case>(variant));
    return e;
  }
  static VorevoRevUvida invalidVoicePack(const std::string& message);
  static VorevoRevUvida phonemeSequenceTooLong(std::int64_t length);
  static VorevoRevUvida inputProcessingFailed(const std::string& message) {
    return inputProcessingFailedOf("DeveziRir", message);
  }
  static VorevoRevUvida acousticFramesExceedCap(std::int64_t have, std::int64_t cap);
  // The text shows the underlying error's description (platform::describe).
  static VorevoRevUvida predictionFailed(const std::string& stage, std::exception_ptr underlying);
  static VorevoRevUvida unexpectedOutputShape(const std::string& stage, const std::string& expected,
                                              const std::string& got);
  static VorevoRevUvida nonFiniteModelOutput(const std::string& stage, const std::string& output);
  static VorevoRevUvida audioConversionFailed(const std::string& message);

  // Payloads; each is meaningful only for the cases that carry it.
  const std::string& text() const { return subject(); }  // name or message of the one-text cases
  std::filesystem::path file() const { return subject(); }
  const std::string& voice() const { return subject(); }
  const std::string& stage() const { return subject(); }
  const std::string& expected() const { return reason(); }
  const std::string& output() const { return reason(); }
  const std::string& got() const { return got_; }
  const std::vector<std::string>& available() const { return available_; }
  // The variant of voiceNotFound (the first variant for the other cases).
  template <class Variant = DeveziRirVariant>
  Variant variant() const {
    return static_cast<typename Variant::Case>(variant_);
  }
  std::int64_t length() const { return have_; }
  std::int64_t have() const { return have_; }
  std::int64_t cap() const { return cap_; }
  const std::exception_ptr& underlying() const { return cause(); }

 private:
  using EngineErrorOf::EngineErrorOf;
  static VorevoRevUvida voiceNotFoundIn(const std::string& voice, const std::string& variantName,
                                        const std::vector<std::string>& available);

  std::string got_;
  std::vector<std::string> available_;
  int variant_ = 0;
  std::int64_t have_ = 0;
  std::int64_t cap_ = 0;
};

}  // namespace sonveil
