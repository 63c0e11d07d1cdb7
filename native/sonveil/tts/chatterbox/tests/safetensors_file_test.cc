#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/safetensors_file.h"
#include "sonveil/tts/common/testing/safetensors_writer.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace safetensors_file_test {

using testing::SafeTensor;

// The malformedAsset message of `call`, or "" when it throws nothing of that kind.
std::string malformedMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const ChatterboxError& e) {
    EXPECT_EQ(e.errorCase(), ChatterboxError::Case::malformedAsset);
    return e.message();
  }
  return "";
}

std::string entryHeader(const std::string& entry) { return "{\"t\":" + entry + "}"; }

TEST(SafetensorsFile, OpeningChecksHeaderAndEntries) {
  testing::ScratchDir dir;
  const std::string data(16, '\0');
  std::string huge(8, '\0');
  huge[7] = static_cast<char>(0x80);  // 2^63 as unsigned
  std::string tooLong = testing::rawSafetensors("{}", "");
  tooLong[0] = 3;  // one byte more than the file holds
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"seven bytes", std::string(7, '\0'), "t.safetensors: truncated header"},
      {"length 2^63", huge + "{}", "t.safetensors: bad JSON header"},
      {"length past the end", tooLong, "t.safetensors: bad JSON header"},
      {"array header", testing::rawSafetensors("[]", ""), "t.safetensors: bad JSON header"},
      {"three offsets",
       testing::rawSafetensors(entryHeader(R"({"dtype":"F32","shape":[1],"data_offsets":[0,4,8]})"), data),
       "t.safetensors: entry t"},
      {"negative begin",
       testing::rawSafetensors(entryHeader(R"({"dtype":"F32","shape":[1],"data_offsets":[-4,0]})"), data),
       "t.safetensors: entry t"},
      {"end before begin",
       testing::rawSafetensors(entryHeader(R"({"dtype":"F32","shape":[1],"data_offsets":[8,4]})"), data),
       "t.safetensors: entry t"},
      {"end past the data",
       testing::rawSafetensors(entryHeader(R"({"dtype":"F32","shape":[1],"data_offsets":[0,20]})"), data),
       "t.safetensors: entry t"},
      {"negative dimension",
       testing::rawSafetensors(entryHeader(R"({"dtype":"F32","shape":[-1],"data_offsets":[0,4]})"), data),
       "t.safetensors: entry t"},
      {"fractional offset",
       testing::rawSafetensors(entryHeader(R"({"dtype":"F32","shape":[1],"data_offsets":[0.5,4]})"), data),
       "t.safetensors: entry t"},
      {"dtype not a string",
       testing::rawSafetensors(entryHeader(R"({"dtype":1,"shape":[1],"data_offsets":[0,4]})"), data),
       "t.safetensors: entry t"},
      {"entry not an object", testing::rawSafetensors(entryHeader("3"), data), "t.safetensors: entry t"},
  };
  for (const auto& c : cases) {
    const auto path = dir.write("t.safetensors", c.bytes);
    EXPECT_EQ(malformedMessage([&] { SafetensorsFile file(path); }), c.message) << c.name;
  }
}

TEST(SafetensorsFile, SyntaxErrorsAndMissingFilesPassOnAsTheirOwnErrors) {
  testing::ScratchDir dir;
  const auto empty = dir.write("t.safetensors", std::string(8, '\0'));  // a 0-length header is no JSON
  EXPECT_THROW(SafetensorsFile{empty}, nlohmann::json::parse_error);
  EXPECT_THROW(SafetensorsFile{dir.path() / "absent.safetensors"}, std::system_error);
}

TEST(SafetensorsFile, MetadataIsSkippedWhateverItHolds) {
  testing::ScratchDir dir;
  for (const std::string metadata : {R"("text")", "42", R"({"format":"pt"})"}) {
    const auto path = dir.write("m.safetensors",
                                testing::safetensorsBytes({SafeTensor::f32("x", {2}, {1, 2})}, metadata));
    SafetensorsFile file(path);
    EXPECT_EQ(file.entries().size(), 1u) << metadata;
    EXPECT_EQ(file.floatValues("x"), (std::vector<float>{1, 2}));
  }
}

