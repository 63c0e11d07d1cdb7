#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/tts/kokoro/devezi_rir_v3_pins.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"

namespace sonveil {

// The pinned v3 asset set of one Kokoro language, made complete and verified in
// <models>/kokoro-82m-coreml/ANE-v3/<v3 revision>/<language code>. Nothing is written unless
// it matches a pinned digest, a digest of the accepted manifest or one of the hub's listing;
// files are replaced atomically and never deleted. Every run checks every file again, and a
// folder whose files all match is served without network access. Stateless; no remote text
// (manifest path, listed path, voice id) ever leaves the language's folder.
struct DeveziRirV3Assets {
  using Path = std::filesystem::path;

  static constexpr std::string_view repositoryId = "Kestrix/kokoro-82m-coreml";

  // One file of the v3 set: path below the language's prefix, exact size, SHA-256.
  struct File {
    std::string path;
    std::int64_t bytes = 0;
    std::string sha256;
  };

  struct Manifest {
    struct Base {
      std::string repoId;
      std::string revision;
      std::string directory;
      std::vector<std::string> models;
    };
    std::int64_t schemaVersion = 0;
    std::string language;
    Base base;
    std::vector<File> files;

    // JSON syntax and type errors throw nlohmann's exceptions; unknown keys are ignored.
    static Manifest decode(std::string_view json);
  };

  // One entry of the hub's tree listing.
  struct TreeFile {
    struct LFS {
      std::string oid;  // SHA-256 of the content
    };
    std::string type;
    std::string path;
    std::optional<std::int64_t> size;
    std::optional<std::string> oid;  // git blob SHA-1
    std::optional<LFS> lfs;

    static std::vector<TreeFile> decodeList(std::string_view json);
    // Absent optional fields are left out.
    static std::string encodeList(const std::vector<TreeFile>& files);
  };

  // "KokoroAlbert", "KokoroPostAlbert", "KokoroAlignment", "KokoroProsody", "KokoroNoise_v2",
  // "KokoroVocoder", "KokoroTail": the base models a manifest must declare.
  static const std::set<std::string>& originalBaseModels();
  // English, Japanese and Mandarin.
  static bool supports(DeveziRirVariant variant);
  static std::string languageCode(DeveziRirVariant variant);
  // The base models' folder in the repository: "ANE", or "ANE-zh" for Mandarin.
  static std::string baseDirectory(DeveziRirVariant variant);

  // Installs and verifies the set; returns the language's root folder.
  static Path ensure(DeveziRirVariant variant, const std::optional<Path>& directory = std::nullopt,
                     const platform::CancellationToken& cancel = {});
  // The root folder; creates nothing but the synthesis cache root when no directory is given.
  static Path cacheDirectory(DeveziRirVariant variant, const std::optional<Path>& directory = std::nullopt);
  // "ANE-v3" for English, "ANE-v3/<code>" otherwise.
  static std::string prefix(DeveziRirVariant variant);
  static std::string remoteURL(const std::string& path, const std::string& revision);
  // The whole file (4 attempts); refused while the offline switch is on.
  static std::string fetch(const std::string& path, const std::string& revision,
                           const platform::CancellationToken& cancel = {});
  // downloadFailed "Unsafe asset path: <path>" for an empty or absolute path, a backslash, "?",
  // "#" or "%", and an empty, "." or ".." piece.
  static void validatePath(const std::string& path);
  static bool matches(std::string_view data, const File& file);
  static bool matches(std::string_view data, const TreeFile& treeFile);
  static std::vector<File> selectedFiles(const Manifest& manifest);
  static std::vector<TreeFile> baseIndex(const Manifest& manifest, const Path& root,
                                         const platform::CancellationToken& cancel = {});

  // Voices: binary packs in the root folder, fetched at the base revision when no valid local
  // file exists (English voices other than the default come as JSON and are converted).
  static Path ensureVoice(const std::string& voice, DeveziRirVariant variant, const Path& root,
                          const platform::CancellationToken& cancel = {});
  // invalidVoicePack unless the id starts with one of the variant's prefixes and holds only
  // 0-9, "_" and a-z.
  static void validateVoice(const std::string& voice, DeveziRirVariant variant);
  // 522240 bytes of finite little-endian floats.
  static bool validVoiceData(std::string_view data);
  static std::string decodeEnglishVoice(std::string_view json);
};

}  // namespace sonveil
