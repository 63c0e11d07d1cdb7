#include "sonveil/hub/testing/hub_publish.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "sonveil/hub/model_registry.h"

namespace sonveil::testing {

void publishModelFolder(FakeHub& hub, const std::string& repo, const std::filesystem::path& built,
                        const std::string& nameInRepo, const std::string& revision) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(built)) {
    if (!entry.is_regular_file()) continue;
    // Read at its known size: model weights run to tens of megabytes, published for every test.
    std::string content(static_cast<size_t>(entry.file_size()), '\0');
    std::ifstream in(entry.path(), std::ios::binary);
    if (!in.read(content.data(), static_cast<std::streamsize>(content.size())))
      throw std::runtime_error("cannot read " + entry.path().string());
    FakeHub::FileOptions options;
    options.lfs = entry.path().extension() == ".bin";
    const std::string relative = entry.path().lexically_relative(built).generic_string();
    hub.addFile(repo, revision, nameInRepo.empty() ? relative : nameInRepo + "/" + relative, std::move(content), options);
  }
}

RegistryOnHub::RegistryOnHub(const FakeHub& hub) {
  // Loopback only: no proxy or token from the environment gets involved.
  for (const char* name : {"HF_TOKEN", "HUGGING_FACE_HUB_TOKEN", "HUGGINGFACEHUB_API_TOKEN", "https_proxy",
                           "http_proxy", "HTTPS_PROXY", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) {
    unsetenv(name);
  }
  ModelRegistry::setBaseURL(hub.baseURL());
}

RegistryOnHub::~RegistryOnHub() { ModelRegistry::clearBaseURL(); }

}  // namespace sonveil::testing
