#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sonveil {

// The embedding tables of the multilingual engine, the Nano tables and one voice, read from
// safetensors files and checked against the model dimensions.
struct ChatterboxTables {
  // A two-dimensional float tensor, row-major.
  struct Table {
    int64_t rows = 0;
    int64_t cols = 0;
    std::vector<float> values;

    const float* row(int64_t r) const { return values.data() + r * cols; }
  };

  struct Nano {
    Table textEmb;    // "text_emb": 768 wide, at least 50276 rows
    Table speechEmb;  // "speech_emb": 768 wide, at least 6563 rows

    // Reads "text_emb", then "speech_emb".
    static Nano load(const std::filesystem::path& tablesURL);
  };

  struct Voice {
    Table condEmb;                     // "t3_cond_emb": rows enter the transformer input as they are
    std::vector<int32_t> promptTokens; // "prompt_token" (I32)
    Table promptFeat;                  // "prompt_feat": two 80-wide frames per prompt token
    std::vector<float> embedding;      // "embedding": 192 speaker values
  };

  Table textEmb;    // "text_emb"
  Table speechEmb;  // "speech_emb"
  Table textPos;    // "text_pos_emb"
  Table speechPos;  // "speech_pos_emb"

  static ChatterboxTables load(const std::filesystem::path& tablesURL);
  static Voice loadVoice(const std::filesystem::path& voiceURL);

  // Tables first, then the voice; ChatterboxError::malformedAsset on the first miss.
  static void validate(const ChatterboxTables& tables, const Voice& voice);
  static void validate(const Nano& tables, const Voice& voice);
};

}  // namespace sonveil
