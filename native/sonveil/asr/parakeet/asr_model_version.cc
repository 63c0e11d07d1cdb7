#include "sonveil/asr/parakeet/asr_model_version.h"

#include "sonveil/runtime/operating_system_version.h"

#include <algorithm>
#include <atomic>

#include "sonveil/asr/common/asr_models_error.h"
#include "sonveil/hub/model_names.h"

namespace sonveil {

std::string_view AsrModelVersion::caseName() const noexcept {
  switch (*this) {
    case v2: return "v2";
    case v3: return "v3";
    case brisk: return "brisk";
    case summit: return "summit";
    case tessel2: return "tessel2";
    case tdtCtc110m: return "tdtCtc110m";
    case tdtJa: return "tdtJa";
  }
  return {};
}

Repo AsrModelVersion::repo() const noexcept {
  switch (*this) {
    case v2: return Repo::parakeetV2;
    case v3: return Repo::parakeetV3;
    case brisk: return Repo::parakeetBrisk;
    case summit: return Repo::parakeetSummit;
    case tessel2: return Repo::tessel2;
    case tdtCtc110m: return Repo::parakeetTdtCtc110m;
    case tdtJa: return Repo::parakeetJa;
  }
  return Repo::parakeetV3;
}

bool AsrModelVersion::isV3Family() const noexcept {
  return *this == v3 || *this == brisk || *this == summit || *this == tessel2;
}

int64_t AsrModelVersion::blankId() const noexcept {
  if (isV3Family()) return 8192;
  return *this == tdtJa ? 3072 : 1024;
}

std::optional<std::string_view> AsrModelVersion::messageName() const noexcept {
  if (*this == brisk) return "Parakeet Brisk";
  if (*this == tessel2) return "Tessel-2";
  return std::nullopt;
}

std::optional<std::string> AsrModelVersion::encoderFile(ParakeetEncoderPrecision precision) const {
  if (*this == tdtCtc110m) return std::nullopt;
  if (*this == v3) return std::string(precision.encoderFileName());
  return std::string(ModelNames::ASR::encoderFile);
}

std::string AsrModelVersion::decoderFile() const {
  return std::string(*this == tdtJa ? ModelNames::TDTJa::decoderFile : ModelNames::ASR::decoderFile);
}

std::string AsrModelVersion::jointFile() const {
  if (*this == tdtJa) return std::string(ModelNames::TDTJa::jointFile);
  return std::string(isV3Family() ? ModelNames::ASR::jointV3File : ModelNames::ASR::jointFile);
}

std::string AsrModelVersion::vocabularyFile() const {
  return std::string(*this == tdtJa ? ModelNames::TDTJa::vocabularyFile : ModelNames::ASR::vocabularyFile);
}

std::optional<std::string> AsrModelVersion::hubVariant(ParakeetEncoderPrecision precision) const {
  if (*this != v3) return std::nullopt;
  return std::string(precision.rawValue());
}

std::set<std::string> AsrModelVersion::requiredModels(ParakeetEncoderPrecision precision) const {
  switch (*this) {
    case v2: return ModelNames::ASR::requiredModels();
    case v3: return ModelNames::ASR::requiredModelsV3(precision);
    case brisk:
    case summit:
    case tessel2: return ModelNames::ASR::requiredModelsV3(ParakeetEncoderPrecision::int8);
    case tdtCtc110m: return ModelNames::ASR::requiredModelsFused();
    case tdtJa: return ModelNames::TDTJa::requiredModels();
  }
  return {};
}

std::string AsrModelVersion::pathMarker() const {
  if (*this == tdtCtc110m) return "parakeet-tdt-ctc-110m";
  if (*this == tdtJa) return "parakeet-ja";
  std::string marker = repo().name();
  for (size_t at; (at = marker.find("-coreml")) != std::string::npos;) marker.erase(at, 7);
  std::transform(marker.begin(), marker.end(), marker.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return marker;
}

namespace {
// -1: ask the system; 0 / 1: the answer a test set.
std::atomic<int> compressedEncoderOverride{-1};
}  // namespace

bool operatingSystemSupportsCompressedEncoders() {
  const int forced = compressedEncoderOverride.load();
  if (forced >= 0) return forced == 1;
  return OperatingSystemVersion::current().majorVersion >= 15;
}

void overrideCompressedEncoderSupportForTesting(std::optional<bool> supported) {
  compressedEncoderOverride.store(supported ? (*supported ? 1 : 0) : -1);
}

void checkPlatformSupport(AsrModelVersion version) {
  const auto name = version.messageName();
  if (!name || operatingSystemSupportsCompressedEncoders()) return;
  throw AsrModelsError::loadingFailed(std::string(*name) +
                                      " requires iOS 18 / macOS 15 (its compressed encoder uses iOS 18 Core ML ops). "
                                      "Use AsrModelVersion.summit on iOS 17 / macOS 14.");
}

}  // namespace sonveil
