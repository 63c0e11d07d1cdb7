#include "sonveil/tts/kokoro/devezi_rir_v3_assets.h"

#include <algorithm>
#include <system_error>

#include "platform/http/url.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/audio_sample_source.h"
#include "sonveil/runtime/tts_types.h"
#include "sonveil/tts/kokoro/devezi_rir_json.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace fs = std::filesystem;
namespace json = devezi_rir_json;

namespace {

using Assets = DeveziRirV3Assets;

constexpr std::string_view kManifestFile = "manifest.json";
constexpr std::string_view kIndexFile = "base-index-v3.json";
constexpr std::string_view kNativeSource = "fast/native-source.json";

const std::vector<std::string>& requiredPackages() {
  static const std::vector<std::string> packages{"fast/KokoroAlbert_32", "fast/KokoroAlbert_64",
                                                 "fast/KokoroSourceGenerator", "decoder/KokoroDecoderPre_120",
                                                 "decoder/KokoroDecoderPre_200"};
  return packages;
}

VorevoRevUvida failed(const std::string& message) { return VorevoRevUvida::downloadFailed(message); }

std::optional<std::uintmax_t> regularFileSize(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  return size;
}

// Whether the local file reads and `check` accepts its bytes; `size` is compared first, so a
// file of another size costs no read and no hashing.
template <typename Check>
bool localMatches(const fs::path& file, std::optional<std::int64_t> size, Check&& check) {
  const auto actual = regularFileSize(file);
  if (!actual || !size || *size < 0 || *actual != static_cast<std::uintmax_t>(*size)) return false;
  try {
    const MappedFileData data(file);
    return check(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  } catch (const std::system_error&) {
    return false;
  }
}

void writeFile(const fs::path& file, const std::string& data) {
  fs::create_directories(file.parent_path());
  ModelCache::writeAtomically(file, data);
}

std::string readWhole(const fs::path& file) {
  try {
    const MappedFileData data(file);
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
  } catch (const std::system_error&) {
    return {};
  }
}

Assets::File decodeFile(const json::Json& value) {
  return {json::string(value, "path"), json::integer(value, "bytes"), json::string(value, "sha256")};
}

// The accepted manifest bytes: the local copy when it has the pinned digest, else a download
// that must have it.
std::string acceptedManifestData(DeveziRirVariant variant, const fs::path& root, const DeveziRirV3Pins& pins,
                                 const platform::CancellationToken& cancel) {
  const auto pinned = pins.manifestDigests.find(Assets::languageCode(variant));
  // No pinned digest: no manifest can be accepted, so none is fetched.
  if (pinned == pins.manifestDigests.end() || pinned->second.empty()) {
    throw failed("Invalid pinned v3 manifest checksum");
  }
  std::string data = readWhole(root / std::string(kManifestFile));
  if (ModelCache::sha256Hex(data) == pinned->second) return data;
  data = Assets::fetch(Assets::prefix(variant) + "/" + std::string(kManifestFile), pins.v3Revision, cancel);
  if (ModelCache::sha256Hex(data) != pinned->second) throw failed("Invalid pinned v3 manifest checksum");
  return data;
}

void checkDependencies(const Assets::Manifest& manifest, DeveziRirVariant variant, const DeveziRirV3Pins& pins) {
  const std::set<std::string> models(manifest.base.models.begin(), manifest.base.models.end());
  if (manifest.language != Assets::languageCode(variant) || manifest.base.repoId != Assets::repositoryId ||
      manifest.base.revision != pins.baseRevision || manifest.base.directory != Assets::baseDirectory(variant) ||
      models != Assets::originalBaseModels()) {
    throw failed("Unexpected v3 checkpoint dependencies");
  }
}

struct BasePackage {
  std::string prefix;  // "<directory>/<name>.<extension>/"
  bool compiled;
};

std::vector<BasePackage> basePackages(const Assets::Manifest& manifest) {
  const std::string& directory = manifest.base.directory;
  std::vector<BasePackage> packages;
  for (const std::string& model : std::set<std::string>(manifest.base.models.begin(), manifest.base.models.end())) {
    const std::string name = model + (model == "KokoroProsody" || model == "KokoroTail" ? "_v2" : "");
    const bool compiled = name == "KokoroProsody_v2" || name == "KokoroTail_v2" ||
                          (name == "KokoroNoise_v2" && directory == "ANE-zh");
    packages.push_back({directory + "/" + name + (compiled ? ".mlmodelc/" : ".mlpackage/"), compiled});
  }
  return packages;
}

std::vector<Assets::TreeFile> listBaseFromHub(const Assets::Manifest& manifest, const DeveziRirV3Pins& pins,
                                              const platform::CancellationToken& cancel) {
  std::string page = ModelRegistry::apiModels(std::string(Assets::repositoryId),
                                              "tree/" + pins.baseRevision + "/" + manifest.base.directory +
                                                  "?recursive=true&limit=1000");
  const std::string allowed = ModelRegistry::baseURL() + "/api/models/" + std::string(Assets::repositoryId) + "/";
  std::set<std::string> visited;
  std::vector<Assets::TreeFile> listing;
  while (true) {
    if (!visited.insert(page).second) throw failed("Repeated asset listing page");
    const auto [body, response] = ModelHub::fetchWithAuth(page, cancel);
    if (response.status != 200) throw failed("Unable to list pinned base packages");
    for (auto& entry : Assets::TreeFile::decodeList(body)) listing.push_back(std::move(entry));
    const std::optional<std::string> next = HFClient::nextPageURL(response);
    if (!next) return listing;
    if (!next->starts_with(allowed)) throw failed("Invalid pagination URL");
    page = *next;
  }
}

}  // namespace

// MARK: records

Assets::Manifest Assets::Manifest::decode(std::string_view text) {
  const json::Json root = json::parse(text);
  Manifest manifest;
  manifest.schemaVersion = json::integer(root, "schema_version");
  manifest.language = json::string(root, "language");
  const json::Json& base = json::member(root, "base");
  manifest.base.repoId = json::string(base, "repo_id");
  manifest.base.revision = json::string(base, "revision");
  manifest.base.directory = json::string(base, "directory");
  manifest.base.models = json::strings(json::member(base, "models"));
  const json::Json& files = json::member(root, "files");
  json::requireArray(files);
  for (const auto& file : files) manifest.files.push_back(decodeFile(file));
  return manifest;
}

std::vector<Assets::TreeFile> Assets::TreeFile::decodeList(std::string_view text) {
  const json::Json root = json::parse(text);
  json::requireArray(root);
  std::vector<TreeFile> files;
  files.reserve(root.size());
  for (const auto& entry : root) {
    TreeFile file;
    file.type = json::string(entry, "type");
    file.path = json::string(entry, "path");
    file.size = json::optionalInteger(entry, "size");
    file.oid = json::optionalString(entry, "oid");
    if (const json::Json* lfs = json::optionalMember(entry, "lfs")) file.lfs = LFS{json::string(*lfs, "oid")};
    files.push_back(std::move(file));
  }
  return files;
}

std::string Assets::TreeFile::encodeList(const std::vector<TreeFile>& files) {
  json::Json out = json::Json::array();
  for (const auto& file : files) {
    json::Json entry{{"type", file.type}, {"path", file.path}};
    if (file.size) entry["size"] = *file.size;
    if (file.oid) entry["oid"] = *file.oid;
    if (file.lfs) entry["lfs"] = json::Json{{"oid", file.lfs->oid}};
    out.push_back(std::move(entry));
  }
  return out.dump();
}

// MARK: names and places

const std::set<std::string>& Assets::originalBaseModels() {
  static const std::set<std::string> models{"KokoroAlbert",   "KokoroPostAlbert", "KokoroAlignment", "KokoroProsody",
                                            "KokoroNoise_v2", "KokoroVocoder",    "KokoroTail"};
  return models;
}

bool Assets::supports(DeveziRirVariant variant) {
  return variant == DeveziRirVariant::english || variant == DeveziRirVariant::japanese ||
         variant == DeveziRirVariant::mandarin;
}

std::string Assets::languageCode(DeveziRirVariant variant) {
  switch (variant) {
    case DeveziRirVariant::english: return "en";
    case DeveziRirVariant::japanese: return "ja";
    case DeveziRirVariant::mandarin: return "zh";
    case DeveziRirVariant::spanish: return "es";
    case DeveziRirVariant::french: return "fr";
  }
  return "";
}

std::string Assets::baseDirectory(DeveziRirVariant variant) {
  return variant == DeveziRirVariant::mandarin ? "ANE-zh" : "ANE";
}

std::string Assets::prefix(DeveziRirVariant variant) {
  return variant == DeveziRirVariant::english ? "ANE-v3" : "ANE-v3/" + languageCode(variant);
}

Assets::Path Assets::cacheDirectory(DeveziRirVariant variant, const std::optional<Path>& directory) {
  const Path models = directory ? *directory : TtsCacheDirectory::ensure() / "Models";
  return models / Repo(Repo::kokoro).name() / "ANE-v3" / DeveziRirV3Pins::current().v3Revision /
         languageCode(variant);
}

void Assets::validatePath(const std::string& path) {
  bool safe = !path.empty() && path.front() != '/' && path.find_first_of("\\?#%") == std::string::npos;
  for (std::size_t start = 0; safe;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view piece = std::string_view(path).substr(start, slash - start);
    safe = !piece.empty() && piece != "." && piece != "..";
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (!safe) throw failed("Unsafe asset path: " + path);
}

std::string Assets::remoteURL(const std::string& path, const std::string& revision) {
  validatePath(path);
  const std::string text =
      ModelRegistry::baseURL() + "/" + std::string(repositoryId) + "/resolve/" + revision + "/" + path;
  if (!platform::http::Url::parse(text)) throw failed("Invalid asset URL");
  return text;
}

std::string Assets::fetch(const std::string& path, const std::string& revision,
                          const platform::CancellationToken& cancel) {
  const std::string url = remoteURL(path, revision);
  return ModelHub::fetchFile(url, "Kokoro ANE-v3 " + path, 4, 1.0, cancel);
}

// MARK: checks

bool Assets::matches(std::string_view data, const File& file) {
  return static_cast<std::int64_t>(data.size()) == file.bytes && ModelCache::sha256Hex(data) == file.sha256;
}

bool Assets::matches(std::string_view data, const TreeFile& treeFile) {
  if (!treeFile.size || *treeFile.size != static_cast<std::int64_t>(data.size())) return false;
  if (treeFile.lfs) return ModelCache::sha256Hex(data) == treeFile.lfs->oid;
  return treeFile.oid && ModelCache::gitBlobSHA1Hex(data) == *treeFile.oid;
}

std::vector<Assets::File> Assets::selectedFiles(const Manifest& manifest) {
  if (manifest.schemaVersion != 1) throw failed("Unsupported v3 manifest");
  for (const File& file : manifest.files) validatePath(file.path);
  std::vector<File> kept;
  std::set<std::string> paths;
  for (const File& file : manifest.files) {
    const std::string& p = file.path;
    const bool package = (p.starts_with("fast/") || p.starts_with("decoder/")) && p.find(".mlpackage/") != std::string::npos;
    const bool topLevelBin = p.find('/') == std::string::npos && p.ends_with(".bin");
    if (package || p == kNativeSource || p == "vocab.json" || topLevelBin) {
      if (!paths.insert(p).second) throw failed("Incomplete v3 manifest");
      kept.push_back(file);
    }
  }
  bool complete = !kept.empty() && paths.count(std::string(kNativeSource));
  for (const auto& package : requiredPackages()) complete = complete && paths.count(package + ".mlpackage/Manifest.json");
  if (!complete) throw failed("Incomplete v3 manifest");
  return kept;
}

std::vector<Assets::TreeFile> Assets::baseIndex(const Manifest& manifest, const Path& root,
                                                const platform::CancellationToken& cancel) {
  const Path cache = root / std::string(kIndexFile);
  std::optional<std::vector<TreeFile>> listing;
  if (regularFileSize(cache)) {
    try {
      listing = TreeFile::decodeList(readWhole(cache));
    } catch (const nlohmann::json::exception&) {
      // an undecodable cache is listed again
    }
  }
  if (!listing) listing = listBaseFromHub(manifest, DeveziRirV3Pins::current(), cancel);

  const std::vector<BasePackage> packages = basePackages(manifest);
  std::vector<TreeFile> kept;
  std::set<std::string> paths;
  for (TreeFile& entry : *listing) {
    if (entry.type != "file") continue;
    const bool inPackage = std::any_of(packages.begin(), packages.end(),
                                       [&](const BasePackage& p) { return entry.path.starts_with(p.prefix); });
    if (!inPackage) continue;
    validatePath(entry.path);
    paths.insert(entry.path);
    kept.push_back(std::move(entry));
  }
  for (const BasePackage& package : packages) {
    const std::vector<std::string> required =
        package.compiled ? std::vector<std::string>{"coremldata.bin", "model.mil", "weights/weight.bin"}
                         : std::vector<std::string>{"Manifest.json", "Data/com.apple.CoreML/model.mlmodel",
                                                    "Data/com.apple.CoreML/weights/weight.bin"};
    for (const auto& file : required) {
      if (!paths.count(package.prefix + file)) throw failed("Pinned base packages are incomplete");
    }
  }
  ModelCache::writeAtomically(cache, TreeFile::encodeList(kept));
  return kept;
}

// MARK: the whole set

Assets::Path Assets::ensure(DeveziRirVariant variant, const std::optional<Path>& directory,
                            const platform::CancellationToken& cancel) {
  if (!supports(variant)) {
    throw VorevoRevUvida::inputProcessingFailed("ANE-v3 currently supports English, Japanese and Mandarin");
  }
  const DeveziRirV3Pins pins = DeveziRirV3Pins::current();
  const Path root = cacheDirectory(variant, directory);
  fs::create_directories(root);

  const std::string manifestData = acceptedManifestData(variant, root, pins, cancel);
  const Manifest manifest = Manifest::decode(manifestData);
  checkDependencies(manifest, variant, pins);

  const std::string remotePrefix = prefix(variant);
  for (const File& file : selectedFiles(manifest)) {
    cancel.checkCancelled();
    const Path local = root / file.path;
    if (localMatches(local, file.bytes, [&](std::string_view data) { return matches(data, file); })) continue;
    const std::string data = fetch(remotePrefix + "/" + file.path, pins.v3Revision, cancel);
    if (!matches(data, file)) throw failed("Checksum mismatch: " + file.path);
    writeFile(local, data);
  }

  const std::size_t directoryLength = manifest.base.directory.size() + 1;
  for (const TreeFile& entry : baseIndex(manifest, root, cancel)) {
    cancel.checkCancelled();
    const Path local = root / "base" / entry.path.substr(directoryLength);
    if (localMatches(local, entry.size, [&](std::string_view data) { return matches(data, entry); })) continue;
    const std::string data = fetch(entry.path, pins.baseRevision, cancel);
    if (!matches(data, entry)) throw failed("Checksum mismatch: " + entry.path);
    writeFile(local, data);
  }

  if (variant == DeveziRirVariant::english) {
    const File vocab{"vocab.json", pins.englishVocabBytes, pins.englishVocabDigest};
    const Path local = root / vocab.path;
    if (!localMatches(local, vocab.bytes, [&](std::string_view data) { return matches(data, vocab); })) {
      const std::string data = fetch("ANE/vocab.json", pins.baseRevision, cancel);
      if (!matches(data, vocab)) throw failed("Invalid English vocab checksum");
      writeFile(local, data);
    }
  }

  ensureVoice(std::string(variant.defaultVoice()), variant, root, cancel);
  ModelCache::writeAtomically(root / std::string(kManifestFile), manifestData);
  return root;
}

}  // namespace sonveil
