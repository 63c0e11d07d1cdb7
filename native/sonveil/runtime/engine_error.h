#pragma once

#include <exception>
#include <string>
#include <utility>

#include "platform/base/error.h"

namespace sonveil {

// What went wrong, in terms every engine shares, so a caller can catch EngineError and react
// (fetch the model again, initialize first, report bad input) without knowing the engine.
enum class EngineErrorKind {
  modelNotFound,         // a model, file or voice is not where it should be
  downloadFailed,        // fetching models or assets failed
  modelLoadFailed,       // a model or asset is there but cannot be loaded or compiled
  notInitialized,        // an operation ran before the engine was set up
  invalidInput,          // the caller's audio, text or request cannot be processed
  invalidConfiguration,  // the engine's settings do not fit together
  inferenceFailed,       // running a model or processing its output failed
  unsupported,           // the platform or compute setting cannot run this
};

// Base of every engine's error family: the common kind plus the payloads most cases carry.
class EngineError : public platform::Error {
 public:
  EngineErrorKind errorKind() const { return kind_; }
  // The first text payload: a file or model name, a stage, a message. Empty when the case has none.
  const std::string& subject() const { return subject_; }
  // The second text payload: why `subject` failed. Empty when the case has none.
  const std::string& reason() const { return reason_; }
  // The wrapped failure of the cases that keep one; null otherwise.
  const std::exception_ptr& cause() const { return cause_; }

 protected:
  EngineError(EngineErrorKind kind, std::string description, std::string fullForm, std::string subject = {},
              std::string reason = {}, std::exception_ptr cause = nullptr)
      : platform::Error(std::move(description), std::move(fullForm)),
        kind_(kind),
        subject_(std::move(subject)),
        reason_(std::move(reason)),
        cause_(std::move(cause)) {}

 private:
  EngineErrorKind kind_;
  std::string subject_;
  std::string reason_;
  std::exception_ptr cause_;
};

// The case storage and the case builders engine families share. `Self` is the engine's error
// type, which inherits these constructors (`using EngineErrorOf::EngineErrorOf;`) so the builders
// can make it; `CaseT` is its enum of cases, declared beside it.
template <class Self, class CaseT>
class EngineErrorOf : public EngineError {
 public:
  using Case = CaseT;
  Case errorCase() const { return case_; }

 protected:
  using Kind = EngineErrorKind;

  EngineErrorOf(Case c, Kind kind, std::string description, std::string fullForm, std::string subject = {},
                std::string reason = {}, std::exception_ptr cause = nullptr)
      : EngineError(kind, std::move(description), std::move(fullForm), std::move(subject), std::move(reason),
                    std::move(cause)),
        case_(c) {}

  // A case without payload: `name` is its full form.
  static Self bare(Case c, Kind kind, const std::string& name, std::string description) {
    return Self(c, kind, std::move(description), name);
  }
  // A case with one text: "<prefix><text>", full form name("text").
  static Self withText(Case c, Kind kind, const std::string& name, const std::string& prefix,
                       const std::string& text) {
    return Self(c, kind, prefix + text, platform::caseForm(name, text), text);
  }
  // A case with two texts and a description built by the caller; full form name("subject", "reason").
  static Self withTexts(Case c, Kind kind, const std::string& name, std::string description,
                        const std::string& subject, const std::string& reason) {
    return Self(c, kind, std::move(description), platform::caseForm(name, subject, reason), subject, reason);
  }
  // A case wrapping another failure: "<prefix><its description>", full form name("<its description>").
  static Self wrapping(Case c, Kind kind, const std::string& name, const std::string& prefix,
                       std::exception_ptr cause) {
    const std::string text = platform::describe(cause);
    return Self(c, kind, prefix + text, platform::caseForm(name, text), {}, {}, std::move(cause));
  }

  // Cases several synthesizers word the same way; `engine` starts the text ("Varnel model").
  // "<engine> download failed: <detail>"
  static Self downloadFailedOf(const std::string& engine, const std::string& detail) {
    return withText(Case::downloadFailed, Kind::downloadFailed, "downloadFailed", engine + " download failed: ",
                    detail);
  }
  // "<engine> model file not found: <name>"
  static Self modelFileNotFoundOf(const std::string& engine, const std::string& name) {
    return withText(Case::modelFileNotFound, Kind::modelNotFound, "modelFileNotFound",
                    engine + " model file not found: ", name);
  }
  // "<engine> model <name> failed to load: <underlying>"
  static Self modelFailedToLoadOf(const std::string& engine, const std::string& name, const std::string& underlying) {
    return withTexts(Case::corruptedModel, Kind::modelLoadFailed, "corruptedModel",
                     engine + " model " + name + " failed to load: " + underlying, name, underlying);
  }
  // "<engine> model appears corrupted: <name> (<underlying>)"
  static Self modelAppearsCorruptedOf(const std::string& engine, const std::string& name,
                                      const std::string& underlying) {
    return withTexts(Case::corruptedModel, Kind::modelLoadFailed, "corruptedModel",
                     engine + " model appears corrupted: " + name + " (" + underlying + ")", name, underlying);
  }
  // "<engine> input processing failed: <message>"
  static Self inputProcessingFailedOf(const std::string& engine, const std::string& message) {
    return withText(Case::inputProcessingFailed, Kind::invalidInput, "inputProcessingFailed",
                    engine + " input processing failed: ", message);
  }
  // "<engine> CoreML prediction failed: <message>"
  static Self predictionFailedOf(const std::string& engine, const std::string& message) {
    return withText(Case::predictionFailed, Kind::inferenceFailed, "predictionFailed",
                    engine + " CoreML prediction failed: ", message);
  }
  // "<engine> <stage> inference failed: <underlying>"
  static Self stageInferenceFailedOf(const std::string& engine, const std::string& stage,
                                     const std::string& underlying) {
    return withTexts(Case::inferenceFailed, Kind::inferenceFailed, "inferenceFailed",
                     engine + " " + stage + " inference failed: " + underlying, stage, underlying);
  }
  // "<engine> <stage> tensor shape mismatch: expected <expected>, got <got>"; the got text is kept by the caller.
  static Self invalidTensorShapeOf(const std::string& engine, const std::string& stage, const std::string& expected,
                                   const std::string& got) {
    return Self(Case::invalidTensorShape, Kind::inferenceFailed,
                engine + " " + stage + " tensor shape mismatch: expected " + expected + ", got " + got,
                "invalidTensorShape(stage: \"" + stage + "\", expected: \"" + expected + "\", got: \"" + got + "\")",
                stage, expected);
  }

 private:
  Case case_;
};

}  // namespace sonveil
