// Damaged and hostile model folders fail with MLModelError, never a crash; array invariants.

#include <cstring>
#include <fstream>

#include "platform/coreml/tensor.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace robustness_test {

using test::TempDir;
using testing::ModelBuilder;

std::filesystem::path writeLinearModel(const TempDir& dir) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 16});
  auto w = b.constant("w", test::randomValues(4 * 16, 1), {4, 16});
  b.output("y", b.op("linear", {{"x", x}, {"weight", w}}));
  const auto folder = dir.path() / "M.mlmodelc";
  b.write(folder);
  return folder;
}

MLModelError::Code loadError(const std::filesystem::path& folder) {
  try {
    auto model = MLModel::load(folder);
    model->prediction(MLDictionaryFeatureProvider({{"x", MLMultiArray::make({1, 16}, DataType::Float32)}}));
  } catch (const MLModelError& e) {
    EXPECT_FALSE(e.description().empty());
    return e.code();
  }
  ADD_FAILURE() << "no error";
  return MLModelError::Code::generic;
}

void patchFile(const std::filesystem::path& file, size_t offset, const std::vector<uint8_t>& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::trunc) << s; }

TEST(RobustnessTest, DamagedWeightFiles) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  };
  const std::vector<Case> cases = {
      {"truncated", [](const std::filesystem::path& f) { std::filesystem::resize_file(f / "weights/weight.bin", 100); }},
      {"tiny", [](const std::filesystem::path& f) { std::filesystem::resize_file(f / "weights/weight.bin", 10); }},
      {"bad sentinel", [](const std::filesystem::path& f) { patchFile(f / "weights/weight.bin", 64, {1, 2, 3, 4}); }},
      {"data offset past end", [](const std::filesystem::path& f) { patchFile(f / "weights/weight.bin", 80, {0, 0, 0, 0, 0, 0, 1, 0}); }},
      {"huge size", [](const std::filesystem::path& f) { patchFile(f / "weights/weight.bin", 72, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); }},
      {"wrong type code", [](const std::filesystem::path& f) { patchFile(f / "weights/weight.bin", 68, {1}); }},
      {"old version", [](const std::filesystem::path& f) { patchFile(f / "weights/weight.bin", 4, {1}); }},
      {"missing file", [](const std::filesystem::path& f) { std::filesystem::remove(f / "weights/weight.bin"); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto folder = writeLinearModel(dir);
    c.damage(folder);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadError(folder), MLModelError::Code::invalidModel);
  }
}

TEST(RobustnessTest, DamagedProgramText) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> edit;
    MLModelError::Code code;
  };
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  const std::vector<Case> cases = {
      {"offset past end", [&](std::string s) { return replace(s, "uint64(64)", "uint64(999999999999)"); }, MLModelError::Code::invalidModel},
      {"negative offset", [&](std::string s) { return replace(s, "uint64(64)", "uint64(-64)"); }, MLModelError::Code::invalidModel},
      {"offset beyond 64 bits", [&](std::string s) { return replace(s, "uint64(64)", "uint64(18446744073709551616)"); }, MLModelError::Code::invalidModel},
      {"offset as a huge float", [&](std::string s) { return replace(s, "uint64(64)", "uint64(1e300)"); }, MLModelError::Code::invalidModel},
      {"fractional offset", [&](std::string s) { return replace(s, "uint64(64)", "uint64(64.5)"); }, MLModelError::Code::invalidModel},
      {"offset not a number", [&](std::string s) { return replace(s, "uint64(64)", "uint64(inf)"); }, MLModelError::Code::invalidModel},
      {"path escapes folder", [&](std::string s) { return replace(s, "@model_path/weights", "@model_path/../../etc"); }, MLModelError::Code::invalidModel},
      {"path names a folder", [&](std::string s) { return replace(s, "weights/weight.bin", "weights"); }, MLModelError::Code::invalidModel},
      {"path cut short by a NUL byte", [&](std::string s) { return replace(s, "weights/weight.bin", std::string("weights/\0weight.bin", 19)); },
       MLModelError::Code::invalidModel},
      {"weight shape larger than blob", [&](std::string s) { return replace(s, "tensor<fp32, [4, 16]>(BLOB", "tensor<fp32, [400, 16]>(BLOB"); }, MLModelError::Code::invalidModel},
      {"unknown op", [&](std::string s) { return replace(s, "linear(", "frobnicate("); }, MLModelError::Code::unsupported},
      {"truncated text", [](std::string s) { return s.substr(0, s.size() / 2); }, MLModelError::Code::invalidModel},
      {"garbage", [](std::string) { return std::string("\x01\x02 program((("); }, MLModelError::Code::invalidModel},
      {"deep nesting", [](std::string) { return "program(1.0) { func main<ios18>(tensor<fp32, [1]> x) { tensor<fp32, [1]> y = const()[name = string(\"y\"), val = tensor<fp32, [1]>(" + std::string(5000, '[') + "]; } -> (y); }"; }, MLModelError::Code::invalidModel},
      {"undefined variable", [&](std::string s) { return replace(s, "x = x", "x = nothing"); }, MLModelError::Code::invalidModel},
      {"literal count mismatch", [&](std::string s) { return replace(s, "} -> (y);", "tensor<int32, [3]> z = const()[name = string(\"z\"), val = tensor<int32, [3]>([1, 2])];\n} -> (y);"); }, MLModelError::Code::invalidModel},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto folder = writeLinearModel(dir);
    writeText(folder / "model.mil", c.edit(readText(folder / "model.mil")));
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadError(folder), c.code);
  }
}

