#include <system_error>

#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace nemotronNames = ModelNames::NemotronStreaming;

namespace {

bool fileExists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace

void StreamingNemotronAsrManager::loadModels(const std::filesystem::path& folder) {
  logger_.info("Loading Nemotron CoreML models from " + folder.string() + "...");
  const std::filesystem::path metadata = folder / nemotronNames::metadata;
  if (fileExists(metadata)) {
    NemotronStreamingConfig loaded(metadata);
    // Refused before any array is shaped by it.
    loaded.validate();
    install(config_, loaded);
    logger_.info("Loaded config: " + std::to_string(loaded.chunkMs) + "ms chunks, " +
                 std::to_string(loaded.chunkMelFrames) + " mel frames");
  }
  const NemotronStreamingConfig config = this->config();
  install(melExtractor_, NemotronMelExtractor::standard(static_cast<int>(config.melFeatures)));

  const coreml::MLModelConfiguration configuration = mlConfiguration();
  installModels([&] { return ModelLoader::open(folder / nemotronNames::encoderInt8File, configuration); },
                folder / nemotronNames::decoderFile, folder / nemotronNames::jointFile, configuration);
  if (fileExists(folder / nemotronNames::decoderJointFile)) {
    install(decoderJoint_, ModelLoader::open(folder / nemotronNames::decoderJointFile, configuration));
    logger_.info("Loaded fused decoder_joint (B1) \u2014 merged inner-loop path enabled");
  }
  install(tokenizer_, std::make_shared<const Tokenizer>(folder / nemotronNames::tokenizer));

  resetStates();
  if (!encoderProducesNonZeroOutput()) {
    throw ASRError::encoderInstantiationFailed(
        "Nemotron int8 encoder returned all-zero output on a load-time probe \u2014 the ANE program did not "
        "instantiate (see CoreML ANEProgramProcessRequestDirect status=0x12). This is the iPadOS cold-start "
        "failure; re-download or update the encoder model.");
  }
  resetStates();
  logger_.info("Nemotron models loaded successfully (" + std::to_string(config.chunkMs) + "ms chunks).");
}

// An int8 encoder can load and still answer only zeros; such an encoder cannot hear anything.
bool StreamingNemotronAsrManager::encoderProducesNonZeroOutput() {
  struct Probe {
    std::shared_ptr<coreml::MLModel> encoder;
    std::shared_ptr<const MLDictionaryFeatureProvider> inputs;
    Prediction prediction;
  };
  const Probe probe = lock_.locked([&](EngineLock::Hold&) {
    if (!encoder_ || !caches_.complete()) throw ASRError::notInitialized();
    auto mel = MLMultiArray::make({1, config_.melFeatures, config_.totalMelFrames}, DataType::Float32);
    float* values = mel->data<float>();
    for (int64_t k = 0; k < mel->count(); ++k) values[k] = static_cast<float>(k % 17) * 0.01f + 0.1f;
    auto melLength = MLMultiArray::make({1}, DataType::Int32);
    melLength->data<int32_t>()[0] = static_cast<int32_t>(config_.totalMelFrames);
    auto inputs = std::make_shared<const MLDictionaryFeatureProvider>(std::map<std::string, MLFeatureValue>{
        {"mel", MLFeatureValue(mel)},
        {"mel_length", MLFeatureValue(melLength)},
        {"cache_channel", MLFeatureValue(caches_.channel)},
        {"cache_time", MLFeatureValue(caches_.time)},
        {"cache_len", MLFeatureValue(caches_.len)}});
    return Probe{encoder_, std::move(inputs), encoderPrediction_};
  });
  const auto output =
      probe.prediction ? probe.prediction(*probe.encoder, probe.inputs) : compatPrediction(*probe.encoder, probe.inputs).get();
  const MLMultiArrayPtr encoded = output->multiArray("encoded");
  if (!encoded) throw ASRError::processingFailed("Encoder probe produced no `encoded` output");
  const bool raw = encoded->dataType() == DataType::Float32 && encoded->isContiguous();
  for (int64_t i = 0; i < encoded->count(); ++i) {
    // -0 == 0: negative zeros count as silence too.
    const float value = raw ? encoded->data<float>()[i] : static_cast<float>(encoded->value(i));
    if (value != 0.0f) return true;
  }
  return false;
}

}  // namespace sonveil
