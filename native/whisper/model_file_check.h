#pragma once

#include <optional>
#include <string>

namespace pelk {

// What makes a file no complete whisper model, or none. The library loads a file cut short
// before its tensors as an empty model (and one cut inside its last tensor as a whole one),
// which then aborts on the first request; this walks the file's layout (header, mel filters,
// vocabulary, tensor records) and wants at least one tensor and every tensor's data present.
std::optional<std::string> modelFileProblem(const std::string& path);

}  // namespace pelk
