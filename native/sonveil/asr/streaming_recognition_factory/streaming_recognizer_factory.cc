#include "sonveil/asr/streaming_recognition_factory/streaming_recognizer_factory.h"

#include <stdexcept>
#include <string>

#include "sonveil/asr/multilingual/multilingual_streaming_adapter.h"
#include "sonveil/asr/streaming/catalog/streaming_model_variant.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_streaming_adapter.h"

namespace sonveil {

const std::vector<std::string_view>& StreamingRecognizerFactory::engineNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (StreamingModelVariant variant : StreamingModelVariant::allCases()) out.push_back(variant.rawValue());
    out.push_back("nemotron-multilingual");
    out.push_back("parakeet-sliding-window");
    return out;
  }();
  return names;
}

std::unique_ptr<StreamingRecognizer> StreamingRecognizerFactory::make(std::string_view engineName,
                                                                      const StreamingRecognizerConfig& config) {
  if (engineName == "nemotron-multilingual") return std::make_unique<MultilingualStreamingAdapter>(config);
  if (engineName == "parakeet-sliding-window") return std::make_unique<SlidingWindowStreamingAdapter>(config);
  if (const auto variant = StreamingModelVariant::fromRawValue(engineName)) return variant->createRecognizer(config);
  std::string known;
  for (const auto name : engineNames()) known += (known.empty() ? "" : ", ") + std::string(name);
  throw std::invalid_argument("Unknown streaming recognition engine \"" + std::string(engineName) + "\" (known: " +
                              known + ")");
}

}  // namespace sonveil
