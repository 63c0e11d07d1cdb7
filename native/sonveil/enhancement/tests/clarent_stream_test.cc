#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"
#include "sonveil/enhancement/clarent_stream.h"
#include "sonveil/enhancement/testing/clarent_models.h"

namespace sonveil {
namespace {
namespace clarent_stream_test {

namespace fs = std::filesystem;

std::vector<float> ramp(std::size_t n, float from = 1.0f) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = from + static_cast<float>(i);
  return out;
}

class ClarentStreamTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tempDir_ = std::make_unique<::platform::testing::TempDir>("clarent_stream");
    dir_ = tempDir_->path();
    for (std::int64_t n : {256, 4096}) {
      testing::ClarentModelSpec spec;
      spec.samples = n;
      models_[n] = load(spec, "delay" + std::to_string(n));
    }
  }
  static void TearDownTestSuite() {
    models_.clear();
    tempDir_.reset();
  }

  static std::shared_ptr<coreml::MLModel> load(const testing::ClarentModelSpec& spec, const std::string& name) {
    const fs::path path = dir_ / (name + ".mlmodelc");
    testing::writeClarentModel(path, spec);
    return coreml::MLModel::load(path);
  }

  static std::unique_ptr<ClarentStream> stream(std::int64_t samples) {
    return std::make_unique<ClarentStream>(models_.at(samples), samples);
  }

  static inline std::unique_ptr<::platform::testing::TempDir> tempDir_;
  static fs::path dir_;
  static std::map<std::int64_t, std::shared_ptr<coreml::MLModel>> models_;
};
fs::path ClarentStreamTest::dir_;
std::map<std::int64_t, std::shared_ptr<coreml::MLModel>> ClarentStreamTest::models_;

TEST_F(ClarentStreamTest, AnySplitGivesBackTheInputExactly) {
  const std::vector<float> input = ramp(9000);
  const std::vector<float> silence(input.size(), 0.0f);
  struct Split {
    const char* name;
    std::vector<std::size_t> pieces;  // the last piece repeats until the input is used up
  };
  const std::vector<Split> splits{
      {"single samples", {1}}, {"255 and 257", {255, 257}}, {"whole blocks", {4096}},
      {"one call", {9000}},    {"short", {100}},            {"256s", {256}},
  };
  for (std::int64_t samples : {256, 4096}) {
    for (const Split& split : splits) {
      SCOPED_TRACE(std::to_string(samples) + " per call, " + split.name);
      auto s = stream(samples);
      EXPECT_EQ(s->stateCount(), 1);
      std::vector<float> out;
      std::size_t at = 0;
      for (std::size_t k = 0; at < input.size(); ++k) {
        const std::size_t n = std::min(split.pieces[std::min(k, split.pieces.size() - 1)], input.size() - at);
        const auto part = s->enhance(std::span(input).subspan(at, n), std::span(silence).subspan(at, n));
        out.insert(out.end(), part.begin(), part.end());
        at += n;
      }
      const auto tail = s->flush();
      out.insert(out.end(), tail.begin(), tail.end());
      EXPECT_EQ(out, input);
      // The next clip starts from zero states again.
      const auto again = s->enhance(std::span(input).first(700), std::span(silence).first(700));
      const auto againTail = s->flush();
      std::vector<float> both(again);
      both.insert(both.end(), againTail.begin(), againTail.end());
      EXPECT_EQ(both, std::vector<float>(input.begin(), input.begin() + 700));
    }
  }
}

TEST_F(ClarentStreamTest, CountsAndModelCalls) {
  const std::vector<float> x = ramp(8192);
  const std::vector<float> zeros(8192, 0.0f);
  auto small = stream(256);
  EXPECT_TRUE(small->enhance(std::span(x).first(256), std::span(zeros).first(256)).empty());
  EXPECT_EQ(small->enhance(std::span(x).subspan(256, 256), std::span(zeros).first(256)),
            std::vector<float>(x.begin(), x.begin() + 256));
  EXPECT_EQ(small->modelCalls(), 2);

  auto big = stream(4096);
  EXPECT_EQ(big->enhance(std::span(x).first(4096), std::span(zeros).first(4096)).size(), 3840u);
  big->reset();
  // Fewer samples than a block: no call until flush pads to one block and returns 100.
  EXPECT_TRUE(big->enhance(std::span(x).first(100), std::span(zeros).first(100)).empty());
  EXPECT_EQ(big->modelCalls(), 1);
  EXPECT_EQ(big->flush(), std::vector<float>(x.begin(), x.begin() + 100));
  EXPECT_EQ(big->modelCalls(), 2);
  // Nothing to flush: on a fresh clip, after flush, after reset, for empty lists.
  EXPECT_TRUE(big->flush().empty());
  big->reset();
  EXPECT_TRUE(big->flush().empty());
  EXPECT_TRUE(big->enhance({}, {}).empty());
  EXPECT_TRUE(big->flush().empty());
  EXPECT_EQ(big->modelCalls(), 2);

  // Unequal lengths change nothing: the clip goes on.
  auto s = stream(256);
  s->enhance(std::span(x).first(300), std::span(zeros).first(300));
  try {
    s->enhance(std::span(x).first(10), std::span(zeros).first(9));
    ADD_FAILURE();
  } catch (const ClarentError& e) {
    EXPECT_EQ(e.errorCase(), ClarentError::Case::lengthMismatch);
    EXPECT_EQ(e.micCount(), 10);
    EXPECT_EQ(e.referenceCount(), 9);
  }
  EXPECT_EQ(s->flush(), std::vector<float>(x.begin(), x.begin() + 300));

  // After reset the first 256 outputs are dropped again and the state starts from zeros.
  s->enhance(std::span(x).first(600), std::span(zeros).first(600));
  s->reset();
  const std::vector<float> y = ramp(512, 5000.0f);
  EXPECT_TRUE(s->enhance(std::span(y).first(256), std::span(zeros).first(256)).empty());
  EXPECT_EQ(s->enhance(std::span(y).subspan(256), std::span(zeros).first(256)),
            std::vector<float>(y.begin(), y.begin() + 256));
}

