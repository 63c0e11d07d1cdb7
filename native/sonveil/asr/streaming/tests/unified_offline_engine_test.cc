#include <gtest/gtest.h>

#include "unified_engine_support.h"

namespace sonveil {
namespace {

using testing::FrameToken;
using testing::LoadedUnifiedOffline;
using testing::unifiedToneAudio;

TEST(UnifiedOffline, OneWindow) {
  LoadedUnifiedOffline loaded;
  const std::vector<FrameToken> script{{3, 1}, {10, 2}, {11, 10}, {40, 5}, {100, 9}, {186, 4}};
  const auto audio = unifiedToneAudio(script, 239360);
  EXPECT_EQ(loaded.engine->transcribe(audio), testing::digitText(script));
}

}  // namespace
}  // namespace sonveil
