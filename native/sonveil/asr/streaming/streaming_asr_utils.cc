#include "sonveil/asr/streaming/streaming_asr_utils.h"

namespace sonveil {

void StreamingAsrUtils::appendAudio(const AudioPCMBuffer& buffer, const AudioConverter& converter,
                                    std::vector<float>& audioBuffer) {
  const std::vector<float> samples = converter.resampleBuffer(buffer);
  audioBuffer.insert(audioBuffer.end(), samples.begin(), samples.end());
}

void StreamingAsrUtils::resetSharedState(std::vector<float>& audioBuffer,
                                         std::vector<int64_t>& accumulatedTokenIds, int& processedChunks) {
  audioBuffer.clear();
  accumulatedTokenIds.clear();
  processedChunks = 0;
}

bool StreamingAsrUtils::processRemainingAudio(std::vector<float>& audioBuffer, std::size_t chunkSamples,
                                              const std::function<void(std::span<const float>)>& processChunk) {
  if (audioBuffer.empty()) return false;
  if (audioBuffer.size() < chunkSamples) audioBuffer.resize(chunkSamples, 0.0f);
  // A copy: the engine may let appends into the list while the chunk waits for its model.
  const std::vector<float> chunk(audioBuffer.begin(), audioBuffer.begin() + static_cast<std::ptrdiff_t>(chunkSamples));
  processChunk(chunk);
  audioBuffer.clear();
  return true;
}

std::string StreamingAsrUtils::decodeTokens(std::span<const int64_t> tokenIds, const Tokenizer& tokenizer) {
  return tokenizer.decode(tokenIds);
}

}  // namespace sonveil
