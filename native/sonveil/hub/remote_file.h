#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sonveil {

// One file of a listed hub repository.
struct RemoteFile {
  struct ContentID {
    enum class Kind { lfsSHA256, gitBlobSHA1 };
    Kind kind;
    std::string value;  // hexadecimal, exactly as the hub sent it

    static ContentID lfsSHA256(std::string v) { return {Kind::lfsSHA256, std::move(v)}; }
    static ContentID gitBlobSHA1(std::string v) { return {Kind::gitBlobSHA1, std::move(v)}; }
    bool operator==(const ContentID&) const = default;
  };

  std::string path;  // from the repository root
  int64_t size = -1;  // -1 when the listing gave no integer size
  std::optional<ContentID> contentID;

  bool operator==(const RemoteFile&) const = default;
};

}  // namespace sonveil
