#pragma once

// Model packages (NAME.mlpackage: Manifest.json + Data/<author>/<files>) and their
// compilation into the compiled folder layout the runtime loads (internal to the runtime).

#include <filesystem>

namespace coreml::rt {

// Writes the compiled form of `package` into `folder` (which must not exist yet): model.mil,
// weights/, metadata.json and coremldata.bin. Only ML Program packages compile; everything
// read from the package is checked. Throws MLModelError (io / invalidModel / unsupported).
void compilePackage(const std::filesystem::path& package, const std::filesystem::path& folder);

// Whether a folder is laid out as a package (named *.mlpackage, or holding Data/), so that a
// missing Manifest.json is reported as such rather than as a folder of another kind.
bool looksLikePackage(const std::filesystem::path& folder);

}  // namespace coreml::rt
