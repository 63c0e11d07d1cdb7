#pragma once

#include <cstdint>
#include <string>

namespace pelk::testing {

// A small whisper model whose encoder is a real network (weights drawn from a fixed seed) and
// whose decoder reads the encoder through cross-attention:
// - The final encoder norm sets dimension `switchDimension()` of every frame to about +3 (or -3
//   when `flipped`) whatever the audio, and the decoder's cross-attention (uniform over the
//   frames) carries the mean frame into its state, that dimension strongly. Position 3 then
//   emits " hello" for +3 and " bye" for -3; position 4 emits " w\xC3\xB6rld"; position 5 ends
//   the text. So an encoder that computes the model's network transcribes kHelloText, and one
//   whose states point the other way transcribes kByeText.
// - Tokens kProbeToken + i have one-hot embeddings on dimension i, so the logits of the first
//   decoded token expose the decoder's whole state, which moves with the mean encoder frame.
// - The mel filters pick one FFT bin each, so audio with a moving pitch gives a varied log-mel.
struct EncoderModelSpec {
  int32_t frames = 32;  // audio context; the log-mel window is twice as long
  int32_t width = 64;
  int32_t heads = 4;
  int32_t layers = 2;
  // f16 matrices (ftype 1) as published models have; whisper.cpp's own encoder runs only those.
  // With all weights f32, only the compiled encoder can run the model.
  bool half = true;
  bool flipped = false;  // encoder states point the other way along the switch dimension
  uint32_t seed = 1;
};

inline constexpr const char* kHelloText = " hello w\xC3\xB6rld";
inline constexpr const char* kByeText = " bye w\xC3\xB6rld";
inline constexpr int kProbeToken = 100;
inline constexpr int32_t kEncoderModelMels = 80;

inline int32_t switchDimension(const EncoderModelSpec& spec) { return spec.width - 4; }

// Throws std::runtime_error when the file cannot be written.
void writeEncoderWhisperModel(const std::string& path, const EncoderModelSpec& spec = {});

}  // namespace pelk::testing
