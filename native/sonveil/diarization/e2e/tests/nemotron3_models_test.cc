#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/system_log.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/e2e/nemotron3_models.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil {
namespace {
namespace nemotron3_models_test {

namespace fs = std::filesystem;
using coreml::MLComputeUnits;

class Nemotron3ModelsTest : public ::testing::Test {
 protected:
  // A flat local folder with the model and its assets.
  fs::path localFolder(const Nemotron3Config& config, const std::string& name, std::int64_t hiresExtra = 0) {
    const fs::path folder = dir_ / name;
    testing::writeNemotron3Model(folder / config.modelFileName, config, hiresExtra);
    testing::writeNemotron3Assets(folder, config.splitGraph);
    return folder;
  }
  ::platform::testing::TempDir tempDir_;
  fs::path dir_ = tempDir_.path();
};

TEST_F(Nemotron3ModelsTest, MonolithicAndSplitGraphsAgree) {
  const Nemotron3Config& mono = Nemotron3Config::fast();
  Nemotron3Config split = mono;
  split.splitGraph = true;
  split.modelFileName = "split.mlmodelc";
  const auto a = Nemotron3Models::load(mono, localFolder(mono, "mono"), MLComputeUnits::cpuOnly);
  const auto b = Nemotron3Models::load(split, localFolder(split, "split"), MLComputeUnits::cpuOnly);

  Nemotron3StreamingState state(mono);
  std::vector<float> chunk(static_cast<size_t>(mono.chunkMelFrames() * 128), 0.0f);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = (i % 128) / 16 == 3 ? 2.0f : 0.0f;  // speaker 3's bins
  const auto x = a.run(chunk, mono.chunkMelFrames(), state, mono);
  const auto y = b.runSplit(chunk, mono.chunkMelFrames(), state, split);
  EXPECT_EQ(x.chunkLength, 13);
  EXPECT_EQ(x.chunkEmbeddings, y.chunkEmbeddings);
  ASSERT_EQ(x.predictions.size(), static_cast<size_t>(mono.packedFrames() * 8));
  ASSERT_EQ(x.highResPredictions.size(), x.predictions.size() * 8);
  // Empty cache and FIFO: the window's rows come first, speaker 3 talks.
  EXPECT_GT(x.predictions[3], 0.5f);
  EXPECT_LT(x.predictions[0], 0.5f);
  for (int i = 0; i < 13 * 8; ++i) EXPECT_FLOAT_EQ(x.predictions[i], y.predictions[i]) << i;
  EXPECT_EQ(x.highResPredictions[7 * 8 + 3], x.predictions[3]);  // 8 copies of row 0
  EXPECT_THROW(a.runSplit(chunk, 8, state, mono), Nemotron3Error);

  // The split inputs for an empty cache: the window's 13 projected rows, then padding.
  const auto bias = b.attnBiasArray()->toFloatVector();
  const auto mask = b.outputMaskArray()->toFloatVector();
  for (std::int64_t p = 0; p < split.packedFrames(); ++p) {
    EXPECT_EQ(bias[p], p < 13 ? 0.0f : -30000.0f) << p;
    EXPECT_EQ(mask[p], p < 13 ? 1.0f : 0.0f) << p;
  }
  EXPECT_EQ(b.packedArray()->value(std::vector<std::int64_t>{0, 12, 3 * 16}), 2.0);
  EXPECT_EQ(b.packedArray()->value(std::vector<std::int64_t>{0, 13, 3 * 16}), 0.0);

  // A final chunk of 5 valid mel frames is one encoder frame.
  EXPECT_EQ(a.run(chunk, 5, state, mono).chunkLength, 1);
  EXPECT_EQ(b.runSplit(chunk, 5, state, split).chunkLength, 1);
}

TEST_F(Nemotron3ModelsTest, OutputsAreReadThroughTheirStrides) {
  auto padded = ANEMemoryUtils::createAlignedArray({1, 3, 4}, coreml::DataType::Float32, true);
  ASSERT_EQ(padded->strides()[1], 16);
  for (int i = 0; i < 12; ++i) padded->setValue(i, i);
  std::vector<float> expected(12);
  for (int i = 0; i < 12; ++i) expected[i] = static_cast<float>(i);
  EXPECT_EQ(Nemotron3Models::floats(*padded), expected);
  auto half = ANEMemoryUtils::createAlignedArray({1, 3, 4}, coreml::DataType::Float16, true);
  for (int i = 0; i < 12; ++i) half->setValue(i, i * 0.5);
  EXPECT_EQ(Nemotron3Models::floats(*half)[11], 5.5f);
  auto dense = coreml::MLMultiArray::make({2, 2, 3}, coreml::DataType::Float16);
  for (int i = 0; i < 12; ++i) dense->setValue(i, i);
  EXPECT_EQ(Nemotron3Models::floats(*dense), expected);
  EXPECT_EQ(Nemotron3Models::outputBacking(std::nullopt, {1, 2})->dataType(), coreml::DataType::Float16);
}

TEST_F(Nemotron3ModelsTest, ModelRefusingBackingsIsRetriedWithoutThem) {
  auto sink = std::make_shared<platform::CaptureLogSink>();
  struct Restore {
    std::shared_ptr<platform::LogSink> previous;
    ~Restore() { platform::setLogSink(previous); }
  } restore{platform::setLogSink(sink)};
  const Nemotron3Config& fast = Nemotron3Config::fast();
  const auto models = Nemotron3Models::load(fast, localFolder(fast, "extra", 8), MLComputeUnits::cpuOnly);
  ASSERT_TRUE(models.usesOutputBackings());
  Nemotron3StreamingState state(fast);
  std::vector<float> chunk(static_cast<size_t>(fast.chunkMelFrames() * 128), 0.0f);
  const auto first = models.run(chunk, 104, state, fast);
  EXPECT_EQ(first.highResPredictions.size(), static_cast<size_t>((fast.packedFrames() * 8 + 8) * 8));
  EXPECT_FALSE(models.usesOutputBackings());
  models.run(chunk, 104, state, fast);
  int warnings = 0;
  for (const auto& e : sink->entries()) {
    if (e.category == "Nemotron3Models" && e.message.rfind("Output backings rejected (", 0) == 0) ++warnings;
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(Nemotron3ModelsTest, LocalFolderAndAssetChecks) {
  const Nemotron3Config& fast = Nemotron3Config::fast();
  const fs::path folder = localFolder(fast, "local");
  const auto models = Nemotron3Models::load(fast, folder, MLComputeUnits::cpuOnly);
  EXPECT_EQ(models.silenceEmbedding(), std::vector<float>(512, -1.0f));
  EXPECT_FALSE(models.preEncodeProjection());

  auto expectLoadError = [&](const fs::path& where, const Nemotron3Config& config, const std::string& text) {
    try {
      Nemotron3Models::load(config, where, MLComputeUnits::cpuOnly);
      FAIL() << text;
    } catch (const Nemotron3Error& e) {
      EXPECT_EQ(e.errorCase(), Nemotron3Error::Case::modelLoadFailed);
      EXPECT_EQ(e.message(), text);
    }
  };
  testing::writeNemotron3Assets(folder, false, 2049);  // a stray byte is ignored
  EXPECT_NO_THROW(Nemotron3Models::load(fast, folder, MLComputeUnits::cpuOnly));
  testing::writeNemotron3Assets(folder, false, 2044);
  expectLoadError(folder, fast, "learnable_sil_emb.bin has 511 floats, expected 512");
  fs::remove(folder / "learnable_sil_emb.bin");
  expectLoadError(folder, fast, "Missing learnable_sil_emb.bin in " + folder.string());
  expectLoadError(dir_ / "nothing", fast,
                  "Neither Nemotron3Diarizer_fast.mlmodelc nor its .mlpackage found at " + (dir_ / "nothing").string());

  Nemotron3Config split = fast;
  split.splitGraph = true;
  testing::writeNemotron3Model(folder / fast.modelFileName, split);  // replace by the split graph
  testing::writeNemotron3Assets(folder, false);
  std::ofstream(folder / "pre_encode_proj_t.bin", std::ios::binary) << std::string(2097148, '\0');
  expectLoadError(folder, split, "Split-graph mode requires pre_encode_proj_t.bin ([1024,512] fp32) in " + folder.string());
  testing::writeNemotron3Assets(folder, true);
  EXPECT_EQ(Nemotron3Models::load(split, folder, MLComputeUnits::cpuOnly).preEncodeProjection()->size(), 524288u);

  // A configuration that cannot run is refused before anything is allocated, and before the
  // folder is looked at.
  Nemotron3Config tiny = fast;
  tiny.spkcacheLen = 8;
  for (const fs::path& where : {folder, dir_ / "nothing"}) {
    try {
      Nemotron3Models::load(tiny, where, MLComputeUnits::cpuOnly);
      FAIL() << where;
    } catch (const Nemotron3Error& e) {
      EXPECT_EQ(e.errorCase(), Nemotron3Error::Case::invalidState) << where;
    }
  }
}

TEST_F(Nemotron3ModelsTest, HubCacheWithWeightsMarker) {
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  const Repo repo = Repo::nemotron3Diarization;
  Nemotron3Config config = Nemotron3Config::fast();
  testing::writeNemotron3Model(dir_ / "built" / config.modelFileName, config);
  testing::publishModelFolder(hub, repo.remotePath(), dir_ / "built" / config.modelFileName,
                              "monolithic/v2/" + config.modelFileName);
  Nemotron3Config split = config;
  split.splitGraph = true;
  testing::writeNemotron3Model(dir_ / "built_split" / config.modelFileName, split);
  testing::publishModelFolder(hub, repo.remotePath(), dir_ / "built_split" / config.modelFileName,
                              "split/" + config.modelFileName);
  testing::writeNemotron3Assets(dir_ / "assets", true);
  testing::FakeHub::FileOptions lfs;
  lfs.lfs = true;
  for (const char* name : {"learnable_sil_emb.bin", "pre_encode_proj_t.bin"}) {
    std::ifstream in(dir_ / "assets" / name, std::ios::binary);
    hub.addFile(repo.remotePath(), "main", name, std::string(std::istreambuf_iterator<char>(in), {}),
                lfs);
  }
  const fs::path root = dir_ / "cache";
  const fs::path folder = root / repo.folderName();
  const fs::path marker = folder / ".sonveil-nemotron3-weights";
  std::vector<std::string> progress;

  Nemotron3Models::loadFromHuggingFace(config, root, MLComputeUnits::cpuOnly,
                                       [&](const DownloadProgress&) { progress.push_back("p"); });
  EXPECT_FALSE(progress.empty());
  std::ifstream markerIn(marker);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(markerIn), {}), "ga-2026-09-23\n");
  EXPECT_FALSE(fs::exists(folder / "pre_encode_proj_t.bin"));

  // Complete with a marker (trailing spaces too): no request, marker rewritten.
  std::ofstream(marker) << "ga-2026-09-23  \n";
  hub.clearRequests();
  Nemotron3Models::loadFromHuggingFace(config, root, MLComputeUnits::cpuOnly);
  EXPECT_TRUE(hub.requests().empty());
  std::ifstream rewritten(marker);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(rewritten), {}), "ga-2026-09-23\n");

