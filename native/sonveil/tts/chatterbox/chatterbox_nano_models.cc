#include "sonveil/tts/chatterbox/chatterbox_nano_models.h"

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"

namespace sonveil {
namespace {

namespace Names = ModelNames::ChatterboxNano;

const AppLogger& logger() {
  static const AppLogger instance("ChatterboxNanoModels");
  return instance;
}

std::string str(std::string_view v) { return std::string(v); }

}  // namespace

void ChatterboxNanoModels::ensureAuxAssets(const std::filesystem::path& repoDir,
                                           const platform::CancellationToken& cancel) {
  ChatterboxMLSupport::fetchMissingAuxFiles(repoDir, Repo::chatterboxNano, Names::auxFiles(), "chatterbox-nano ",
                                            logger(), cancel);
}

ChatterboxNanoModels ChatterboxNanoModels::load(const std::optional<std::filesystem::path>& directory,
                                                ChatterboxNanoOutputCapacity capacity,
                                                const ProgressHandler& progressHandler,
                                                const platform::CancellationToken& cancel) {
  const bool extended = capacity == ChatterboxNanoOutputCapacity::extended;
  ChatterboxMLSupport::CacheRequest request{
      Repo::chatterboxNano,
      directory ? *directory : ChatterboxMLSupport::defaultModelsRoot(),
      extended ? std::optional<std::string>("extended") : std::nullopt,
      Names::requiredModels(capacity),
      Names::auxFiles(),
      "Downloading Chatterbox Nano CoreML assets from HuggingFace\u2026",
      "Chatterbox Nano assets found in cache at ",
      "chatterbox-nano ",
  };
  ChatterboxNanoModels models;
  models.capacity = capacity;
  models.repoDir = ChatterboxMLSupport::ensureCache(request, logger(), progressHandler, cancel);
  const auto& dir = models.repoDir;

  cancel.checkCancelled();
  models.prefill = ChatterboxMLSupport::loadModel(dir / str(Names::prefillFile));
  models.decode = ChatterboxMLSupport::loadModel(dir / str(Names::decodeFile));
  models.flow = ChatterboxMLSupport::loadModel(dir / str(extended ? Names::flowFileExtended : Names::flowFile));
  models.vocoder = ChatterboxMLSupport::loadModel(dir / str(extended ? Names::vocoderFileExtended : Names::vocoderFile));
  cancel.checkCancelled();

  ChatterboxMLSupport::loadAuxWithRecovery(
      dir, Names::auxFiles(), logger(), [&] { ensureAuxAssets(dir, cancel); },
      [&] {
        auto tokenizer = std::make_shared<const ChatterboxNanoTokenizer>(
            dir / str(Names::vocabFile), dir / str(Names::mergesFile), dir / str(Names::addedTokensFile));
        auto tables = std::make_shared<const ChatterboxTables::Nano>(ChatterboxTables::Nano::load(dir / str(Names::tablesFile)));
        auto voice = std::make_shared<const ChatterboxTables::Voice>(
            ChatterboxTables::loadVoice(dir / str(Names::defaultVoiceFile)));
        ChatterboxTables::validate(*tables, *voice);
        tokenizer->validate(tables->textEmb.rows);
        models.tokenizer = std::move(tokenizer);
        models.tables = std::move(tables);
        models.voice = std::move(voice);
      });
  return models;
}

}  // namespace sonveil
