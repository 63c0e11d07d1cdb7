#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_multi_array.h"

namespace sonveil::recognizer_inputs {

// Float32 [1, N] holding each sample times `scale`.
coreml::MLMultiArrayPtr scaledWaveform(std::span<const float> audio, float scale);
// Int32 [1] holding `value`.
coreml::MLMultiArrayPtr int32Scalar(int32_t value);
// Zero-filled Float32 [1, bucket, width] whose first frames × width values are the first ones of
// `features` in logical order.
coreml::MLMultiArrayPtr paddedFrames(const coreml::MLMultiArray& features, int64_t frames, int64_t bucket,
                                     int64_t width);
// The multi-array output `name`; ASRError::processingFailed(`missingMessage`) when absent.
coreml::MLMultiArrayPtr requiredOutput(const coreml::MLDictionaryFeatureProvider& outputs, const std::string& name,
                                       const std::string& missingMessage);
// The "features" the preprocessor makes of the waveform scaled by `scale`;
// ASRError::processingFailed naming the model when it makes none.
coreml::MLMultiArrayPtr preprocessedFeatures(const coreml::MLModel& preprocessor, std::span<const float> audio,
                                             float scale, const std::string& model);
// Dimension 1 of a features array of rank 3 at least; ASRError::processingFailed naming the
// model otherwise.
int64_t frameCount(const coreml::MLMultiArray& features, const std::string& model);

// Without spaces and tabs at both ends.
std::string trimSpacesAndTabs(const std::string& text);

}  // namespace sonveil::recognizer_inputs
