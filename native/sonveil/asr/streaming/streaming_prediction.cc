#include "sonveil/asr/streaming/streaming_prediction.h"

#include "sonveil/runtime/prediction_helpers.h"

namespace sonveil {

std::shared_ptr<coreml::MLDictionaryFeatureProvider> predictWith(const StreamingPrediction& prediction,
                                                                 const coreml::MLModel& model,
                                                                 std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
  return prediction ? prediction(model, std::move(inputs)) : compatPrediction(model, std::move(inputs)).get();
}

}  // namespace sonveil