class SafetensorsReads : public ::testing::Test {
 protected:
  void SetUp() override {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<SafeTensor> tensors = {
        SafeTensor::f32("f", {2, 3}, {1, 2, 3, 4, 5, 6}),
        SafeTensor::f16("h", {1, 1, 4}, {0.5f, -inf, 5.9604645e-08f, -2.0f}),
        SafeTensor::i32("i", {3}, {7, -8, 2147483647}),
        SafeTensor{"b", "BF16", {2}, std::string(4, '\0')},
        SafeTensor{"b3", "BF16", {2}, std::string(3, '\0')},
        SafeTensor{"i6", "I32", {2}, std::string(6, '\0')},
        SafeTensor::f32("short", {2, 4}, {1, 2, 3}),
        SafeTensor::f32("empty", {0, 1024}, {}),
        SafeTensor::f32("mid", {2, 1, 3}, {1, 2, 3, 4, 5, 6}),
        SafeTensor::f32("scalar", {}, {9}),
        SafeTensor::f32("huge", {4611686018427387904, 4}, {}),
    };
    path_ = dir_.write("r.safetensors", testing::safetensorsBytes(tensors));
  }
  testing::ScratchDir dir_;
  std::filesystem::path path_;
};

TEST_F(SafetensorsReads, ValuesOfEachDtype) {
  SafetensorsFile file(path_);
  EXPECT_EQ(file.floatValues("f"), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  auto h = file.floatValues("h");
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0], 0.5f);
  EXPECT_TRUE(std::isinf(h[1]) && h[1] < 0);
  EXPECT_EQ(h[2], 5.9604645e-08f);  // the smallest subnormal half
  EXPECT_EQ(h[3], -2.0f);
  EXPECT_EQ(file.int32Values("i"), (std::vector<int32_t>{7, -8, 2147483647}));
  EXPECT_TRUE(file.floatValues("empty").empty());
}

TEST_F(SafetensorsReads, TablesDropLeadingOnes) {
  SafetensorsFile file(path_);
  struct Case {
    std::string name;
    int64_t rows, cols;
  };
  for (const auto& c : std::vector<Case>{{"f", 2, 3}, {"h", 1, 4}, {"mid", 2, 3}, {"scalar", 1, 1}, {"empty", 0, 1024}}) {
    auto t = file.table(c.name);
    EXPECT_EQ(t.rows, c.rows) << c.name;
    EXPECT_EQ(t.cols, c.cols) << c.name;
    EXPECT_EQ(static_cast<int64_t>(t.values.size()), c.rows * c.cols) << c.name;
  }
  EXPECT_EQ(file.table("mid").values[3], 4.0f);
}

TEST_F(SafetensorsReads, ReadFailures) {
  SafetensorsFile file(path_);
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[&] { file.floatValues("b"); }, "tensor 'b': unsupported dtype BF16"},
      {[&] { file.floatValues("b3"); }, "tensor 'b3': 3 bytes not 2-aligned"},
      {[&] { file.int32Values("f"); }, "tensor 'f': expected I32, got F32"},
      {[&] { file.int32Values("i6"); }, "tensor 'i6': 6 bytes not 4-aligned"},
      {[&] { file.table("i"); }, "tensor 'i': unsupported dtype I32"},
      {[&] { file.table("short"); }, "tensor 'short' shape/data mismatch"},
      {[&] { file.table("huge"); }, "tensor 'huge': shape overflow"},
      {[&] { file.floatValues("F"); }, "missing tensor 'F'"},
      {[&] { file.entry("I"); }, "missing tensor 'I'"},
  };
  for (const auto& c : cases) EXPECT_EQ(malformedMessage(c.call), c.message);
}

}  // namespace safetensors_file_test
}  // namespace
}  // namespace sonveil
