#include "platform/http/http_client.h"

#include <strings.h>

namespace platform::http {

std::optional<std::string> findHeader(const Headers& headers, const std::string& name) {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

void HttpRequest::setHeader(const std::string& name, const std::string& value) {
  for (auto it = headers.begin(); it != headers.end();) {
    if (strcasecmp(it->first.c_str(), name.c_str()) == 0) {
      it = headers.erase(it);
    } else {
      ++it;
    }
  }
  headers.emplace_back(name, value);
}

HttpResponse HttpClient::load(const HttpRequest& request, std::string& body,
                              const CancellationToken& cancel, size_t maxBodyBytes) {
  cancel.checkCancelled();
  auto task = makeTask(request);
  std::weak_ptr<HttpTask> weak = task;
  cancel.onCancel([weak] {
    if (auto t = weak.lock()) t->cancel();
  });
  body.clear();
  try {
    return runCapped(*task, maxBodyBytes, [&](const char* data, size_t size) { body.append(data, size); });
  } catch (const URLError& e) {
    if (e.urlCode() == URLError::dataLengthExceedsMaximum) body.clear();
    throw;
  }
}

HttpResponse runCapped(HttpTask& task, uint64_t maxBytes, const std::function<void(const char*, size_t)>& sink) {
  // Set from the transfer's own thread only; read after run() returns or throws.
  bool tooLarge = false;
  uint64_t received = 0;
  HttpTask::Handlers handlers;
  handlers.onResponse = [&](const HttpResponse& response) {
    if (response.expectedContentLength >= 0 && static_cast<uint64_t>(response.expectedContentLength) > maxBytes) {
      tooLarge = true;
      return false;
    }
    return true;
  };
  handlers.onData = [&](const char* data, size_t size) {
    if (tooLarge) return;
    if (size > maxBytes - received) {
      tooLarge = true;
      task.cancel();
      return;
    }
    received += size;
    sink(data, size);
  };
  try {
    HttpResponse response = task.run(handlers);
    if (!tooLarge) return response;
  } catch (const URLError&) {
    if (!tooLarge) throw;
  }
  throw URLError(URLError::dataLengthExceedsMaximum);
}

}  // namespace platform::http
