#include "whisper/coreml_encoder/coreml_encoder.h"

#include <stdexcept>
#include <vector>

#include "platform/coreml/ml_model.h"

namespace pelk {

namespace {

std::string dimsText(const std::vector<int64_t>& shape) {
  std::string s = "[";
  for (size_t i = 0; i < shape.size(); ++i) s += (i ? ", " : "") + (shape[i] < 0 ? "?" : std::to_string(shape[i]));
  return s + "]";
}

bool isFloat(coreml::DataType t) { return t != coreml::DataType::Int32; }

}  // namespace

CoreMLEncoder::~CoreMLEncoder() = default;

std::unique_ptr<CoreMLEncoder> CoreMLEncoder::load(const std::filesystem::path& folder, const EncoderShape& expected) {
  std::shared_ptr<coreml::MLModel> model = coreml::MLModel::load(folder);
  const coreml::MLModelDescription& d = model->modelDescription();
  if (d.inputs.size() != 1 || d.outputs.size() != 1 || !d.states.empty()) {
    throw std::runtime_error("an encoder has one input and one output; this model has " +
                             std::to_string(d.inputs.size()) + " inputs, " + std::to_string(d.outputs.size()) +
                             " outputs and " + std::to_string(d.states.size()) + " states");
  }
  const coreml::MLFeatureDescription& in = d.inputs.front();
  const coreml::MLFeatureDescription& out = d.outputs.front();
  const std::vector<int64_t> melShape = {1, expected.mels, 2 * expected.frames};
  if (in.kind != "MultiArray" || !isFloat(in.dataType) || !in.acceptsShape(melShape)) {
    throw std::runtime_error("input '" + in.name + "' is " + dimsText(in.shape) + ", the model's log-mel is " +
                             dimsText(melShape));
  }
  const std::vector<int64_t> stateShape = {1, expected.frames, expected.width};
  bool fits = out.kind == "MultiArray" && isFloat(out.dataType) && out.shape.size() == stateShape.size();
  for (size_t k = 0; fits && k < stateShape.size(); ++k) fits = out.shape[k] < 0 || out.shape[k] == stateShape[k];
  if (!fits) {
    throw std::runtime_error("output '" + out.name + "' is " + dimsText(out.shape) + ", the model's encoder states are " +
                             dimsText(stateShape));
  }
  std::unique_ptr<CoreMLEncoder> encoder(new CoreMLEncoder());
  encoder->model_ = std::move(model);
  encoder->shape_ = expected;
  encoder->input_ = in.name;
  encoder->output_ = out.name;
  return encoder;
}

void CoreMLEncoder::encode(int64_t melFrames, int64_t mels, const float* mel, float* out) const {
  if (mels != shape_.mels || melFrames != 2 * shape_.frames) {
    throw std::runtime_error("log-mel of " + std::to_string(mels) + " x " + std::to_string(melFrames) +
                             ", the encoder takes " + std::to_string(shape_.mels) + " x " +
                             std::to_string(2 * shape_.frames));
  }
  const coreml::MLMultiArray::Shape inShape = {1, mels, melFrames};
  const coreml::MLMultiArray::Shape outShape = {1, shape_.frames, shape_.width};
  // Both wrap the library's buffers: the runtime reads the mel and writes the states in place.
  auto input = coreml::MLMultiArray::wrap(const_cast<float*>(mel), inShape, coreml::DataType::Float32,
                                          coreml::MLMultiArray::contiguousStrides(inShape));
  auto states = coreml::MLMultiArray::wrap(out, outShape, coreml::DataType::Float32,
                                           coreml::MLMultiArray::contiguousStrides(outShape));
  coreml::MLPredictionOptions options;
  options.outputBackings[output_] = states;
  model_->prediction(coreml::MLDictionaryFeatureProvider({{input_, coreml::MLFeatureValue(input)}}), options);
}

}  // namespace pelk
