#include <gtest/gtest.h>

#include <vector>

#include "sonveil/asr/parakeet/encoder_frame_view.h"
#include "sonveil/asr/parakeet/tests/tdt_fixture.h"

namespace sonveil {
namespace {
namespace encoder_frame_view_test {

using coreml::DataType;
using coreml::MLMultiArray;

// Value of hidden channel h at frame t.
float valueAt(int64_t h, int64_t t) { return static_cast<float>(t * 10000 + h); }

coreml::MLMultiArrayPtr filled(int64_t H, int64_t T, bool timeMajor) {
  auto a = MLMultiArray::make(timeMajor ? MLMultiArray::Shape{1, T, H} : MLMultiArray::Shape{1, H, T},
                              DataType::Float32);
  for (int64_t t = 0; t < T; ++t) {
    for (int64_t h = 0; h < H; ++h) a->setValue(timeMajor ? MLMultiArray::Shape{0, t, h} : MLMultiArray::Shape{0, h, t}, valueAt(h, t));
  }
  return a;
}

void expectFrame(const EncoderFrameView& view, int64_t t, int64_t destinationStride) {
  std::vector<float> out(static_cast<size_t>(view.hiddenSize() * destinationStride), -1.0f);
  view.copyFrame(t, out.data(), destinationStride);
  for (int64_t h = 0; h < view.hiddenSize(); ++h) ASSERT_EQ(out[static_cast<size_t>(h * destinationStride)], valueAt(h, t)) << h;
}

TEST(EncoderFrameView, BothAxisOrdersAndStridedViews) {
  struct Case {
    const char* name;
    coreml::MLMultiArrayPtr array;
    int64_t hiddenAxis;
  };
  auto channelMajor = filled(1024, 188, false);
  auto timeMajor = filled(1024, 188, true);
  // A transposed view of the channel-major storage: shape [1, T, H] with strides (.., 1, T).
  auto transposed = MLMultiArray::view(channelMajor, 0, {1, 188, 1024}, {188 * 1024, 1, 188});
  const Case cases[] = {{"[1, 1024, 188]", channelMajor, 1}, {"[1, 188, 1024]", timeMajor, 2},
                        {"transposed view", transposed, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EncoderFrameView view(c.array, 150, 1024);
    EXPECT_EQ(view.hiddenAxis(), c.hiddenAxis);
    EXPECT_EQ(view.timeAxis(), 3 - c.hiddenAxis);
    EXPECT_EQ(view.validLength(), 150);
    expectFrame(view, 0, 1);
    expectFrame(view, 149, 16);
    testing::expectProcessingFailed([&] { view.copyFrame(150, nullptr, 1); }, "Encoder frame index out of range: 150");
    testing::expectProcessingFailed([&] { view.copyFrame(-1, nullptr, 1); }, "Encoder frame index out of range: -1");
    EXPECT_EQ(EncoderFrameView(c.array, 500, 1024).validLength(), 188);
  }
  std::vector<float> big(1024 * 3);
  testing::expectProcessingFailed([&] { EncoderFrameView(timeMajor, 10, 1024).copyFrame(0, big.data(), int64_t{1} << 32); },
                                  "Destination stride exceeds supported range");
}

TEST(EncoderFrameView, RejectedOutputs) {
  struct Case {
    const char* name;
    coreml::MLMultiArrayPtr array;
    int64_t validLength;
    std::string message;
  };
  const Case cases[] = {
      {"rank 2", MLMultiArray::make({1, 1024}, DataType::Float32), 5, "Invalid encoder output shape: [1, 1024]"},
      {"batch 2", MLMultiArray::make({2, 1024, 4}, DataType::Float32), 5, "Unsupported batch dimension: 2"},
      {"width", MLMultiArray::make({1, 512, 4}, DataType::Float32), 5,
       "Encoder hidden size mismatch: [1, 512, 4], expected 1024"},
      {"zero valid frames", MLMultiArray::make({1, 1024, 4}, DataType::Float32), 0, "Encoder output has no frames"},
      {"empty time axis", MLMultiArray::make({1, 1024, 0}, DataType::Float32), 5, "Encoder output has no frames"},
      {"fp16", MLMultiArray::make({1, 1024, 4}, DataType::Float16), 5, "Unsupported encoder output type: Float16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::expectProcessingFailed([&] { EncoderFrameView(c.array, c.validLength, 1024); }, c.message);
  }
}

}  // namespace encoder_frame_view_test
}  // namespace
}  // namespace sonveil
