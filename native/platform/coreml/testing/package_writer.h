#pragma once

// Writes ML Program packages (NAME.mlpackage) for tests: the model.mil text of a program is
// turned into the protobuf model spec a converter would have written.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace coreml::testing {

// Writes `size` bytes to `file`, replacing it; throws std::runtime_error when that fails.
void writeBytes(const std::filesystem::path& file, const void* data, size_t size);

// `description` is a serialized model description; `weights` the blob storage file the
// program's BLOBFILE values point into.
void writeModelPackage(const std::filesystem::path& folder, const std::string& milText, const std::string& description,
                       int specificationVersion, const std::vector<uint8_t>& weights);

}  // namespace coreml::testing
