#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"

#include <gtest/gtest.h>

#include "pocket_test_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_constants_loader_test {

namespace fs = std::filesystem;
using LoadError = PocketTtsConstantsLoader::LoadError;
using Case = LoadError::Case;
using testing::floatBytes;
using testing::int64Bytes;
using testing::safetensorsImage;
using testing::SafetensorsEntry;
using testing::writeFile;

struct Failure {
  Case errorCase;
  std::string text;
  int64_t expected = 0, actual = 0;
};

template <typename F>
std::optional<Failure> failureOf(F&& f) {
  try {
    f();
  } catch (const LoadError& e) {
    return Failure{e.errorCase(), e.text(), e.expected(), e.actual()};
  }
  return std::nullopt;
}

void expectFailure(const std::optional<Failure>& f, Case c, const std::string& text, int64_t expected = 0,
                   int64_t actual = 0) {
  ASSERT_TRUE(f) << text;
  EXPECT_EQ(f->errorCase, c) << text;
  EXPECT_EQ(f->text, text);
  if (c == Case::invalidSize) {
    EXPECT_EQ(f->expected, expected) << text;
    EXPECT_EQ(f->actual, actual) << text;
  }
}

class ConstantsLoaderTest : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path() / "english"; }
  fs::path constants() const { return root() / "constants_bin"; }
  void SetUp() override { testing::writePackConstants(root()); }
  testing::PocketTempDir dir_;
};

TEST_F(ConstantsLoaderTest, TableSizes) {
  const auto bundle = PocketTtsConstantsLoader::load(root());
  EXPECT_EQ(bundle.bosEmbedding.size(), 32u);
  EXPECT_EQ(bundle.bosEmbedding[1], 0.51f);
  EXPECT_EQ(bundle.textEmbedTable.size() % 1024, 0u);
  ASSERT_TRUE(bundle.bosBeforeVoice);
  EXPECT_EQ(bundle.bosBeforeVoice->size(), 1024u);
  EXPECT_FALSE(bundle.tokenizer->encode("hi").empty());

  struct Row {
    std::string file, bytes;
    std::optional<Failure> expected;
  };
  const std::string bos = floatBytes(std::vector<float>(32, 1));
  const Row rows[] = {
      {"bos_emb.bin", bos, std::nullopt},
      {"bos_emb.bin", bos + std::string(2, 'x'), std::nullopt},  // 2 trailing bytes are ignored
      {"bos_emb.bin", bos + std::string(4, 'x'), Failure{Case::invalidSize, "bos_emb", 32, 33}},
      {"text_embed_table.bin", floatBytes(std::vector<float>(4001 * 1024, 0.5f)), std::nullopt},
      {"text_embed_table.bin", "", Failure{Case::invalidSize, "text_embed_table", 1024, 0}},
      {"text_embed_table.bin", floatBytes(std::vector<float>(1025)), Failure{Case::invalidSize, "text_embed_table", 1024, 1025}},
      {"bos_before_voice.bin", floatBytes(std::vector<float>(1023)), Failure{Case::invalidSize, "bos_before_voice", 1024, 1023}},
      {"tokenizer.model", std::string("\x0b", 1), Failure{Case::tokenizerLoadFailed, "The SentencePiece model holds invalid data."}},
  };
  for (const Row& r : rows) {
    testing::PocketTempDir other;
    const fs::path otherRoot = other.path() / "p";
    fs::create_directories(otherRoot);
    fs::copy(constants(), otherRoot / "constants_bin", fs::copy_options::recursive);
    writeFile(otherRoot / "constants_bin" / r.file, r.bytes);
    const auto f = failureOf([&] { PocketTtsConstantsLoader::load(otherRoot); });
    if (!r.expected) {
      EXPECT_FALSE(f) << r.file << " " << r.bytes.size();
      continue;
    }
    expectFailure(f, r.expected->errorCase, r.expected->text, r.expected->expected, r.expected->actual);
  }
}

TEST_F(ConstantsLoaderTest, MissingFiles) {
  fs::remove(constants() / "bos_before_voice.bin");
  EXPECT_FALSE(PocketTtsConstantsLoader::load(root()).bosBeforeVoice);
  fs::remove(constants() / "tokenizer.model");
  expectFailure(failureOf([&] { PocketTtsConstantsLoader::load(root()); }), Case::fileNotFound, "tokenizer.model");
  fs::remove(constants() / "text_embed_table.bin");
  expectFailure(failureOf([&] { PocketTtsConstantsLoader::load(root()); }), Case::fileNotFound, "text_embed_table");
  fs::remove(constants() / "bos_emb.bin");
  expectFailure(failureOf([&] { PocketTtsConstantsLoader::load(root()); }), Case::fileNotFound, "bos_emb");
}

