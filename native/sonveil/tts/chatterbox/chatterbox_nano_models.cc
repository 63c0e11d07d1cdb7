#include "sonveil/tts/chatterbox/chatterbox_nano_models.h"

#include "sonveil/hub/model_loader.h"
#include "sonveil/tts/chatterbox/chatterbox_internal.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_model_names.h"

namespace sonveil {
namespace {

namespace NanoNames = ModelNames::ChatterboxNano;

const AppLogger& nanoModelsLogger() {
  static const AppLogger instance("ChatterboxNanoModels");
  return instance;
}

using chatterbox_detail::str;

}  // namespace

void ChatterboxNanoModels::ensureAuxAssets(const std::filesystem::path& repoDir,
                                           const platform::CancellationToken& cancel) {
  ChatterboxMLSupport::fetchMissingAuxFiles(repoDir, Repo::chatterboxNano, NanoNames::auxFiles(), "chatterbox-nano ",
                                            nanoModelsLogger(), cancel);
}

ChatterboxNanoModels ChatterboxNanoModels::load(const std::optional<std::filesystem::path>& directory,
                                                ChatterboxNanoOutputCapacity capacity,
                                                const ProgressHandler& progressHandler,
                                                const platform::CancellationToken& cancel) {
  const bool extended = capacity == ChatterboxNanoOutputCapacity::extended;
  std::set<std::string> needed = NanoNames::requiredModels(capacity);
  needed.insert(NanoNames::auxFiles().begin(), NanoNames::auxFiles().end());
  ChatterboxNanoModels models;
  models.capacity = capacity;
  models.repoDir = ModelLoader::ensureFolder(
      {.repo = Repo::chatterboxNano,
       .root = directory ? *directory : ChatterboxMLSupport::defaultModelsRoot(),
       .variant = extended ? std::optional<std::string>("extended") : std::nullopt,
       .requiredFiles = std::move(needed),
       .foundMessage = "Chatterbox Nano assets found in cache at ",
       .downloadMessage = "Downloading Chatterbox Nano CoreML assets from HuggingFace\u2026",
       .afterDownload = [&](const std::filesystem::path& repoDir) { ensureAuxAssets(repoDir, cancel); }},
      nanoModelsLogger(), progressHandler, cancel);
  const auto& dir = models.repoDir;
  ChatterboxMLSupport::openStages(models, NanoNames::prefillFile, NanoNames::decodeFile,
                                  extended ? NanoNames::flowFileExtended : NanoNames::flowFile,
                                  extended ? NanoNames::vocoderFileExtended : NanoNames::vocoderFile, cancel);

  ChatterboxMLSupport::loadAuxWithRecovery(
      dir, NanoNames::auxFiles(), nanoModelsLogger(), [&] { ensureAuxAssets(dir, cancel); },
      [&] {
        auto tokenizer = std::make_shared<const ChatterboxNanoTokenizer>(
            dir / str(NanoNames::vocabFile), dir / str(NanoNames::mergesFile), dir / str(NanoNames::addedTokensFile));
        auto tables = std::make_shared<const ChatterboxTables::Nano>(ChatterboxTables::Nano::load(dir / str(NanoNames::tablesFile)));
        auto voice = std::make_shared<const ChatterboxTables::Voice>(
            ChatterboxTables::loadVoice(dir / str(NanoNames::defaultVoiceFile)));
        ChatterboxTables::validate(*tables, *voice);
        tokenizer->validate(tables->textEmb.rows);
        models.tokenizer = std::move(tokenizer);
        models.tables = std::move(tables);
        models.voice = std::move(voice);
      });
  return models;
}

}  // namespace sonveil
