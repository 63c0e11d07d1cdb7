#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/tts/kokoro/devezi_rir_v3_assets.h"
#include "sonveil/tts/kokoro/devezi_rir_v3_pins.h"

namespace sonveil::testing {

// 522240 bytes: a voice pack whose every value is `value`.
std::string voicePackBytes(float value = 0.25f);

// A complete published v3 set of one language with pins that describe exactly this content:
// the files of its manifest (with entries the selection ignores), the base packages, the
// English vocabulary and the default voice.
class DeveziRirV3TestSet {
 public:
  struct Sizes {
    std::size_t file = 48;     // every small file
    std::size_t weight = 256;  // each weights/weight.bin (base packages and v3 packages)
  };

  explicit DeveziRirV3TestSet(DeveziRirVariant variant);
  DeveziRirV3TestSet(DeveziRirVariant variant, Sizes sizes);

  DeveziRirVariant variant;
  DeveziRirV3Pins pins;
  nlohmann::json manifest;                       // edit, then seal()
  std::map<std::string, std::string> v3Files;    // path below the language prefix -> content
  std::map<std::string, std::string> baseFiles;  // repository path -> content
  std::string vocab;                             // English only: 1416 bytes at "ANE/vocab.json"
  std::string defaultVoicePath;                  // repository path of the default voice
  std::string defaultVoice;

  // Serializes the manifest and pins its digest.
  void seal();
  const std::string& manifestData() const { return manifestData_; }

  // Serves the set: manifest and v3 files at the v3 revision, the rest at the base revision
  // (".bin" files as LFS objects).
  void publish(FakeHub& hub) const;
  // Writes the folder a successful run leaves in `root`: every selected and base file, the
  // listing cache, the vocabulary, the default voice and the manifest.
  void install(const std::filesystem::path& root) const;
  // The base entries a listing keeps, as the hub lists them.
  std::vector<DeveziRirV3Assets::TreeFile> listing() const;

 private:
  std::string manifestData_;
};

}  // namespace sonveil::testing
