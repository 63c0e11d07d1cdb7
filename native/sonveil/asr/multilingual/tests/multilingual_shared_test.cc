#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "sonveil/asr/common/testing/model_blocks.h"
#include "sonveil/asr/multilingual/tests/multilingual_support.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil::testing {
namespace {
namespace multilingual_shared_test {

namespace fs = std::filesystem;
constexpr const char* kCategory = "NemotronMultilingualStreaming";

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(MultilingualSharedTest, LanguageFamilies) {
  for (const char* latin : {"en-US", "EN", "pt_BR", "english", "deu", "it", "fr", "es"}) {
    EXPECT_EQ(Manager::languageDirectory(latin), "latin") << latin;
  }
  for (const char* other : {"ja", "zh-Hans", "spa", "", "ru"}) EXPECT_EQ(Manager::languageDirectory(other), "multilingual") << other;
}

TEST(MultilingualSharedTest, CorruptBlankEntries) {
  TempDir dir;
  writeTextFile(dir.path() / "metadata.json", R"({"blank_idx": 20})");
  const struct {
    const char* tokenizer;
    bool corrupt;
  } cases[] = {
      {R"({"20": "<blank>", "1": "a"})", false},
      {R"({"20": "<blank>", "5": "<blank>"})", true},
      {R"({"5": "<blank>"})", true},
      {R"({"+5": "<blank>", "20": "<blank>"})", true},
      {R"({"x": "<blank>", "20": "<blank>"})", false},
      {R"({"5": "<blank>", "6": 7})", false},
      {R"(["<blank>"])", false},
      {"{not json", false},
  };
  for (const auto& c : cases) {
    writeTextFile(dir.path() / "tokenizer.json", c.tokenizer);
    EXPECT_EQ(Manager::tokenizerHasCorruptBlankEntry(dir.path() / "tokenizer.json", dir.path() / "metadata.json"), c.corrupt)
        << c.tokenizer;
  }
  writeTextFile(dir.path() / "tokenizer.json", R"({"5": "<blank>"})");
  EXPECT_FALSE(Manager::tokenizerHasCorruptBlankEntry(dir.path() / "tokenizer.json", dir.path() / "missing.json"));
}

// A variant published on a fake hub as latin/320ms, with a package beside the compiled encoder.
struct PublishedVariant {
  PublishedVariant() : config(smallMultilingualConfig()), plan(standardPlan(config)) {
    writeMultilingualFolder(built.path(), config, plan, {});
    writeMultilingualEncoder(built.path() / "encoder.mlpackage", config, plan, {}, true);
    publishModelFolder(hub.hub, Repo(Repo::nemotronMultilingual).remotePath(), built.path(), "latin/320ms");
  }
  fs::path variant() const { return models.path() / "nemotron-multilingual" / "latin" / "320ms"; }
  fs::path download() const { return Manager::downloadVariant("en-GB", 320, models.path()); }

  LocalHub hub;
  TempDir built;
  TempDir models;
  NemotronMultilingualStreamingConfig config;
  MultilingualPlan plan;
};

std::size_t packageRequests(const FakeHub& hub) {
  std::size_t n = 0;
  for (const auto& request : hub.requests()) n += request.path.find(".mlpackage") != std::string::npos;
  return n;
}

TEST(MultilingualSharedTest, AVariantIsDownloadedOnceWithoutPackages) {
  PublishedVariant published;
  LogCapture capture(kCategory);
  EXPECT_EQ(published.download(), published.variant());
  EXPECT_TRUE(fs::exists(published.variant() / "encoder.mlmodelc" / "coremldata.bin"));
  EXPECT_TRUE(fs::exists(published.variant() / "tokenizer.json"));
  EXPECT_FALSE(fs::exists(published.variant() / "encoder.mlpackage"));
  EXPECT_EQ(packageRequests(published.hub.hub), 0u);
  EXPECT_TRUE(contains(capture.messages(platform::LogType::info), "Downloading multilingual variant latin/320ms (.mlmodelc only)..."));

  published.hub.hub.clearRequests();
  EXPECT_EQ(published.download(), published.variant());
  EXPECT_TRUE(published.hub.hub.requests().empty());
  EXPECT_TRUE(contains(capture.messages(platform::LogType::info),
                       "Using cached multilingual variant at " + published.variant().string()));
}

TEST(MultilingualSharedTest, AnInterruptedDownloadIsCompleted) {
  PublishedVariant published;
  // What an interrupted download leaves: metadata, tokenizer, and a bundle still being written.
  fs::create_directories(published.variant() / "encoder.mlmodelc");
  fs::copy_file(published.built.path() / "metadata.json", published.variant() / "metadata.json");
  fs::copy_file(published.built.path() / "tokenizer.json", published.variant() / "tokenizer.json");
  writeTextFile(published.variant() / "encoder.mlmodelc" / "model.mil.partial", "half");
  published.download();
  EXPECT_TRUE(fs::exists(published.variant() / "encoder.mlmodelc" / "coremldata.bin"));
  EXPECT_TRUE(fs::exists(published.variant() / "joint.mlmodelc" / "coremldata.bin"));
  Manager engine;
  engine.loadFromShared(Manager::preloadShared(published.variant()));
  engine.process(std::span<const float>(levelChunk(published.config, published.plan, 1)));
  EXPECT_EQ(engine.finish(), "five zero");
}

TEST(MultilingualSharedTest, ACorruptTokenizerIsRepairedOrKept) {
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    PublishedVariant published;
    published.download();
    const std::string corrupt = R"({"5": "<blank>", "20": "<blank>"})";
    writeTextFile(published.variant() / "tokenizer.json", corrupt);
    LogCapture capture(kCategory);
    ModelHub::setOfflineMode(!online);
    published.download();
    ModelHub::setOfflineMode(false);
    EXPECT_FALSE(fs::exists(published.variant() / "tokenizer.json.corrupt"));
    const std::string now = readFile(published.variant() / "tokenizer.json");
    if (online) {
      EXPECT_EQ(now, readFile(published.built.path() / "tokenizer.json"));
      EXPECT_TRUE(contains(capture.messages(platform::LogType::info), "Repaired tokenizer.json for latin/320ms"));
    } else {
      EXPECT_EQ(now, corrupt);
      const auto warnings = capture.messages(platform::LogType::error);
      EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& line) {
        return line.rfind("Could not re-download tokenizer.json (", 0) == 0;
      }));
    }
  }
}

