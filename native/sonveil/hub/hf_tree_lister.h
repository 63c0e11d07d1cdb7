#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/http/http_client.h"
#include "sonveil/hub/remote_file.h"

namespace sonveil {

// Bounds that keep a hostile listing from recursing, paging, growing or waiting without end.
struct TreeListingLimits {
  int maxDepth = 32;  // folder levels below the starting folder
  size_t maxEntries = 200000;  // entries read in one listing, all levels together
  size_t maxPages = 10000;  // pages fetched in one listing, all levels together
  // One page's body; real pages are well under a megabyte. Larger: DownloadError::invalidResponse.
  size_t maxPageBytes = size_t{32} << 20;
  // Seconds one page request may take in all, however lively; then URLError::timedOut.
  double pageTimeLimit = 120;
};

// Lists the files of one revision of a hub repository through the tree API.
class HFTreeLister {
 public:
  // Takes a page URL, returns the body and the response.
  using Fetch = std::function<std::pair<std::string, platform::http::HttpResponse>(const std::string& url)>;
  // Decides whether a folder (isDirectory true) is descended into or a file is listed.
  using Include = std::function<bool(const std::string& path, bool isDirectory)>;

  using Limits = TreeListingLimits;

  // A fetch function over `session` (the shared hub session when null), cancellable by `cancel`,
  // held to the page size and time limits of `limits`.
  static Fetch fetch(std::shared_ptr<platform::http::HttpClient> session = nullptr,
                     platform::CancellationToken cancel = platform::CancellationToken(),
                     const Limits& limits = Limits());

  static std::vector<RemoteFile> listTree(const std::string& repoRemotePath, const std::string& revision,
                                          const std::string& startingAt, const Include& include,
                                          const Fetch& fetch, const Limits& limits = Limits());
};

}  // namespace sonveil
