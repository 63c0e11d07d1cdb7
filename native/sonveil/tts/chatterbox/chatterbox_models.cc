#include "sonveil/tts/chatterbox/chatterbox_models.h"

#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/chatterbox/chatterbox_internal.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"

namespace sonveil {
namespace {

namespace Names = ModelNames::Chatterbox;

const AppLogger& modelsLogger() {
  static const AppLogger instance("ChatterboxModels");
  return instance;
}

using chatterbox_detail::str;

}  // namespace

std::filesystem::path ChatterboxModels::defaultCacheRoot() { return ChatterboxMLSupport::defaultModelsRoot(); }

void ChatterboxModels::ensureAuxAssets(const std::filesystem::path& repoDir, const platform::CancellationToken& cancel) {
  ChatterboxMLSupport::fetchMissingAuxFiles(repoDir, Repo::chatterbox, Names::auxFiles(), "chatterbox ", modelsLogger(),
                                            cancel);
}

ChatterboxModels ChatterboxModels::load(const std::optional<std::filesystem::path>& directory,
                                        const ProgressHandler& progressHandler,
                                        const platform::CancellationToken& cancel) {
  std::set<std::string> needed = Names::requiredModels();
  needed.insert(Names::auxFiles().begin(), Names::auxFiles().end());
  ChatterboxModels models;
  models.repoDir = ModelLoader::ensureFolder(
      {.repo = Repo::chatterbox,
       .root = directory ? *directory : defaultCacheRoot(),
       .requiredFiles = std::move(needed),
       .foundMessage = "Chatterbox assets found in cache at ",
       .downloadMessage = "Downloading Chatterbox Multilingual CoreML assets from HuggingFace\u2026",
       .afterDownload = [&](const std::filesystem::path& repoDir) { ensureAuxAssets(repoDir, cancel); }},
      modelsLogger(), progressHandler, cancel);
  const auto& dir = models.repoDir;
  ChatterboxMLSupport::openStages(models, Names::prefillFile, Names::decodeFile, Names::flowFile, Names::vocoderFile,
                                  cancel);

  ChatterboxMLSupport::loadAuxWithRecovery(
      dir, Names::auxFiles(), modelsLogger(), [&] { ensureAuxAssets(dir, cancel); },
      [&] {
        auto tokenizer = std::make_shared<const ChatterboxTokenizer>(dir / str(Names::tokenizerFile));
        auto tables = std::make_shared<const ChatterboxTables>(ChatterboxTables::load(dir / str(Names::tablesFile)));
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