// A few bytes of program may not make the loader build gigabytes: a tensor made at load is
// refused beyond its bound, naming the op, before anything that large is allocated.
TEST(RobustnessTest, HugeTensorsAreRefusedAtLoad) {
  struct Case {
    const char* name;
    std::function<testing::Var(ModelBuilder&)> make;
    const char* op;
  };
  const std::vector<Case> cases = {
      {"fill of 32768 x 32768",
       [](ModelBuilder& b) { return b.op("fill", {{"shape", testing::ints({32768, 32768})}, {"value", 1.0f}}); },
       "fill '"},
      {"fill of 2^40 elements",
       [](ModelBuilder& b) { return b.op("fill", {{"shape", testing::ints({1 << 20, 1 << 20})}, {"value", 1.0f}}); },
       "fill '"},
      {"tile of a constant",
       [](ModelBuilder& b) {
         return b.op("tile", {{"x", b.constant("c", std::vector<float>(16, 1.0f), {4, 4})},
                              {"reps", testing::ints({100000, 100000})}});
       },
       "tile '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1});
    b.output("y", b.op("add", {{"x", x}, {"y", c.make(b)}}));
    const auto folder = dir.path() / "Huge.mlmodelc";
    b.write(folder);
    try {
      MLModel::load(folder);
      ADD_FAILURE() << "loaded";
    } catch (const MLModelError& e) {
      EXPECT_EQ(e.code(), MLModelError::Code::invalidModel);
      EXPECT_EQ(e.description().rfind(c.op, 0), 0u) << e.description();
      EXPECT_NE(e.description().find("while a model loads"), std::string::npos) << e.description();
    }
  }
  EXPECT_LE(rt::loadTensorByteLimit(), int64_t{1} << 31);
}

TEST(RobustnessTest, FoldersThatAreNotMlPrograms) {
  TempDir dir;
  EXPECT_EQ(loadError(dir.path() / "absent.mlmodelc"), MLModelError::Code::io);
  std::filesystem::create_directories(dir.path() / "nn.mlmodelc");
  writeText(dir.path() / "nn.mlmodelc" / "model.espresso.net", "{}");
  EXPECT_EQ(loadError(dir.path() / "nn.mlmodelc"), MLModelError::Code::unsupported);
  auto folder = writeLinearModel(dir);
  writeText(folder / "metadata.json", "[{\"inputSchema\": [{\"name\": \"x\", \"shape\": \"[1, oops\"}]}]");
  EXPECT_EQ(loadError(folder), MLModelError::Code::invalidModel);
}

TEST(RobustnessTest, RuntimeShapeErrorsAreReported) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {2, 3});
  auto y = b.input("z", DataType::Float32, {4});
  b.output("o", b.op("add", {{"x", x}, {"y", y}}));
  b.output("g", b.op("gather", {{"x", x}, {"indices", b.constantInt("i", {7}, {1})}, {"axis", 1}}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  try {
    model->prediction(MLDictionaryFeatureProvider({{"x", MLMultiArray::make({2, 3}, DataType::Float32)},
                                                   {"z", MLMultiArray::make({4}, DataType::Float32)}}));
    FAIL();
  } catch (const MLModelError& e) {
    EXPECT_EQ(e.code(), MLModelError::Code::execution);
    EXPECT_NE(e.description().find("broadcast"), std::string::npos);
  }
}

TEST(MultiArrayTest, LayoutsViewsAndWrapping) {
  auto a = MLMultiArray::make({2, 3}, DataType::Float32, {16, 1});
  EXPECT_EQ(a->count(), 6);
  EXPECT_EQ(a->storageElementCount(), 19);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a->dataPointer()) % 64, 0u);
  a->setValue({1, 2}, 5.0);
  EXPECT_EQ(a->data<float>()[18], 5.0f);
  EXPECT_EQ(a->value(5), 5.0);  // logical index through the strides
  EXPECT_THROW(a->value(6), MLModelError);
  EXPECT_THROW(a->value({2, 0}), MLModelError);

  // A view keeps its source alive and must stay inside it.
  std::shared_ptr<MLMultiArray> view;
  {
    auto src = MLMultiArray::make({4, 4}, DataType::Float16);
    src->setValue(15, 2.5);
    view = MLMultiArray::view(src, 12, {4}, {1});
    EXPECT_THROW(MLMultiArray::view(src, 13, {4}, {1}), MLModelError);
    EXPECT_THROW(MLMultiArray::view(src, -1, {2}, {1}), MLModelError);
  }
  EXPECT_EQ(view->value(3), 2.5);

  bool released = false;
  {
    std::vector<int32_t> storage = {1, 2, 3, 4};
    auto w = MLMultiArray::wrap(storage.data(), {2, 2}, DataType::Int32, {2, 1}, [&](void*) { released = true; });
    EXPECT_EQ(w->value(3), 4.0);
    EXPECT_THROW(MLMultiArray::wrap(storage.data(), {2, -1}, DataType::Int32, {2, 1}), MLModelError);
    EXPECT_THROW(MLMultiArray::wrap(storage.data(), {2, 2}, DataType::Int32, {1}), MLModelError);
    EXPECT_THROW(MLMultiArray::wrap(storage.data(), {2, 2}, DataType::Int32, {-2, 1}), MLModelError);
  }
  EXPECT_TRUE(released);
}

