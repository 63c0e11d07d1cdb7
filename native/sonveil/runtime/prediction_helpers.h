#pragma once

#include <future>
#include <memory>
#include <vector>

#include "platform/coreml/ml_model.h"

namespace sonveil {

// The model's asynchronous prediction; its output, or its error from get().
std::future<std::shared_ptr<coreml::MLDictionaryFeatureProvider>> compatPrediction(
    const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> input,
    coreml::MLPredictionOptions options = {});

namespace LogitsArgmax {

// Index of the largest class (the first of equal maxima) of each of the first `frames` frames
// of batch 0 of (batch, frame, class) logits. Throws ASRError::processingFailed for logits with
// fewer than three dimensions, non-contiguous classes, or `frames` outside 0..dim(1).
std::vector<int> argmaxPerFrame(const coreml::MLMultiArray& logits, int frames);

}  // namespace LogitsArgmax

}  // namespace sonveil

namespace sonveil {

// The Core ML names the engines' prediction code uses unqualified.
using coreml::DataType;
using coreml::MLDictionaryFeatureProvider;
using coreml::MLFeatureValue;
using coreml::MLMultiArray;
using coreml::MLMultiArrayPtr;

}  // namespace sonveil
