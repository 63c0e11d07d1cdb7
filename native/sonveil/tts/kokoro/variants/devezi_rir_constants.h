#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/runtime/tts_types.h"

namespace sonveil {

// Fixed numbers and file names shared by Kokoro synthesis and its front-end assets.
struct DeveziRirConstants {
  static constexpr int sampleRate = 24000;
  static constexpr int maxInputTokens = 512;
  // Unicode scalars of one pass: the input tokens minus the two boundary tokens.
  static constexpr int maxPhonemeLength = 510;
  static constexpr std::int32_t bosTokenIdInt32 = 0;
  static constexpr std::int32_t eosTokenIdInt32 = 0;
  // One voice-pack row per phoneme count 1...510, 256 floats each.
  static constexpr int voicePackRows = 510;
  static constexpr int voicePackCols = 256;
  static constexpr int maxAcousticFrames = 2000;
  static constexpr float defaultSpeed = 1.0f;

  static constexpr std::string_view defaultVoice = TtsConstants::recommendedVoice;
  static constexpr std::string_view defaultVoiceMandarin = "zf_001";
  static constexpr std::string_view defaultVoiceJapanese = "jf_alpha";
  static constexpr std::string_view defaultVoiceFrench = "ff_siwis";
  // The first entry of spanishVoices().
  static std::string_view defaultVoiceSpanish();

  // The published model's voice ids, in ascending byte order. These lists only feed the
  // "available" text of a voiceNotFound error.
  static const std::vector<std::string>& englishVoices();
  static const std::vector<std::string>& mandarinVoices();
  static const std::vector<std::string>& japaneseVoices();
  static const std::vector<std::string>& spanishVoices();
  static const std::vector<std::string>& frenchVoices();

  // Front-end assets in the Kokoro hub repository. Repository folders derive from the
  // catalogue rows; a "Remote" name is the file's name in that folder.
  static std::string g2pRemoteRepo();        // the Kokoro hub repository id
  static std::string g2pRemoteSubdir();      // <Mandarin sub-path>/assets
  static std::string g2pwRemoteSubdir();     // <Mandarin sub-path>/g2pw
  static std::string japaneseG2PRemoteSubdir();  // <Japanese sub-path>/assets
  static constexpr std::string_view g2pSubdir = "g2p";
  static constexpr std::string_view g2pPinyinSingleFile = "pinyin_single.bin";
  static constexpr std::string_view g2pPinyinSingleRemoteFile = g2pPinyinSingleFile;
  static constexpr std::string_view g2pPinyinPhrasesFile = "pinyin_phrases.bin";
  static constexpr std::string_view g2pPinyinPhrasesRemoteFile = g2pPinyinPhrasesFile;
  static constexpr std::string_view jiebaHmmStartFile = "jieba_hmm_start.bin";
  static constexpr std::string_view jiebaHmmStartRemoteFile = jiebaHmmStartFile;
  static constexpr std::string_view jiebaHmmTransFile = "jieba_hmm_trans.bin";
  static constexpr std::string_view jiebaHmmTransRemoteFile = jiebaHmmTransFile;
  static constexpr std::string_view jiebaHmmEmitFile = "jieba_hmm_emit.bin";
  static constexpr std::string_view jiebaHmmEmitRemoteFile = jiebaHmmEmitFile;
  static constexpr std::string_view g2pwSubdir = "g2pw";
  static constexpr std::string_view g2pwModelBundle = "g2pw.mlmodelc";
  static constexpr std::string_view g2pwVocabFile = "vocab.txt";
  static constexpr std::string_view g2pwVocabRemoteFile = g2pwVocabFile;
  static constexpr std::string_view g2pwPolyphonicCharsFile = "POLYPHONIC_CHARS.txt";
  static constexpr std::string_view g2pwPolyphonicCharsRemoteFile = g2pwPolyphonicCharsFile;
  static constexpr std::string_view japaneseSystemDictionaryFile = "sys.dic";
  static constexpr std::string_view japaneseUnknownDictionaryFile = "unk.dic";
  static constexpr std::string_view japaneseCharCategoryFile = "char.bin";
  static constexpr std::string_view japaneseConnectionMatrixFile = "matrix.bin";
  static constexpr std::string_view japaneseWordListFile = "ja_words.txt";
  // The Japanese asset set fetched together, in this order.
  static const std::vector<std::string>& japaneseG2PFiles();
  static constexpr std::string_view frenchLexiconCacheFile = "fr_lexicon_cache.json";
  static constexpr std::string_view spanishLexiconCacheFile = "es_lexicon_cache.json";
};

}  // namespace sonveil
