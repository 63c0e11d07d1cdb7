#pragma once

// Turns the protobuf ML Program of a model package into the tree model.mil is printed from
// (internal to the runtime; the tests' package writer uses the opset table).

#include <filesystem>
#include <set>
#include <string>

#include "platform/coreml/mil_program.h"

namespace coreml::spec::mil {
class Program;
}

namespace coreml::rt {

// Opsets of the format ("CoreML5" ... "CoreML9") and their model.mil tags ("ios15" ...);
// empty when unknown.
std::string opsetTag(const std::string& opset);
std::string opsetForTag(const std::string& tag);
// The lowest model format version that allows an opset (0 when unknown).
int specVersionForOpset(const std::string& opset);

// Throws MLModelError(invalidModel) "Invalid model package: <message>".
[[noreturn]] void invalidPackage(const std::string& message);

// Converts and checks a program: versions and opsets, names (valid, bound before use),
// types, immediate values against their shapes, blob references (`@model_path/weights/FILE`
// with FILE a regular file in `modelFolder`/weights, offsets and sizes inside it), nesting
// depth. Blob file names used are added to `blobFiles`. Throws MLModelError(invalidModel).
mil::Program programFromSpec(const spec::mil::Program& program, int specificationVersion,
                             const std::filesystem::path& modelFolder, std::set<std::string>* blobFiles);

}  // namespace coreml::rt
