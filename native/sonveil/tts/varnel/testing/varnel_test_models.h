#pragma once

// Contract models of the Varnel engine whose outputs follow their inputs:
// - the text model gives duration = table[id], "d" = the id in all 224 channels and "asr_tok"
//   = 0 in all 512 channels;
// - the acoustic model gives audio[i] = noise[i] + the mean of "en" at frame i / 600 (so the id of
//   the token spoken at that frame), shaped [1, 1, T x 600] or, with `framesFirst`,
//   [T, 600, 1].

#include <filesystem>
#include <vector>

namespace sonveil::testing {

void writeVarnelTextModel(const std::filesystem::path& folder, const std::vector<float>& durationTable);
void writeVarnelAcousticModel(const std::filesystem::path& folder, bool framesFirst = false);

}  // namespace sonveil::testing
