#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace sonveil {

// What the v3 asset set is checked against: two commits of the Kokoro hub repository, one
// manifest digest per language and the English vocabulary. Lower-case hexadecimal throughout.
struct DeveziRirV3Pins {
  std::string v3Revision;    // the manifests and the v3 files they list
  std::string baseRevision;  // the base packages, the English vocabulary and the voices
  // Language code ("en", "ja", "zh") -> SHA-256 of the only accepted manifest. A language
  // without a digest accepts no manifest.
  std::map<std::string, std::string> manifestDigests;
  std::int64_t englishVocabBytes = 1416;
  std::string englishVocabDigest;

  // The table the package ships with.
  static const DeveziRirV3Pins& production();

  // The pins in force: production() unless a test installed others.
  static DeveziRirV3Pins current();
  // Installs `pins` process-wide and returns the previous ones (a seam for tests).
  static DeveziRirV3Pins replace(DeveziRirV3Pins pins);
};

}  // namespace sonveil