TEST_F(ConstantsLoaderTest, VoiceNames) {
  writeFile(constants() / "myvoice1.safetensors", testing::voiceSafetensors(2, 3, 3));
  writeFile(constants() / "x.safetensors", testing::voiceSafetensors(1, 1, 1));
  const auto voice = PocketTtsConstantsLoader::loadVoice("my voice-1", root());
  ASSERT_TRUE(voice.cacheSnapshot);
  EXPECT_EQ(voice.cacheSnapshot->layers.size(), 2u);
  EXPECT_EQ(voice.cacheSnapshot->cacheSeqLen, 3);
  EXPECT_EQ(voice.cacheSnapshot->layers[1].offset, 3);
  EXPECT_EQ(voice.cacheSnapshot->layers[1].cache.size(), 2u * 3 * 1024);
  EXPECT_FLOAT_EQ(voice.cacheSnapshot->layers[1].cache[1024 * 2], 0.002f + 0.0002f);  // keys, slot 2
  EXPECT_FLOAT_EQ(voice.cacheSnapshot->layers[1].cache[1024 * 3], -0.002f);           // values, slot 0
  EXPECT_TRUE(voice.audioPrompt.empty());
  EXPECT_EQ(voice.promptLength, 0);
  EXPECT_EQ(PocketTtsConstantsLoader::loadVoice("myvoice1", root()).cacheSnapshot->layers.size(), 2u);
  EXPECT_EQ(PocketTtsConstantsLoader::loadVoice("../x", root()).cacheSnapshot->layers.size(), 1u);
  expectFailure(failureOf([&] { PocketTtsConstantsLoader::loadVoice("--", root()); }), Case::fileNotFound,
                "invalid voice name: --");
  expectFailure(failureOf([&] { PocketTtsConstantsLoader::loadVoice("nobody", root()); }), Case::fileNotFound,
                "nobody.safetensors");
  EXPECT_EQ(PocketTtsConstantsLoader::sanitizeVoiceName("\u00e9l\u00e8ve_2/.."), "\u00e9l\u00e8ve_2");
}

std::map<std::string, SafetensorsEntry> layersOf(std::vector<int> indices, int seqLen = 2) {
  std::map<std::string, SafetensorsEntry> entries;
  for (int i : indices) {
    const std::string prefix = "transformer.layers." + std::to_string(i) + ".self_attn/";
    entries[prefix + "cache"] = {"F32", {2, 1, seqLen, 16, 64}, floatBytes(std::vector<float>(2 * seqLen * 1024, 0.5f))};
    entries[prefix + "offset"] = {"I64", {1}, int64Bytes(seqLen)};
  }
  return entries;
}

