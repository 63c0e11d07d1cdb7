#pragma once

#include <string>

namespace pelk {

// The compiled Core ML encoder that belongs beside a model file: the path cut at its last "."
// (wherever it stands), a trailing quantisation suffix such as "-q5_0" removed, then
// "-encoder.mlmodelc" appended.
std::string encoderPathFor(const std::string& modelPath);

// Threads for every library call: keep two hardware threads free on mid-size machines, never
// more than 8, at least 1.
int threadCountFor(unsigned hardwareThreads);

}  // namespace pelk
