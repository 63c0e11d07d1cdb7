// What a loaded program lets go of: the buffers the load's own work gave back.

#include "platform/coreml/tensor.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml::rt {
namespace {
namespace constant_release_test {

using testing::ModelBuilder;
using testing::OutSpec;

// A weight decoded at load (int8 held as int32 until dequantized) leaves no buffer behind.
TEST(ConstantReleaseTest, BuffersOfTheLoadsOwnWorkAreNotKept) {
  ModelBuilder b;
  std::vector<double> q(512 * 512);
  for (size_t k = 0; k < q.size(); ++k) q[k] = static_cast<double>(k % 200) - 100;
  auto w = b.op("constexpr_affine_dequantize", {{"quantized_data", b.blob("q", "int8", {512, 512}, q)},
                                                {"zero_point", b.constantInt("zp", {0}, {1})}, {"scale", testing::floats({0.5f})}, {"axis", 0}},
                OutSpec{.dtype = "fp32"});
  b.output("y", b.op("linear", {{"x", b.input("x", DataType::Float32, {1, 512})}, {"weight", w}}));
  test::TempDir dir;
  b.write(dir.path() / "M.mlmodelc");
  const int64_t before = keptBufferBytes();
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  EXPECT_LE(keptBufferBytes(), before);
  auto out = model->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf(std::vector<float>(512, 1.0f), {1, 512})}}));
  EXPECT_EQ(out->multiArray("y")->shape(), (std::vector<int64_t>{1, 512}));
}

}  // namespace constant_release_test
}  // namespace
}  // namespace coreml::rt
