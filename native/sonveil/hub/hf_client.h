#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/http_client.h"

namespace sonveil {

// What every request to the model hub shares: the session, the offline switch, the token
// and the checks of hub responses.
class HFClient {
 public:
  // Created once, with the registry's proxy settings.
  static std::shared_ptr<platform::http::HttpClient> session();

  static bool offlineMode();
  static void setOfflineMode(bool offline);

  // HF_TOKEN, else HUGGING_FACE_HUB_TOKEN, else HUGGINGFACEHUB_API_TOKEN; a present but empty
  // variable ends the search. Read anew on every call.
  static std::optional<std::string> huggingFaceToken();

  // Whether the token may go to this URL: only to the configured hub's scheme, host and port,
  // and over plain HTTP only when the hub itself is plain HTTP on loopback.
  static bool mayReceiveToken(const std::string& url);
  // Sets "Authorization: Bearer <token>" when a token exists and the request URL may receive it.
  static void authorize(platform::http::HttpRequest& request);

  // 429 and 503 throw DownloadError::rateLimited; `context` is only computed then.
  static void checkRateLimit(const platform::http::HttpResponse& response,
                             const std::function<std::string()>& context);
  static bool looksLikeHTML(std::string_view body);
  static void validateJSONResponse(std::string_view body, const std::string& path);
  static std::optional<double> retryAfter(const platform::http::HttpResponse& response);
  static std::optional<std::string> nextPageURL(const platform::http::HttpResponse& response);
};

}  // namespace sonveil
