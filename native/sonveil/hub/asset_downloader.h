#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/concurrency/cancellation.h"
#include "platform/http/http_client.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

// Fetches single auxiliary files of the synthesizers (lexicons, voices, references): no
// resumption, retry, offline test, token or checksum. The caller supplies session and logger.
class AssetDownloader {
 public:
  class Error : public EngineError {
   public:
    static Error invalidResponse(const std::string& description, long statusCode);
    const std::string& assetDescription() const { return subject(); }
    long statusCode() const { return statusCode_; }

   private:
    Error(const std::string& description, long statusCode);
    long statusCode_;
  };

  // Writes received bytes to the destination. Must be safe to call from any thread.
  using DataWriter = std::function<void(const std::string& bytes, const std::filesystem::path& destination)>;
  // Moves a fetched temporary file to the destination. Must be safe to call from any thread.
  using FileMover = std::function<void(const std::filesystem::path& temporary, const std::filesystem::path& destination)>;

  struct TransferMode {
    std::variant<DataWriter, FileMover> callable;
    static TransferMode data(DataWriter writer) { return {std::move(writer)}; }
    static TransferMode file(FileMover mover) { return {std::move(mover)}; }
  };

  struct Descriptor {
    std::string description;
    std::string remoteURL;
    std::filesystem::path destinationURL;
    bool skipIfExists;
    TransferMode transferMode;
  };

  // Atomic write: a temporary file in the destination's folder, then a rename over it.
  static const DataWriter defaultDataWriter;
  // Replaces the destination in one rename, so a failed move keeps the old copy.
  static const FileMover defaultFileMover;

  // Bodies held in memory (fetchData, the data transfer mode) may not pass this: three times the
  // largest real asset, the float32 embedding tables of a synthesizer (about 175 MB).
  static constexpr size_t kMaxDataBytes = size_t{512} << 20;
  // Bodies written to a file (the file transfer mode) may not pass this: far above the largest,
  // a dictionary of a few hundred megabytes.
  static constexpr uint64_t kMaxFileBytes = uint64_t{4} << 30;

  // A body over its mode's limit fails with URLError::dataLengthExceedsMaximum and leaves the
  // destination as it was.
  static std::filesystem::path ensure(const Descriptor& descriptor,
                                      const std::shared_ptr<platform::http::HttpClient>& session,
                                      const AppLogger& logger,
                                      const platform::CancellationToken& cancel = platform::CancellationToken(),
                                      uint64_t maxFileBytes = kMaxFileBytes);
  // A body over `maxBytes` fails with URLError::dataLengthExceedsMaximum.
  static std::string fetchData(const std::string& url, const std::string& description,
                               const std::shared_ptr<platform::http::HttpClient>& session, const AppLogger& logger,
                               const platform::CancellationToken& cancel = platform::CancellationToken(),
                               size_t maxBytes = kMaxDataBytes);
};

}  // namespace sonveil
