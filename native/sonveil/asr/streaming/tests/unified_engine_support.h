#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "sonveil/asr/streaming/testing/unified_test_models.h"
#include "sonveil/asr/streaming/unified_asr_manager.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "test_support.h"

namespace sonveil::testing {

// An offline Unified engine loaded from a synthetic model folder.
struct LoadedUnifiedOffline {
  explicit LoadedUnifiedOffline(const UnifiedOfflineFolderOptions& options = {}) {
    writeUnifiedOfflineFolder(dir.path(), options);
    engine = std::make_shared<UnifiedAsrManager>();
    engine->loadModels(dir.path());
  }
  TempDir dir;
  std::shared_ptr<UnifiedAsrManager> engine;
};

// "▁zero" … of the digits; the words of a script in order.
inline std::string digitText(const std::vector<FrameToken>& script) {
  static const char* const kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  std::string text;
  for (const FrameToken& entry : script) {
    if (entry.token == 10) {
      text += "s";
      continue;
    }
    if (entry.token < 0 || entry.token > 9) continue;
    if (!text.empty()) text += ' ';
    text += kWords[entry.token];
  }
  return text;
}

}  // namespace sonveil::testing
