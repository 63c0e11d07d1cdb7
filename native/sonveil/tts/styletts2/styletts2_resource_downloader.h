#pragma once

#include <filesystem>
#include <optional>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"

namespace sonveil {

// Makes the files of the StyleTTS2 engine present in the synthesis cache, fetching only what is
// missing: the eight default bundles, the two bundles of a token bucket, the shared English G2P
// files and the English lexicon. Stateless. Download failures become
// StyleTTS2Error::downloadFailed; cache-folder failures and cancellation pass through.
struct StyleTTS2ResourceDownloader {
  using Path = std::filesystem::path;

  // The synthesis cache root + "Models", created when missing.
  static Path defaultCacheRoot();

  // base + "styletts2", base = `directory` or the default root.
  static Path ensureDefaultModels(const std::optional<Path>& directory, ProgressHandler progressHandler = nullptr,
                                  const platform::CancellationToken& cancel = {});
  // The two bundles of bucket `t` (64, 128 or 256) in `folder`, as returned by
  // ensureDefaultModels; noBucketAvailable for any other size.
  static void ensureBucket(int t, const Path& folder, const platform::CancellationToken& cancel = {});
  // The G2P files in base + "kokoro".
  static void ensureG2PAssets(const std::optional<Path>& directory, ProgressHandler progressHandler = nullptr,
                              const platform::CancellationToken& cancel = {});
  // The folder default root + "kokoro" holding "us_lexicon_cache.json", whatever directory the
  // engine was given: the lexicon readers look there.
  static Path ensureLexiconCache(const platform::CancellationToken& cancel = {});
};

}  // namespace sonveil
