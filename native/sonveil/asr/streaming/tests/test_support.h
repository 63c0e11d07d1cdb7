#pragma once

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/system_log.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/runtime/audio_buffer.h"

namespace sonveil::testing {

using TempDir = platform::testing::TempDir;

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Stream samples `from`..`from + count - 1` of a signal whose every stretch differs.
inline std::vector<float> streamSamples(std::size_t from, std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double n = static_cast<double>(from + i);
    samples[i] = static_cast<float>(0.3 * std::sin(0.01 * n + 0.000002 * n * n));
  }
  return samples;
}

inline AudioPCMBuffer bufferOf(const std::vector<float>& samples) {
  return AudioPCMBuffer::fromChannels({samples}, 16000);
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) previous_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Publishes a model folder's files under `prefix` of a hub repository.
inline void publish(FakeHub& hub, const std::string& repo, const std::filesystem::path& folder,
             const std::string& prefix) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    FakeHub::FileOptions options;
    options.lfs = entry.path().extension() == ".bin";
    hub.addFile(repo, "main", prefix + "/" + entry.path().lexically_relative(folder).generic_string(),
                readFile(entry.path()), options);
  }
}

// A fake hub the model registry points at, with the user's data home (and so the default
// models root) in a temporary folder and no hub token or proxy from the environment.
struct LocalHub {
  LocalHub() {
    for (const char* name : {"HF_TOKEN", "HUGGING_FACE_HUB_TOKEN", "https_proxy", "http_proxy", "all_proxy"}) {
      cleared.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }
    ModelRegistry::setBaseURL(hub.baseURL());
  }
  ~LocalHub() { ModelRegistry::clearBaseURL(); }

  TempDir data;
  ScopedEnv dataHome{"XDG_DATA_HOME", data.path().string()};
  std::vector<std::unique_ptr<ScopedEnv>> cleared;
  FakeHub hub;
};

// Captures what the given log category writes while it lives.
class LogCapture {
 public:
  explicit LogCapture(std::string category)
      : category_(std::move(category)), sink_(std::make_shared<platform::CaptureLogSink>()),
        previous_(platform::setLogSink(sink_)) {}
  ~LogCapture() { platform::setLogSink(previous_); }

  std::vector<std::string> messages(platform::LogType type) const {
    std::vector<std::string> out;
    for (const auto& entry : sink_->entries()) {
      if (entry.category == category_ && entry.type == type) out.push_back(entry.message);
    }
    return out;
  }

 private:
  std::string category_;
  std::shared_ptr<platform::CaptureLogSink> sink_;
  std::shared_ptr<platform::LogSink> previous_;
};

}  // namespace sonveil::testing