  // Only the missing silence embedding is fetched, with no progress.
  fs::remove(folder / "learnable_sil_emb.bin");
  progress.clear();
  hub.clearRequests();
  Nemotron3Models::loadFromHuggingFace(config, root, MLComputeUnits::cpuOnly,
                                       [&](const DownloadProgress&) { progress.push_back("p"); });
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(fs::exists(folder / "learnable_sil_emb.bin"));
  for (const auto& request : hub.requests()) {
    EXPECT_EQ(request.path.find("monolithic"), std::string::npos) << request.path;
    EXPECT_EQ(request.path.find("pre_encode_proj_t"), std::string::npos) << request.path;
  }

  // Switching to the split graph brings its folder and the projection.
  split.modelFileName = config.modelFileName;
  Nemotron3Models::loadFromHuggingFace(split, root, MLComputeUnits::cpuOnly);
  EXPECT_TRUE(fs::exists(folder / "split" / config.modelFileName / "coremldata.bin"));
  EXPECT_TRUE(fs::exists(folder / "pre_encode_proj_t.bin"));

  // Another release's marker, an empty one or none: the folder goes before the download.
  for (const std::optional<std::string>& text : {std::optional<std::string>("ga-2025-01-01\n"),
                                                 std::optional<std::string>(""), std::optional<std::string>()}) {
    std::ofstream(folder / "stale.txt") << "old";
    if (text) {
      std::ofstream(marker) << *text;
    } else {
      fs::remove(marker);
    }
    Nemotron3Models::discardStaleCache(folder);
    EXPECT_FALSE(fs::exists(folder));
    Nemotron3Models::loadFromHuggingFace(config, root, MLComputeUnits::cpuOnly);
    EXPECT_FALSE(fs::exists(folder / "stale.txt"));
  }

  // A configuration that cannot run is refused before the cache is judged or anything fetched.
  Nemotron3Config tiny = config;
  tiny.spkcacheLen = 8;
  std::ofstream(folder / "stale.txt") << "old";
  fs::remove(marker);
  hub.clearRequests();
  try {
    Nemotron3Models::loadFromHuggingFace(tiny, root, MLComputeUnits::cpuOnly);
    FAIL();
  } catch (const Nemotron3Error& e) {
    EXPECT_EQ(e.errorCase(), Nemotron3Error::Case::invalidState);
  }
  EXPECT_TRUE(hub.requests().empty());
  EXPECT_TRUE(fs::exists(folder / "stale.txt"));
}

}  // namespace nemotron3_models_test
}  // namespace
}  // namespace sonveil
