#include "sonveil/runtime/engine_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "sonveil/runtime/audio_file.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace engine_error_test {

// A family built only from the shared builders, to pin their texts.
enum class ProbeCase {
  downloadFailed,
  modelFileNotFound,
  corruptedModel,
  inputProcessingFailed,
  predictionFailed,
  inferenceFailed,
  invalidTensorShape,
  wrapped,
};

class ProbeError : public EngineErrorOf<ProbeError, ProbeCase> {
 public:
  using EngineErrorOf::downloadFailedOf;
  using EngineErrorOf::inputProcessingFailedOf;
  using EngineErrorOf::invalidTensorShapeOf;
  using EngineErrorOf::modelAppearsCorruptedOf;
  using EngineErrorOf::modelFailedToLoadOf;
  using EngineErrorOf::modelFileNotFoundOf;
  using EngineErrorOf::predictionFailedOf;
  using EngineErrorOf::stageInferenceFailedOf;
  using EngineErrorOf::wrapping;

 private:
  using EngineErrorOf::EngineErrorOf;
};

struct Expected {
  EngineErrorKind kind;
  std::string description;
  std::string fullForm;
  std::string subject;
  std::string reason;
};

void expectError(const EngineError& e, const Expected& x) {
  EXPECT_EQ(e.errorKind(), x.kind) << x.description;
  EXPECT_EQ(e.description(), x.description);
  EXPECT_STREQ(e.what(), x.description.c_str());
  EXPECT_EQ(e.fullForm(), x.fullForm);
  EXPECT_EQ(e.subject(), x.subject) << x.description;
  EXPECT_EQ(e.reason(), x.reason) << x.description;
}

TEST(EngineErrorTest, SharedBuildersWordTheCasesAlike) {
  using K = EngineErrorKind;
  using C = ProbeCase;
  const struct {
    ProbeError error;
    C expectedCase;
    Expected expected;
  } cases[] = {
      {ProbeError::downloadFailedOf("Probe model", "offline"), C::downloadFailed,
       {K::downloadFailed, "Probe model download failed: offline", R"(downloadFailed("offline"))", "offline", ""}},
      {ProbeError::modelFileNotFoundOf("Probe", "a.mlmodelc"), C::modelFileNotFound,
       {K::modelNotFound, "Probe model file not found: a.mlmodelc", R"(modelFileNotFound("a.mlmodelc"))",
        "a.mlmodelc", ""}},
      {ProbeError::modelFailedToLoadOf("Probe", "a", "bad \"header\""), C::corruptedModel,
       {K::modelLoadFailed, "Probe model a failed to load: bad \"header\"",
        R"(corruptedModel("a", "bad \"header\""))", "a", "bad \"header\""}},
      {ProbeError::modelAppearsCorruptedOf("Probe", "a", "crc"), C::corruptedModel,
       {K::modelLoadFailed, "Probe model appears corrupted: a (crc)", R"(corruptedModel("a", "crc"))", "a", "crc"}},
      {ProbeError::inputProcessingFailedOf("Probe", "empty"), C::inputProcessingFailed,
       {K::invalidInput, "Probe input processing failed: empty", R"(inputProcessingFailed("empty"))", "empty", ""}},
      {ProbeError::predictionFailedOf("Probe", "nan"), C::predictionFailed,
       {K::inferenceFailed, "Probe CoreML prediction failed: nan", R"(predictionFailed("nan"))", "nan", ""}},
      {ProbeError::stageInferenceFailedOf("Probe", "vocoder", "oom"), C::inferenceFailed,
       {K::inferenceFailed, "Probe vocoder inference failed: oom", R"(inferenceFailed("vocoder", "oom"))", "vocoder",
        "oom"}},
      {ProbeError::invalidTensorShapeOf("Probe", "decoder", "[1, 2]", "[3]"), C::invalidTensorShape,
       {K::inferenceFailed, "Probe decoder tensor shape mismatch: expected [1, 2], got [3]",
        R"(invalidTensorShape(stage: "decoder", expected: "[1, 2]", got: "[3]"))", "decoder", "[1, 2]"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.errorCase(), c.expectedCase) << c.expected.description;
    expectError(c.error, c.expected);
  }
}

