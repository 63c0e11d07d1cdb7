// Hub tree listings: the input is a Link header (a length-prefixed piece), then the page body.
// Every page and folder gets the same answer, so paging and recursion meet their limits.
#include <cstdint>
#include <exception>

#include "fuzz/fuzz_support.h"
#include "sonveil/hub/hf_tree_lister.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string link(orvik::fuzz::takePiece(rest));
  const std::string body(rest);
  platform::http::HttpResponse response;
  response.status = 200;
  response.url = "https://hub.example/api/models/org/name/tree/main";
  if (!link.empty()) response.headers.emplace_back("Link", link);
  sonveil::HFTreeLister::Limits limits;
  limits.maxDepth = 3;
  limits.maxPages = 8;
  limits.maxEntries = 2000;
  try {
    sonveil::HFTreeLister::listTree(
        "org/name", "main", "", [](const std::string&, bool) { return true; },
        [&](const std::string&) { return std::make_pair(body, response); }, limits);
  } catch (const std::exception&) {
  }
  return 0;
}
