#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

// Stateless helpers the streaming engines share. The lists they change belong to the calling
// engine, which runs them inside its own serialized operations.
struct StreamingAsrUtils {
  // Appends the buffer's samples in the converter's target format (extracted as they are when
  // the buffer already has that format). A conversion failure is thrown and appends nothing.
  static void appendAudio(const AudioPCMBuffer& buffer, const AudioConverter& converter,
                          std::vector<float>& audioBuffer);

  static void resetSharedState(std::vector<float>& audioBuffer, std::vector<int64_t>& accumulatedTokenIds,
                               int& processedChunks);

  // Flushes the last partial chunk: pads the list with zeros to `chunkSamples`, runs
  // `processChunk` on the first `chunkSamples` samples and then empties the list (samples beyond
  // one chunk are dropped). False when the list was empty. When `processChunk` throws, the error
  // is passed on and the list keeps its samples, padding included.
  static bool processRemainingAudio(std::vector<float>& audioBuffer, std::size_t chunkSamples,
                                    const std::function<void(std::span<const float>)>& processChunk);

  static std::string decodeTokens(std::span<const int64_t> tokenIds, const Tokenizer& tokenizer);
};

}  // namespace sonveil