TEST_F(ConstantsLoaderTest, DamagedVoiceFiles) {
  auto gap = layersOf({0, 1, 3});
  auto noOffset = layersOf({0, 1});
  noOffset.erase("transformer.layers.0.self_attn/offset");
  auto f16 = layersOf({0});
  f16["transformer.layers.0.self_attn/cache"].dtype = "F16";
  auto mismatch = layersOf({0, 1});
  mismatch["transformer.layers.1.self_attn/cache"].shape = {2, 1, 3, 16, 64};
  auto badShape = layersOf({0});
  badShape["transformer.layers.0.self_attn/cache"].shape = {2, 2, 16, 64};
  auto badOffset = layersOf({0});
  badOffset["transformer.layers.0.self_attn/offset"].dtype = "I32";
  auto shortOffset = layersOf({0});
  shortOffset["transformer.layers.0.self_attn/offset"].bytes = "abcd";
  auto ignored = layersOf({0});
  ignored["transformer.layers.x.self_attn/cache"] = {"weird", {-3}, "zz"};
  ignored["transformer.layers.0.mlp/weight"] = {"BF16", {1}, "zz"};
  ignored["other"] = {"I8", {}, ""};

  const std::string header = "{\"a\":{\"dtype\":\"F32\",\"shape\":[1],\"data_offsets\":[0,4]}}";
  auto raw = [](const std::string& json, const std::string& data = "") {
    return int64Bytes(static_cast<int64_t>(json.size())) + json + data;
  };
  auto entry = [&](const std::string& fields) { return raw("{\"t\":{" + fields + "}}", "12345678"); };
  struct Row {
    const char* name;
    std::string bytes;
    Case c;
    std::string text;
    int64_t expected = 0, actual = 0;
  };
  const std::string v = "v.safetensors: ";
  const Row rows[] = {
      {"gap", safetensorsImage(gap), Case::invalidSize, v + "layer indices not contiguous (gap at 2)", 2, 3},
      {"offset entry missing", safetensorsImage(noOffset), Case::malformed,
       v + "cache/offset layer indices differ (caches: [0, 1], offsets: [1])"},
      {"F16 cache", safetensorsImage(f16), Case::malformed, v + "layer 0 cache dtype F16 (want F32)"},
      {"shape mismatch", safetensorsImage(mismatch), Case::malformed,
       v + "cache shape mismatch at layer 1 ([2, 1, 3, 16, 64] vs [2, 1, 2, 16, 64])"},
      {"bad cache shape", safetensorsImage(badShape), Case::malformed, v + "unexpected cache shape [2, 2, 16, 64]"},
      {"offset dtype", safetensorsImage(badOffset), Case::malformed, v + "layer 0 offset shape/dtype unexpected ([1], I32)"},
      {"offset too short", safetensorsImage(shortOffset), Case::malformed, v + "layer 0 offset tensor holds 4 bytes (want 8)"},
      {"no layers", safetensorsImage({{"x", {"F32", {1}, "abcd"}}}), Case::invalidSize,
       v + "no transformer.layers.*.self_attn/cache entries", 1, 0},
      {"7 bytes", "1234567", Case::invalidSize, v + "too small", 8, 7},
      {"huge header length", std::string(8, '\xFF') + "{}", Case::invalidSize,
       v + "header length 18446744073709551615 exceeds Int.max", INT64_MAX, 10},
      {"header overflow", int64Bytes(100) + "{}", Case::invalidSize, v + "header overflow", 10, 100},
      {"not JSON", raw("{nope"), Case::malformed, ""},
      {"number overflow", raw("{\"a\":1e999}"), Case::malformed, ""},
      {"not an object", raw("[1,2]"), Case::malformed, v + "header is not a JSON object"},
      {"entry without dtype", entry("\"shape\":[1],\"data_offsets\":[0,4]"), Case::malformed, v + "malformed entry 't'"},
      {"three offsets", entry("\"dtype\":\"F32\",\"shape\":[1],\"data_offsets\":[0,4,8]"), Case::malformed,
       v + "malformed entry 't'"},
      {"text in shape", entry("\"dtype\":\"F32\",\"shape\":[\"1\"],\"data_offsets\":[0,4]"), Case::malformed,
       v + "bad shape for 't'"},
      {"text offset", entry("\"dtype\":\"F32\",\"shape\":[1],\"data_offsets\":[\"0\",4]"), Case::malformed,
       v + "bad offsets for 't'"},
      {"negative begin", entry("\"dtype\":\"F32\",\"shape\":[1],\"data_offsets\":[-4,4]"), Case::malformed,
       v + "bad offsets for 't'"},
      {"fractional offset", entry("\"dtype\":\"F32\",\"shape\":[1],\"data_offsets\":[0.5,4]"), Case::malformed,
       v + "bad offsets for 't'"},
      {"negative span", entry("\"dtype\":\"F32\",\"shape\":[1],\"data_offsets\":[4,0]"), Case::invalidSize,
       v + "negative span for 't'", 4, 0},
      {"past the end", entry("\"dtype\":\"F32\",\"shape\":[1],\"data_offsets\":[0,9]"), Case::invalidSize,
       v + "tensor 't' overflows file", 70, 71},
      {"far past the end", entry("\"dtype\":\"F32\",\"shape\":[1],\"data_offsets\":[0,18446744073709551615]"),
       Case::malformed, v + "bad offsets for 't'"},
  };
  for (const Row& r : rows) {
    writeFile(constants() / "v.safetensors", r.bytes);
    const auto f = failureOf([&] { PocketTtsConstantsLoader::loadVoice("v", root()); });
    if (std::string(r.name) == "not JSON" || std::string(r.name) == "number overflow") {
      ASSERT_TRUE(f) << r.name;
      EXPECT_EQ(f->errorCase, Case::malformed);
      EXPECT_EQ(f->text.rfind(v + "header JSON parse failed: ", 0), 0u) << f->text;
      continue;
    }
    expectFailure(f, r.c, r.text, r.expected, r.actual);
  }
  writeFile(constants() / "v.safetensors", safetensorsImage(ignored));
  EXPECT_EQ(PocketTtsConstantsLoader::loadVoice("v", root()).cacheSnapshot->layers.size(), 1u);
}

}  // namespace pocket_tts_constants_loader_test
}  // namespace
}  // namespace sonveil
