#pragma once

#include <string>

namespace pelk {

// With the Neural Engine option: lets the library load the compiled encoder beside the model,
// which must fit the shapes in the model file's header. Refusals and failed encodes reach the
// log callback as errors about Core ML, so a refused folder ends start-up as a failed Core ML
// load. A header that cannot be read arms nothing: loading the model fails then anyway.
void armAneEncoder(const std::string& modelPath, int threads);

// The threads the compiled encoder runs on from the next encode.
void setAneEncoderThreads(int threads);

// Whether the compiled encoder failed since the last call (the library ran on with zeros).
bool aneEncoderFailed();

}  // namespace pelk
