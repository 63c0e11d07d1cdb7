#include "sonveil/tts/chatterbox/chatterbox_tables.h"

#include "sonveil/tts/chatterbox/chatterbox_constants.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_constants.h"
#include "sonveil/tts/chatterbox/safetensors_file.h"

namespace sonveil {
namespace {

bool fits(const ChatterboxTables::Table& t, int64_t width, int64_t minRows) {
  return t.cols == width && t.rows >= minRows;
}

void validateVoice(const ChatterboxTables::Voice& voice, int64_t width) {
  const auto promptRows = 2 * static_cast<int64_t>(voice.promptTokens.size());
  if (voice.condEmb.cols != width || voice.promptFeat.cols != 80 || voice.promptFeat.rows > 1000 ||
      voice.promptFeat.rows != promptRows || voice.embedding.size() != 192) {
    throw ChatterboxError::malformedAsset("voice dimensions mismatch");
  }
}

}  // namespace

ChatterboxTables ChatterboxTables::load(const std::filesystem::path& tablesURL) {
  SafetensorsFile file(tablesURL);
  ChatterboxTables tables;
  tables.textEmb = file.table("text_emb");
  tables.speechEmb = file.table("speech_emb");
  tables.textPos = file.table("text_pos_emb");
  tables.speechPos = file.table("speech_pos_emb");
  return tables;
}

ChatterboxTables::Nano ChatterboxTables::Nano::load(const std::filesystem::path& tablesURL) {
  SafetensorsFile file(tablesURL);
  Nano tables;
  tables.textEmb = file.table("text_emb");
  tables.speechEmb = file.table("speech_emb");
  return tables;
}

ChatterboxTables::Voice ChatterboxTables::loadVoice(const std::filesystem::path& voiceURL) {
  SafetensorsFile file(voiceURL);
  Voice voice;
  voice.condEmb = file.table("t3_cond_emb");
  voice.promptFeat = file.table("prompt_feat");
  voice.promptTokens = file.int32Values("prompt_token");
  voice.embedding = file.table("embedding").values;
  return voice;
}

void ChatterboxTables::validate(const ChatterboxTables& tables, const Voice& voice) {
  using C = ChatterboxConstants;
  constexpr int64_t width = C::hiddenSize;
  if (!fits(tables.textEmb, width, C::textVocabSize) || !fits(tables.speechEmb, width, C::outputVocabSize) ||
      !fits(tables.textPos, width, C::prefillLength) || !fits(tables.speechPos, width, C::maxContext)) {
    throw ChatterboxError::malformedAsset("tables dimensions mismatch");
  }
  validateVoice(voice, width);
}

void ChatterboxTables::validate(const Nano& tables, const Voice& voice) {
  using C = ChatterboxNanoConstants;
  constexpr int64_t width = C::hiddenSize;
  if (!fits(tables.textEmb, width, C::textVocabSize) || !fits(tables.speechEmb, width, C::outputVocabSize)) {
    throw ChatterboxError::malformedAsset("tables dimensions mismatch");
  }
  validateVoice(voice, width);
}

}  // namespace sonveil
