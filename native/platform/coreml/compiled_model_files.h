#pragma once

// The files of a compiled model folder that describe the model: metadata.json and
// coremldata.bin. Written by the package compiler and by the tests' model-folder writer; the
// runtime reads coremldata.bin for the default values of optional inputs.

#include <filesystem>
#include <map>
#include <string>

namespace coreml::spec {
class ModelDescription;
}

namespace coreml::rt {

// metadata.json text. A multi-function description lists its functions under "functions"
// (with their schemas) and describes the default function at the top level.
std::string metadataJsonText(const spec::ModelDescription& description, int specificationVersion,
                             const std::map<std::string, int>& opHistogram);

// coremldata.bin: the serialized description inside the compiler's small header.
std::string coremlDataBytes(const spec::ModelDescription& description);

// analytics/coremldata.bin: the compiler's analytics record, unused here; written (in the same
// container, empty) so compiled folders have the complete layout.
std::string analyticsDataBytes();

// Reads the description back from coremldata.bin. Throws MLModelError(invalidModel) when the
// file cannot be read or holds no description.
void readCoremlData(const std::filesystem::path& file, spec::ModelDescription* description);

}  // namespace coreml::rt
