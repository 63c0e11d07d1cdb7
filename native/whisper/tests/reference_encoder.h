#pragma once

#include <string>
#include <vector>

namespace pelk::testing {

// whisper's audio encoder written out plainly in double precision from a model file's weights,
// as the yardstick for the compiled encoder: `mel` is [mels][2 x frames], the result
// [frames][width].
std::vector<float> referenceEncoder(const std::string& modelPath, const std::vector<float>& mel);

}  // namespace pelk::testing
