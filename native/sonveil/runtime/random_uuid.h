#pragma once

#include <string>

namespace sonveil {

// A random version-4 UUID in upper-case text.
std::string randomUuidText();

}  // namespace sonveil
