#pragma once

#include <functional>
#include <memory>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"

namespace sonveil {

// Runs one model call on its inputs. A stream takes one for tests that stand between a model and
// the stream (a failing call, a call that waits); empty runs the model's own prediction.
using StreamingPrediction = std::function<std::shared_ptr<coreml::MLDictionaryFeatureProvider>(
    const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs)>;

// `prediction` when set, else the model's own prediction.
std::shared_ptr<coreml::MLDictionaryFeatureProvider> predictWith(const StreamingPrediction& prediction,
                                                                 const coreml::MLModel& model,
                                                                 std::shared_ptr<const coreml::MLFeatureProvider> inputs);

}  // namespace sonveil
