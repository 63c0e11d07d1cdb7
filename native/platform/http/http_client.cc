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
                              const CancellationToken& cancel) {
  cancel.checkCancelled();
  auto task = makeTask(request);
  std::weak_ptr<HttpTask> weak = task;
  cancel.onCancel([weak] {
    if (auto t = weak.lock()) t->cancel();
  });
  body.clear();
  HttpTask::Handlers handlers;
  handlers.onData = [&body](const char* data, size_t size) { body.append(data, size); };
  return task->run(handlers);
}

}  // namespace platform::http
