#include "sonveil/asr/streaming/commit/punctuation_commit_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/concurrency/clock.h"
#include "platform/concurrency/serial_queue.h"

namespace sonveil {
namespace {
namespace punctuation_commit_layer_test {

using std::chrono::milliseconds;

const std::set<std::string> kMarks = {".", "?", "!", "。"};

class CommitLayerTest : public ::testing::Test {
 protected:
  std::shared_ptr<PunctuationCommitLayer> makeLayer(double timeout = 1.0, bool commitOnTimeout = true) {
    auto layer = PunctuationCommitLayer::create(timeout, kMarks, commitOnTimeout, queue_);
    layer->setUpdateCallback([this](const CommitLayerUpdate& update) { updates_.push_back(update); });
    return layer;
  }

  // Moves the clock on and waits until every timer that came due has run.
  void advance(platform::Clock::duration by) {
    clock_.advance(by);
    queue_.poke();
    queue_.sync([] {});
  }

  platform::ManualClock clock_;
  platform::SerialQueue queue_{"test.commit", clock_};
  std::vector<CommitLayerUpdate> updates_;
};

TEST_F(CommitLayerTest, PartialTextIsCutBehindItsLastMark) {
  struct Case {
    const char* text;
    const char* committed;
    const char* ghost;
    std::optional<std::string> mark;
  };
  const std::vector<Case> cases = {
      {"Hello world. How are", "Hello world. ", "How are", "."},
      {"Done.", "Done. ", "", "."},                          // nothing behind the mark: one space
      {"One.   Two", "One.   ", "Two", "."},                 // the white space as it is
      {"One.\nTwo", "One.\n", "Two", "."},
      {"One.\r\n\u3000Two", "One.\r\n\u3000", "Two", "."},  // CR LF and ideographic space
      {"One!\u2028", "One!\u2028", "", "!"},                // line separator
      {"A. B? C", "A. B? ", "C", "?"},                       // only the last mark counts
      {"你好。世界", "你好。 ", "世界", "。"},
      {"no marks here", "", "no marks here", std::nullopt},
      {"e.\u0301g", "", "e.\u0301g", std::nullopt},          // a dot carrying an accent is no mark
      {"", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    updates_.clear();
    auto layer = makeLayer();
    const CommitLayerUpdate update = layer->processPartialText(c.text);
    EXPECT_EQ(update.committedText, c.committed);
    EXPECT_EQ(update.ghostText, c.ghost);
    EXPECT_EQ(update.totalText, std::string(c.committed) + c.ghost);
    if (c.mark)
      EXPECT_EQ(update.lastCommitReason, CommitReason::punctuation(*c.mark));
    else
      EXPECT_FALSE(update.lastCommitReason.has_value());
    ASSERT_EQ(updates_.size(), 1u);  // the callback got it before the call returned
    EXPECT_EQ(updates_[0].totalText, update.totalText);
  }
}

TEST_F(CommitLayerTest, ReasonsCompareByKindAndCanonicalMark) {
  EXPECT_EQ(CommitReason::punctuation("\u00e9"), CommitReason::punctuation("e\u0301"));
  EXPECT_NE(CommitReason::punctuation("."), CommitReason::punctuation("?"));
  EXPECT_NE(CommitReason::manualCommit(), CommitReason::endOfUtterance());
  EXPECT_EQ(CommitReason::debounceTimeout(), CommitReason::debounceTimeout());
}

TEST_F(CommitLayerTest, EndOfUtteranceAndManualCommitJoinTheGhostText) {
  auto layer = makeLayer();
  layer->processPartialText("Hi");
  CommitLayerUpdate update = layer->processEOU();
  EXPECT_EQ(update.committedText, "Hi");  // nothing committed before: no space
  EXPECT_EQ(update.lastCommitReason, CommitReason::endOfUtterance());

  layer->processPartialText("there");
  update = layer->manualCommit();
  EXPECT_EQ(update.committedText, "Hi there");
  EXPECT_EQ(update.ghostText, "");
  EXPECT_EQ(update.lastCommitReason, CommitReason::manualCommit());

  // With no ghost text both still report, and the total is the committed text.
  updates_.clear();
  for (const CommitLayerUpdate& u : {layer->manualCommit(), layer->processEOU()}) {
    EXPECT_EQ(u.committedText, "Hi there");
    EXPECT_EQ(u.totalText, u.committedText);
  }
  ASSERT_EQ(updates_.size(), 2u);
  EXPECT_EQ(updates_[0].lastCommitReason, CommitReason::manualCommit());
  EXPECT_EQ(updates_[1].lastCommitReason, CommitReason::endOfUtterance());

  auto other = makeLayer();
  other->processPartialText("Yes.\nand");  // commits "Yes.\n", which ends in white space
  EXPECT_EQ(other->processEOU().committedText, "Yes.\nand");
}

TEST_F(CommitLayerTest, TimeOutCommitsTheLatestGhostText) {
  auto layer = makeLayer(1.0);
  layer->processPartialText("Good.");
  layer->processPartialText("mor");
  advance(milliseconds(600));
  layer->processPartialText("morning");  // restarts the time-out
  advance(milliseconds(600));
  EXPECT_EQ(updates_.size(), 3u);
  advance(milliseconds(400));
  ASSERT_EQ(updates_.size(), 4u);
  EXPECT_EQ(updates_[3].committedText, "Good. morning");
  EXPECT_EQ(updates_[3].ghostText, "");
  EXPECT_EQ(updates_[3].totalText, "Good. morning");
  EXPECT_EQ(updates_[3].lastCommitReason, CommitReason::debounceTimeout());
}

TEST_F(CommitLayerTest, TimeOutsThatSendNothing) {
  {
    SCOPED_TRACE("empty ghost text");
    auto layer = makeLayer(1.0);
    layer->processPartialText("");
    advance(std::chrono::seconds(2));
    EXPECT_EQ(updates_.size(), 1u);
  }
  updates_.clear();
  {
    SCOPED_TRACE("commitOnTimeout off");
    auto layer = makeLayer(1.0, false);
    layer->processPartialText("waiting");
    advance(std::chrono::seconds(2));
    EXPECT_EQ(updates_.size(), 1u);
    EXPECT_EQ(layer->manualCommit().committedText, "waiting");
  }
  updates_.clear();
  {
    SCOPED_TRACE("ghost text behind a mark");
    auto layer = makeLayer(1.0);
    layer->processPartialText("Yes. and");
    advance(std::chrono::seconds(2));
    EXPECT_EQ(updates_.size(), 1u);
  }
  updates_.clear();
  {
    SCOPED_TRACE("superseded by end of utterance and reset");
    auto layer = makeLayer(1.0);
    layer->processPartialText("a");
    layer->processEOU();
    layer->processPartialText("b");
    layer->reset();
    advance(std::chrono::seconds(2));
    EXPECT_EQ(updates_.size(), 4u);
  }
}

TEST_F(CommitLayerTest, PartialTextAfterTheTimerWokePreventsTheCommit) {
  auto layer = makeLayer(1.0);
  PunctuationCommitLayer* raw = layer.get();
  bool woke = false;
  layer->setTimerWokeHookForTesting([&] {
    if (woke) return;
    woke = true;
    raw->processPartialText("later");
  });
  layer->processPartialText("early");
  advance(std::chrono::seconds(1));
  ASSERT_TRUE(woke);
  ASSERT_EQ(updates_.size(), 2u);  // the two partial texts, no time-out commit
  EXPECT_EQ(updates_.back().ghostText, "later");
  advance(std::chrono::seconds(1));  // the later text's own timer still commits it
  ASSERT_EQ(updates_.size(), 3u);
  EXPECT_EQ(updates_.back().committedText, "later");
}

TEST_F(CommitLayerTest, ResetSendsThreeEmptyTextsAndNoReason) {
  auto layer = makeLayer();
  layer->processPartialText("One. two");
  layer->reset();
  ASSERT_EQ(updates_.size(), 2u);
  const CommitLayerUpdate& update = updates_.back();
  EXPECT_EQ(update.committedText, "");
  EXPECT_EQ(update.ghostText, "");
  EXPECT_EQ(update.totalText, "");
  EXPECT_FALSE(update.lastCommitReason.has_value());
}

TEST_F(CommitLayerTest, ReleasedLayerCommitsNothing) {
  auto layer = makeLayer(1.0);
  std::weak_ptr<PunctuationCommitLayer> weak = layer;
  layer->processPartialText("pending");
  layer.reset();
  EXPECT_TRUE(weak.expired());  // the pending timer does not keep it alive
  advance(std::chrono::seconds(2));
  EXPECT_EQ(updates_.size(), 1u);
}

TEST_F(CommitLayerTest, TimeOutsOutsideTheClockRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double timeout;
    bool commitsAtOnce;
  };
  for (const Case& c : {Case{-3.0, true}, Case{nan, true}, Case{0.0, true}, Case{1e12, false}, Case{inf, false}}) {
    SCOPED_TRACE(c.timeout);
    updates_.clear();
    auto layer = makeLayer(c.timeout);
    layer->processPartialText("x");
    advance(milliseconds(0));
    EXPECT_EQ(updates_.size(), c.commitsAtOnce ? 2u : 1u);
    advance(std::chrono::hours(24 * 365 * 10));
    EXPECT_EQ(updates_.size(), c.commitsAtOnce ? 2u : 1u);
  }
}

}  // namespace punctuation_commit_layer_test
}  // namespace
}  // namespace sonveil
