#pragma once

#include <filesystem>
#include <string>

namespace pelk {

// Writes the audio encoder of a whisper model file (f32 or f16 weights) as a compiled model
// folder that computes what whisper.cpp's own encoder computes from the same weights: two
// convolutions with GELU, the positional embedding, the attention blocks and the final norm.
// Input "logmel_data" [1, mels, 2 x audio context], output "output" [1, audio context, audio
// state]. f16 weights stay f16 in the folder. Throws std::runtime_error naming what is wrong.
void writeEncoderFolder(const std::string& modelPath, const std::filesystem::path& folder);

}  // namespace pelk
