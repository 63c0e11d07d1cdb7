#include "sonveil/tts/frontend/english/lexicon_asset_cache.h"

#include <gtest/gtest.h>

#include "sonveil/runtime/shared_errors.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace lexicon_asset_cache_test {

const std::unordered_set<std::string> kAllowed = {"h", "ə", "l", "O", "ˈ"};

std::string failureOf(LexiconAssetCache& cache, const std::filesystem::path& dir,
                      const std::unordered_set<std::string>& allowed = kAllowed) {
  try {
    cache.ensureLoaded(dir, allowed);
  } catch (const TTSError& e) {
    EXPECT_EQ(e.errorCase(), TTSError::Case::processingFailed);
    return e.description();
  }
  return "(no failure)";
}

class LexiconAssetCacheTest : public ::testing::Test {
 protected:
  void writeLexicon(std::string_view json) { dir.write("us_lexicon_cache.json", json); }

  testing::ScratchDir dir;
  LexiconAssetCache cache;
};

TEST_F(LexiconAssetCacheTest, FiltersTokensAndKeepsEveryEntry) {
  writeLexicon(R"({"lower": {"hello": ["h", "ə", "l", "ˈ", "O", "ʊ"], "xyz": ["x", "y"]},
                   "caseSensitive": {"Hi": ["h", "I"]}, "other": 1})");
  EXPECT_TRUE(cache.lexicons().word.empty());
  cache.ensureLoaded(dir.path(), kAllowed);
  EXPECT_TRUE(cache.isLoaded());
  const auto tables = cache.lexicons();
  EXPECT_EQ(tables.word, (LexiconAssetCache::Table{{"hello", {"h", "ə", "l", "ˈ", "O"}}, {"xyz", {}}}));
  EXPECT_EQ(tables.caseSensitive, (LexiconAssetCache::Table{{"Hi", {"h"}}}));

  LexiconAssetCache unfiltered;
  unfiltered.ensureLoaded(dir.path(), {});
  EXPECT_EQ(unfiltered.lexicons().word.at("hello"), std::vector<std::string>{});
}

TEST_F(LexiconAssetCacheTest, SecondLoadReadsAgainOnlyWithoutCaseSensitiveEntries) {
  writeLexicon(R"({"lower": {"hello": ["h"]}, "caseSensitive": {"Hi": ["h"]}})");
  cache.ensureLoaded(dir.path(), kAllowed);
  writeLexicon("not json");
  EXPECT_NO_THROW(cache.ensureLoaded(dir.path(), kAllowed));
  EXPECT_EQ(cache.lexicons().word.size(), 1u);

  LexiconAssetCache rereading;
  writeLexicon(R"({"lower": {"hello": ["h"]}, "caseSensitive": {}})");
  rereading.ensureLoaded(dir.path(), kAllowed);
  writeLexicon(R"({"lower": {"hello": ["h"], "hi": ["h"]}, "caseSensitive": {}})");
  rereading.ensureLoaded(dir.path(), kAllowed);
  EXPECT_EQ(rereading.lexicons().word.size(), 2u);

  // A missing file keeps what was loaded; a corrupt one empties the cache.
  std::filesystem::remove(dir.path() / "us_lexicon_cache.json");
  EXPECT_EQ(failureOf(rereading, dir.path()), "Processing failed: Missing lexicon cache (expected us_lexicon_cache.json)");
  EXPECT_EQ(rereading.lexicons().word.size(), 2u);
  EXPECT_TRUE(rereading.isLoaded());

  writeLexicon(R"({"lower": {"hello": ["h"]}})");
  const std::string corrupt = failureOf(rereading, dir.path());
  EXPECT_TRUE(corrupt.starts_with("Processing failed: Failed to load lexicon cache: ")) << corrupt;
  EXPECT_NE(corrupt.find("caseSensitive"), std::string::npos) << corrupt;
  EXPECT_TRUE(rereading.lexicons().word.empty());
  EXPECT_FALSE(rereading.isLoaded());
}

TEST_F(LexiconAssetCacheTest, EmptyLowerTableFailsAndKeepsThePreviousLoad) {
  writeLexicon(R"({"lower": {"hello": ["h"]}, "caseSensitive": {}})");
  cache.ensureLoaded(dir.path(), kAllowed);
  writeLexicon(R"({"lower": {}, "caseSensitive": {"Hi": ["h"]}})");
  EXPECT_EQ(failureOf(cache, dir.path()),
            "Processing failed: us_lexicon_cache.json had no entries within the allowed token set");
  EXPECT_EQ(cache.lexicons().word.size(), 1u);
  EXPECT_TRUE(cache.lexicons().caseSensitive.empty());

  for (const char* bad : {R"({"lower": {"a": "h"}, "caseSensitive": {}})", R"({"lower": {"a": [1]}, "caseSensitive": {}})",
                          "[]"}) {
    writeLexicon(bad);
    LexiconAssetCache fresh;
    EXPECT_TRUE(failureOf(fresh, dir.path()).starts_with("Processing failed: Failed to load lexicon cache: ")) << bad;
  }
}

}  // namespace lexicon_asset_cache_test
}  // namespace
}  // namespace sonveil
