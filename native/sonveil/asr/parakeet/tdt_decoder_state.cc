#include "sonveil/asr/parakeet/tdt_decoder_state.h"

#include <cstdlib>

#include "platform/base/error.h"
#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"

namespace sonveil {

TdtDecoderState::TdtDecoderState(int64_t decoderLayers) {
  const coreml::MLMultiArray::Shape shape{decoderLayers, 1, hiddenSize};
  hiddenState = ANEMemoryUtils::createAlignedArray(shape, coreml::DataType::Float32, true);
  cellState = ANEMemoryUtils::createAlignedArray(shape, coreml::DataType::Float32, true);
  resetData(*hiddenState, 0);
  resetData(*cellState, 0);
}

TdtDecoderState TdtDecoderState::make(int64_t decoderLayers) {
  try {
    return TdtDecoderState(decoderLayers);
  } catch (const std::exception& e) {
    const std::string message = "Failed to allocate decoder state: " + platform::describe(e);
    AppLogger("TDT").fault(message);
    std::abort();
  }
}

TdtDecoderState TdtDecoderState::deepCopy(const TdtDecoderState& source) {
  TdtDecoderState copy;
  copy.hiddenState = coreml::MLMultiArray::make(source.hiddenState->shape(), coreml::DataType::Float32);
  copy.cellState = coreml::MLMultiArray::make(source.cellState->shape(), coreml::DataType::Float32);
  copyData(*copy.hiddenState, *source.hiddenState);
  copyData(*copy.cellState, *source.cellState);
  copy.lastToken = source.lastToken;
  copy.timeJump = source.timeJump;
  return copy;
}

void TdtDecoderState::update(const coreml::MLFeatureProvider& output) {
  if (auto h = output.featureValue("h_out"); h && h->multiArrayValue()) hiddenState = h->multiArrayValue();
  if (auto c = output.featureValue("c_out"); c && c->multiArrayValue()) cellState = c->multiArrayValue();
}

}  // namespace sonveil