TEST_F(ClarentStreamTest, ModelContract) {
  struct Case {
    const char* name;
    std::function<void(testing::ClarentModelSpec&)> change;
    const char* detail;
  };
  const std::vector<Case> cases{
      {"no ref", [](auto& s) { s.withRef = false; }, "model lacks 'mic'/'ref' inputs"},
      {"ref of another shape", [](auto& s) { s.refShape = {256}; }, "model consumes 256 samples per call, expected 256"},
      {"blocks of another size", [](auto& s) { s.samples = 512; }, "model consumes 512 samples per call, expected 256"},
      {"state without output", [](auto& s) { s.unmatchedState = "h"; }, "state 'h' has no matching output"},
      {"no state", [](auto& s) { s.withState = false; }, "model exposes no in_*/out_* state tensors"},
  };
  for (const Case& c : cases) {
    testing::ClarentModelSpec spec;
    spec.samples = 256;
    c.change(spec);
    const auto model = load(spec, c.name);
    try {
      ClarentStream s(model, 256);
      ADD_FAILURE() << c.name;
    } catch (const ClarentError& e) {
      EXPECT_EQ(e.errorCase(), ClarentError::Case::modelLoadingFailed) << c.name;
      EXPECT_EQ(e.detail(), c.detail) << c.name;
    }
  }

  // Outputs are read at the first call; a failure clears the clip.
  struct CallCase {
    const char* name;
    std::function<void(testing::ClarentModelSpec&)> change;
    const char* detail;
  };
  const std::vector<CallCase> calls{
      {"no enhanced", [](auto& s) { s.withEnhanced = false; }, "missing 'enhanced' output"},
      {"state not an array", [](auto& s) { s.tailIsArray = false; }, "missing state output 'tail'"},
  };
  const std::vector<float> x = ramp(600);
  for (const CallCase& c : calls) {
    testing::ClarentModelSpec spec;
    spec.samples = 256;
    c.change(spec);
    ClarentStream s(load(spec, c.name), 256);
    EXPECT_TRUE(s.enhance(std::span(x).first(100), std::span(x).first(100)).empty());
    try {
      s.enhance(std::span(x).subspan(100, 200), std::span(x).subspan(100, 200));
      ADD_FAILURE() << c.name;
    } catch (const ClarentError& e) {
      EXPECT_EQ(e.errorCase(), ClarentError::Case::modelProcessingFailed) << c.name;
      EXPECT_EQ(e.detail(), c.detail) << c.name;
    }
    EXPECT_TRUE(s.flush().empty()) << c.name;
    EXPECT_EQ(s.modelCalls(), 1) << c.name;
  }
}

// Holds the stream's first model call until released, so that callers queue behind it.
class Gate {
 public:
  void close(ClarentStream& s) {
    s.setBeforeCallHookForTesting([this] {
      if (!first_.exchange(false)) return;
      entered_.set_value();
      opened_.wait();
    });
  }
  void waitUntilHeld() { entered_.get_future().wait(); }
  void open() { release_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> release_;
  std::shared_future<void> opened_ = release_.get_future().share();
  std::atomic<bool> first_{true};
};

void waitUntilQueued(const ClarentStream& s, std::int64_t waiting) {
  for (int i = 0; i < 5000 && s.waitingOperations() < waiting; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(s.waitingOperations(), waiting);
}

TEST_F(ClarentStreamTest, CallsRunWholeInArrivalOrder) {
  auto s = stream(256);
  const std::vector<float> a = ramp(256, 1000.0f), b = ramp(256, 2000.0f), c = ramp(256, 3000.0f),
                           d = ramp(256, 4000.0f);
  Gate gate;
  gate.close(*s);
  auto call = [&](const std::vector<float>& x, const platform::CancellationToken& token = {}) {
    return std::async(std::launch::async, [&, token] { return s->enhance(x, x, token); });
  };
  auto first = call(a);
  gate.waitUntilHeld();
  auto second = call(b);
  waitUntilQueued(*s, 1);
  const platform::CancellationToken cancelled;
  auto third = call(c, cancelled);
  waitUntilQueued(*s, 2);
  auto fourth = call(d);
  waitUntilQueued(*s, 3);

  // The cancelled waiter leaves the queue; the others keep their order.
  cancelled.cancel();
  EXPECT_THROW(third.get(), platform::CancellationError);
  EXPECT_EQ(s->waitingOperations(), 2);
  gate.open();
  EXPECT_TRUE(first.get().empty());
  EXPECT_EQ(second.get(), a);
  EXPECT_EQ(fourth.get(), b);
  EXPECT_EQ(s->flush(), d);

  // A token cancelled before the call changes nothing.
  const platform::CancellationToken already;
  already.cancel();
  EXPECT_THROW(s->enhance(a, a, already), platform::CancellationError);
  EXPECT_THROW(s->flush(already), platform::CancellationError);
  EXPECT_EQ(s->modelCalls(), 4);
}

}  // namespace clarent_stream_test
}  // namespace
}  // namespace sonveil
