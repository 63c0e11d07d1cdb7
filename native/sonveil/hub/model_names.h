#pragma once

// Every model file name of the package, per family, and the files each catalogue row must
// hold before its engine can start.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "sonveil/hub/model_names_error.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/repo.h"

namespace sonveil::ModelNames {

// The files that must exist in the row's local folder (relative to it). The variant text
// picks among the builds one repository holds (a precision, a bucket, a placement...);
// comparisons are exact and case-sensitive, and rows that take no variant ignore it.
// For sortformer, nemotron3Diarization and the LS-EEND rows a variant names the one file
// itself. Throws ModelNamesError when a variant text would turn into an absolute path, a
// path with "..", or a path with an empty component.
std::set<std::string> getRequiredModelNames(Repo repo, std::optional<std::string_view> variant = std::nullopt);

}  // namespace sonveil::ModelNames
