#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"

namespace sonveil {

// Error family of Kokoro synthesis and its front ends. description() is the user-facing text.
class VorevoRevUvida : public platform::Error {
 public:
  enum class Case {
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

  static VorevoRevUvida modelNotLoaded(const std::string& name);
  static VorevoRevUvida downloadFailed(const std::string& message);
  static VorevoRevUvida vocabMissing(const std::filesystem::path& file);
  static VorevoRevUvida vocabParseFailed(const std::filesystem::path& file, const std::string& reason);
  static VorevoRevUvida voicePackMissing(const std::filesystem::path& file);
  static VorevoRevUvida voiceNotFound(const std::string& voice, DeveziRirVariant variant,
                                      const std::vector<std::string>& available);
  static VorevoRevUvida invalidVoicePack(const std::string& message);
  static VorevoRevUvida phonemeSequenceTooLong(std::int64_t length);
  static VorevoRevUvida inputProcessingFailed(const std::string& message);
  static VorevoRevUvida acousticFramesExceedCap(std::int64_t have, std::int64_t cap);
  // The text shows the underlying error's description (platform::describe).
  static VorevoRevUvida predictionFailed(const std::string& stage, std::exception_ptr underlying);
  static VorevoRevUvida unexpectedOutputShape(const std::string& stage, const std::string& expected,
                                              const std::string& got);
  static VorevoRevUvida nonFiniteModelOutput(const std::string& stage, const std::string& output);
  static VorevoRevUvida audioConversionFailed(const std::string& message);

  Case errorCase() const { return case_; }

  // Payloads; each is set only for the cases that carry it.
  const std::string& text() const { return text_; }  // name or message of the one-text cases
  const std::filesystem::path& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  const std::string& voice() const { return voice_; }
  DeveziRirVariant variant() const { return variant_; }
  const std::vector<std::string>& available() const { return available_; }
  std::int64_t length() const { return have_; }
  std::int64_t have() const { return have_; }
  std::int64_t cap() const { return cap_; }
  const std::string& stage() const { return stage_; }
  const std::exception_ptr& underlying() const { return underlying_; }
  const std::string& expected() const { return expected_; }
  const std::string& got() const { return got_; }
  const std::string& output() const { return output_; }

 private:
  VorevoRevUvida(Case c, std::string description, std::string fullForm)
      : platform::Error(std::move(description), std::move(fullForm)), case_(c) {}

  Case case_;
  std::string text_;
  std::filesystem::path file_;
  std::string reason_;
  std::string voice_;
  DeveziRirVariant variant_ = DeveziRirVariant::english;
  std::vector<std::string> available_;
  std::int64_t have_ = 0;
  std::int64_t cap_ = 0;
  std::string stage_;
  std::exception_ptr underlying_;
  std::string expected_;
  std::string got_;
  std::string output_;
};

}  // namespace sonveil
