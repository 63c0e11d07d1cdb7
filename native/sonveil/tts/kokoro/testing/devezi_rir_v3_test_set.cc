#include "sonveil/tts/kokoro/testing/devezi_rir_v3_test_set.h"

#include <cstring>
#include <fstream>

#include "sonveil/hub/model_cache.h"

namespace sonveil::testing {

namespace fs = std::filesystem;
using Assets = DeveziRirV3Assets;

namespace {

// Recognisable content of a given size: the path repeated.
std::string contentOf(const std::string& path, std::size_t size) {
  std::string out;
  out.reserve(size);
  while (out.size() < size) out += path + "|";
  out.resize(size);
  return out;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::string voicePackBytes(float value) {
  std::string bytes(522240, '\0');
  for (std::size_t i = 0; i < bytes.size(); i += 4) std::memcpy(bytes.data() + i, &value, 4);
  return bytes;
}

DeveziRirV3TestSet::DeveziRirV3TestSet(DeveziRirVariant variant) : DeveziRirV3TestSet(variant, Sizes()) {}

DeveziRirV3TestSet::DeveziRirV3TestSet(DeveziRirVariant v, Sizes sizes) : variant(v) {
  pins.v3Revision = std::string(40, 'a');
  pins.baseRevision = std::string(40, 'b');
  const std::string baseDirectory = Assets::baseDirectory(variant);

  const auto addPackage = [&](const std::string& name) {
    v3Files[name + ".mlpackage/Manifest.json"] = contentOf(name + "/Manifest.json", sizes.file);
    v3Files[name + ".mlpackage/Data/com.apple.CoreML/weights/weight.bin"] = contentOf(name + "/weight", sizes.weight);
  };
  for (const char* name : {"fast/KokoroAlbert_32", "fast/KokoroAlbert_64", "fast/KokoroSourceGenerator",
                           "decoder/KokoroDecoderPre_120", "decoder/KokoroDecoderPre_200"}) {
    addPackage(name);
  }
  v3Files["fast/native-source.json"] = "{}";
  v3Files["extra.bin"] = contentOf("extra.bin", sizes.file);
  if (variant != DeveziRirVariant::english) v3Files["vocab.json"] = "{\"a\": 1}";
  // Entries the selection leaves out.
  v3Files["README.md"] = "readme";
  v3Files["fast/notes.bin"] = "notes";
  v3Files["other/KokoroOther.mlpackage/Manifest.json"] = "other";

  for (const std::string& model : Assets::originalBaseModels()) {
    const std::string name = model + (model == "KokoroProsody" || model == "KokoroTail" ? "_v2" : "");
    const bool compiled = name == "KokoroProsody_v2" || name == "KokoroTail_v2" ||
                          (name == "KokoroNoise_v2" && variant == DeveziRirVariant::mandarin);
    const std::string prefix = baseDirectory + "/" + name + (compiled ? ".mlmodelc/" : ".mlpackage/");
    const std::vector<std::string> files =
        compiled ? std::vector<std::string>{"coremldata.bin", "model.mil", "metadata.json", "weights/weight.bin"}
                 : std::vector<std::string>{"Manifest.json", "Data/com.apple.CoreML/model.mlmodel",
                                            "Data/com.apple.CoreML/weights/weight.bin"};
    for (const auto& file : files) {
      baseFiles[prefix + file] = contentOf(prefix + file, file.ends_with("weight.bin") ? sizes.weight : sizes.file);
    }
  }

  if (variant == DeveziRirVariant::english) {
    vocab = contentOf("vocab", 1416);
    pins.englishVocabBytes = 1416;
    pins.englishVocabDigest = ModelCache::sha256Hex(vocab);
    defaultVoicePath = "ANE/af_heart.bin";
  } else {
    defaultVoicePath = (variant == DeveziRirVariant::mandarin ? "ANE-zh/voices/" : "ANE-ja/voices/") +
                       std::string(variant.defaultVoice()) + ".bin";
  }
  defaultVoice = voicePackBytes();

  manifest = {{"schema_version", 1},
              {"language", Assets::languageCode(variant)},
              {"base",
               {{"repo_id", std::string(Assets::repositoryId)},
                {"revision", pins.baseRevision},
                {"directory", baseDirectory},
                {"models", std::vector<std::string>(Assets::originalBaseModels().begin(),
                                                    Assets::originalBaseModels().end())}}},
              {"files", nlohmann::json::array()},
              {"notes", "keys the reader does not know are ignored"}};
  for (const auto& [path, content] : v3Files) {
    manifest["files"].push_back(
        {{"path", path}, {"bytes", content.size()}, {"sha256", ModelCache::sha256Hex(content)}});
  }
  seal();
}

void DeveziRirV3TestSet::seal() {
  manifestData_ = manifest.dump(2);
  pins.manifestDigests = {{Assets::languageCode(variant), ModelCache::sha256Hex(manifestData_)}};
}

void DeveziRirV3TestSet::publish(FakeHub& hub) const {
  const std::string repo(Assets::repositoryId);
  const std::string prefix = Assets::prefix(variant);
  hub.addFile(repo, pins.v3Revision, prefix + "/manifest.json", manifestData_);
  for (const auto& [path, content] : v3Files) hub.addFile(repo, pins.v3Revision, prefix + "/" + path, content);
  for (const auto& [path, content] : baseFiles) {
    FakeHub::FileOptions options;
    options.lfs = path.ends_with(".bin");
    hub.addFile(repo, pins.baseRevision, path, content, options);
  }
  if (!vocab.empty()) hub.addFile(repo, pins.baseRevision, "ANE/vocab.json", vocab);
  hub.addFile(repo, pins.baseRevision, defaultVoicePath, defaultVoice);
}

std::vector<Assets::TreeFile> DeveziRirV3TestSet::listing() const {
  std::vector<Assets::TreeFile> entries;
  for (const auto& [path, content] : baseFiles) {
    Assets::TreeFile entry{"file", path, static_cast<std::int64_t>(content.size()),
                           ModelCache::gitBlobSHA1Hex(content), std::nullopt};
    if (path.ends_with(".bin")) entry.lfs = Assets::TreeFile::LFS{ModelCache::sha256Hex(content)};
    entries.push_back(std::move(entry));
  }
  return entries;
}

void DeveziRirV3TestSet::install(const fs::path& root) const {
  for (const auto& file : Assets::selectedFiles(Assets::Manifest::decode(manifestData_))) {
    writeBytes(root / file.path, v3Files.at(file.path));
  }
  const std::size_t directoryLength = Assets::baseDirectory(variant).size() + 1;
  for (const auto& [path, content] : baseFiles) writeBytes(root / "base" / path.substr(directoryLength), content);
  writeBytes(root / "base-index-v3.json", Assets::TreeFile::encodeList(listing()));
  if (!vocab.empty()) writeBytes(root / "vocab.json", vocab);
  writeBytes(root / "voices" / (std::string(variant.defaultVoice()) + ".bin"), defaultVoice);
  writeBytes(root / "manifest.json", manifestData_);
}

}  // namespace sonveil::testing
