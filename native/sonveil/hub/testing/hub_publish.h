#pragma once

// Publishes compiled model folders on a loopback fake hub, file by file as the hub keeps them,
// and points the model registry at that hub.

#include <filesystem>
#include <string>

#include "sonveil/hub/testing/fake_hub.h"

namespace sonveil::testing {

// Every regular file under `built` as `nameInRepo`/<relative path> of `repo` at `revision`
// (at the repository's root when `nameInRepo` is empty); ".bin" files are served as LFS objects.
void publishModelFolder(FakeHub& hub, const std::string& repo, const std::filesystem::path& built,
                        const std::string& nameInRepo, const std::string& revision = "main");

// Points the registry at the hub for the fixture's lifetime.
class RegistryOnHub {
 public:
  explicit RegistryOnHub(const FakeHub& hub);
  ~RegistryOnHub();
  RegistryOnHub(const RegistryOnHub&) = delete;
  RegistryOnHub& operator=(const RegistryOnHub&) = delete;
};

}  // namespace sonveil::testing