TEST(EngineErrorTest, WrappingKeepsTheCauseAndShowsItsDescription) {
  const auto inner = std::make_exception_ptr(TTSError::processingFailed("nan"));
  const ProbeError e = ProbeError::wrapping(ProbeCase::wrapped, EngineErrorKind::inferenceFailed, "wrapped",
                                            "Stage failed: ", inner);
  expectError(e, {EngineErrorKind::inferenceFailed, "Stage failed: Processing failed: nan",
                  R"(wrapped("Processing failed: nan"))", "", ""});
  EXPECT_EQ(e.cause(), inner);
  EXPECT_THROW(std::rethrow_exception(e.cause()), TTSError);

  const ProbeError plain = ProbeError::wrapping(ProbeCase::wrapped, EngineErrorKind::inferenceFailed, "wrapped",
                                                "Stage failed: ", std::make_exception_ptr(std::runtime_error("io")));
  EXPECT_EQ(plain.description(), "Stage failed: io");
}

// Engine families caught as the base: kind, texts and payloads are the family's own.
TEST(EngineErrorTest, EngineFamiliesAreCaughtAsTheBase) {
  using K = EngineErrorKind;
  const auto kindOf = [](auto&& raise) -> Expected {
    try {
      raise();
    } catch (const EngineError& e) {
      return {e.errorKind(), e.description(), e.fullForm(), e.subject(), e.reason()};
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
  };
  const std::runtime_error io("disk gone");
  const struct {
    Expected caught;
    Expected expected;
  } cases[] = {
      {kindOf([] { throw ASRError::notInitialized(); }),
       {K::notInitialized, "AsrManager not initialized. Call initialize() first.", "notInitialized", "", ""}},
      {kindOf([] { throw ASRError::processingFailed("x"); }),
       {K::inferenceFailed, "ASR processing failed: x", R"(processingFailed("x"))", "x", ""}},
      {kindOf([&] { throw ASRError::fileAccessFailed("/a.wav", io); }),
       {K::invalidInput, "Failed to access audio file at /a.wav: disk gone",
        R"(fileAccessFailed("/a.wav", "disk gone"))", "/a.wav", "disk gone"}},
      {kindOf([] { throw ASRError::unsupportedPlatform("no ANE"); }),
       {K::unsupported, "no ANE", R"(unsupportedPlatform("no ANE"))", "no ANE", ""}},
      {kindOf([] { throw DiarizerError::modelDownloadFailed(); }),
       {K::downloadFailed, "Failed to download required models.", "modelDownloadFailed", "", ""}},
      {kindOf([] { throw DiarizerError::invalidArrayBounds(); }),
       {K::invalidInput, "Array bounds exceeded for zero-copy view.", "invalidArrayBounds", "", ""}},
      {kindOf([] { throw TTSError::modelNotFound("kokoro"); }),
       {K::modelNotFound, "Model kokoro not found", R"(modelNotFound("kokoro"))", "kokoro", ""}},
      {kindOf([] { throw TTSError::corruptedModel("kokoro"); }),
       {K::modelLoadFailed, "Model kokoro is corrupted", R"(corruptedModel("kokoro"))", "kokoro", ""}},
      {kindOf([] { throw AudioFileError::openFailed("/a.wav", "no such file"); }),
       {K::invalidInput, "The audio file \"/a.wav\" couldn't be opened: no such file",
        R"(openFailed("/a.wav", "no such file"))", "/a.wav", "no such file"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.caught.kind, c.expected.kind) << c.expected.description;
    EXPECT_EQ(c.caught.description, c.expected.description);
    EXPECT_EQ(c.caught.fullForm, c.expected.fullForm);
    EXPECT_EQ(c.caught.subject, c.expected.subject) << c.expected.description;
    EXPECT_EQ(c.caught.reason, c.expected.reason) << c.expected.description;
  }
  // The family type and the platform base still catch it.
  EXPECT_THROW(throw TTSError::downloadFailed("x"), TTSError);
  EXPECT_EQ(platform::describe(std::make_exception_ptr(TTSError::downloadFailed("x"))), "Download failed: x");
}

}  // namespace engine_error_test
}  // namespace
}  // namespace sonveil
