#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "sonveil/asr/parakeet/progress_emitter.h"

namespace sonveil {
namespace {
namespace progress_emitter_test {

std::vector<double> drain(const ProgressEmitter::Stream& stream) {
  std::vector<double> values;
  while (auto v = stream->receive()) values.push_back(*v);
  return values;
}

TEST(ProgressEmitter, SessionStartsAtZeroClampsAndEnds) {
  ProgressEmitter emitter;
  emitter.report(0.5);  // no session: dropped
  auto stream = emitter.ensureSession();
  EXPECT_EQ(emitter.ensureSession(), stream);
  emitter.report(0.25);
  emitter.report(1.7);
  emitter.report(-0.2);
  emitter.finishSession();
  emitter.finishSession();
  emitter.report(0.9);
  EXPECT_EQ(drain(stream), (std::vector<double>{0.0, 0.25, 1.0, 0.0, 1.0}));
  EXPECT_NE(emitter.ensureSession(), stream);
}

TEST(ProgressEmitter, FailureEndsTheStreamAndANewOneStartsAtZero) {
  ProgressEmitter emitter;
  auto stream = emitter.ensureSession();
  emitter.report(0.4);
  emitter.failSession(std::make_exception_ptr(std::runtime_error("decode failed")));
  EXPECT_EQ(stream->receive(), 0.0);
  EXPECT_EQ(stream->receive(), 0.4);
  EXPECT_THROW(stream->receive(), std::runtime_error);
  emitter.failSession(std::make_exception_ptr(std::runtime_error("again")));  // nothing open: no effect

  auto next = emitter.ensureSession();
  ASSERT_NE(next, stream);
  emitter.finishSession();
  EXPECT_EQ(drain(next), (std::vector<double>{0.0, 1.0}));
}

}  // namespace progress_emitter_test
}  // namespace
}  // namespace sonveil