TEST(MultilingualSharedTest, PreloadChoosesOneFusedModelAndChecksTheDecodePaths) {
  const NemotronMultilingualStreamingConfig config = smallMultilingualConfig();
  const MultilingualPlan plan = standardPlan(config);
  {
    TempDir dir;
    writeMultilingualFolder(dir.path(), config, plan,
                            {.bare = false, .decoderJoint = true, .decoderJointArgmax = true, .decoderJointNoEncProj = true});
    LogCapture capture(kCategory);
    const SharedNemotronMultilingualModels shared = Manager::preloadShared(dir.path());
    EXPECT_TRUE(shared.decoderJointArgmax && !shared.decoderJointNoEncProj && !shared.decoderJoint);
    EXPECT_TRUE(contains(capture.messages(platform::LogType::info),
                         "Lean B1 ship: bare decoder/joint omitted; using fused decode path only."));
    fs::remove_all(dir.path() / "decoder_joint_argmax.mlmodelc");
    const SharedNemotronMultilingualModels second = Manager::preloadShared(dir.path());
    EXPECT_TRUE(second.decoderJointNoEncProj && !second.decoderJoint);
  }
  const struct {
    const char* name;
    MultilingualVariant variant;
    void (*change)(const fs::path&);
    std::string message;
  } failures[] = {
      {"decoder without joint", {}, [](const fs::path& d) { fs::remove_all(d / "joint.mlmodelc"); },
       "ASR processing failed: No decode path in %: provide a fused decoder_joint (B1/B3) or both bare "
       "decoder.mlmodelc + joint.mlmodelc."},
      {"batched joint without the bare pair", {.bare = false, .decoderJoint = true, .batchedJoint = true}, nullptr,
       "ASR processing failed: Smart-spec asset joint_noencproj_batched present but bare decoder/joint missing "
       "\u2014 K=4 needs both. Either add them or remove the smart-spec asset."},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeMultilingualFolder(dir.path(), config, plan, c.variant);
    if (c.change) c.change(dir.path());
    std::string expected = c.message;
    if (const auto at = expected.find('%'); at != std::string::npos) expected.replace(at, 1, dir.path().string());
    try {
      Manager::preloadShared(dir.path());
      ADD_FAILURE() << "preloaded";
    } catch (const ASRError& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
}

TEST(MultilingualSharedTest, EnginesOnOneRecordKeepTheirOwnStreams) {
  const NemotronMultilingualStreamingConfig config = smallMultilingualConfig();
  const MultilingualPlan plan = standardPlan(config);
  TempDir dir;
  writeMultilingualFolder(dir.path(), config, plan, {.batchedJoint = true, .batchedK = 4});
  const SharedNemotronMultilingualModels shared = Manager::preloadShared(dir.path());
  const std::vector<std::vector<int>> streams{{1, 0, 2, 1, 1}, {2, 2, 0, 1, 0}};

  // Alone, one after another.
  std::vector<std::string> alone;
  for (const auto& levels : streams) {
    Manager engine;
    engine.loadFromShared(shared);
    EXPECT_EQ(engine.jointNoEncProjBatchedK(), 4);
    engine.process(std::span<const float>(levelAudio(config, plan, levels)));
    alone.push_back(engine.finish());
  }
  EXPECT_EQ(alone[0], "five zero one six two five three five four");

  // Together: chunk by chunk, interleaved, from two threads.
  std::vector<std::string> together(2);
  std::vector<std::thread> threads;
  for (std::size_t s = 0; s < streams.size(); ++s) {
    threads.emplace_back([&, s] {
      Manager engine;
      engine.loadFromShared(shared);
      for (const int level : streams[s]) {
        engine.process(std::span<const float>(levelChunk(config, plan, level)));
        std::this_thread::yield();
      }
      together[s] = engine.finish();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(together, alone);
}

}  // namespace multilingual_shared_test
}  // namespace
}  // namespace sonveil::testing