TEST(MultiArrayTest, HalfConversionRoundsToNearestEven) {
  struct Case {
    float in;
    uint16_t bits;
  };
  const Case cases[] = {{1.0f, 0x3C00}, {-2.0f, 0xC000}, {65504.0f, 0x7BFF}, {70000.0f, 0x7C00},
                        {1.0f + 1.0f / 2048, 0x3C00}, {1.0f + 3.0f / 2048, 0x3C02}, {5.9604645e-8f, 0x0001},
                        {0.0f, 0x0000}, {6.1035156e-5f, 0x0400}};
  for (const auto& c : cases) {
    EXPECT_EQ(floatToHalf(c.in), c.bits) << c.in;
    if (c.in <= 65504.0f) {
      EXPECT_EQ(halfToFloat(c.bits), roundToHalf(c.in));
    }
  }
  std::vector<float> row = {0.5f, -1.25f, 3.0f};
  std::vector<uint16_t> half(3);
  std::vector<float> back(3);
  convertFloatToHalf(row.data(), half.data(), 3);
  convertHalfToFloat(half.data(), back.data(), 3);
  EXPECT_EQ(back, row);

  // Rounding a whole array (eight values at a time where the processor can) gives the bits of
  // the scalar rounding: random bit patterns (every exponent, NaNs included), values around the
  // half range and its subnormals, and the cases above.
  std::vector<float> many;
  uint32_t state = 0x12345678u;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int k = 0; k < 3000; ++k) {
    const uint32_t bits = next();
    float v;
    std::memcpy(&v, &bits, 4);
    many.push_back(v);
    many.push_back(static_cast<float>(static_cast<int32_t>(next())) * 3.3e-5f);
    many.push_back(static_cast<float>(static_cast<int32_t>(next())) * 4.7e-17f);
  }
  for (const auto& c : cases) many.push_back(c.in);
  std::vector<float> rounded = many;
  roundToHalf(rounded.data(), rounded.size());
  for (size_t k = 0; k < many.size(); ++k) {
    const float expected = roundToHalf(many[k]);
    uint32_t got, want;
    std::memcpy(&got, &rounded[k], 4);
    std::memcpy(&want, &expected, 4);
    ASSERT_EQ(got, want) << many[k];
  }
}

}  // namespace robustness_test
}  // namespace
}  // namespace coreml
