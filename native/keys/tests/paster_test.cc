// Paste bookkeeping over a scripted clipboard: what is restored, and what is reported.
#include <gtest/gtest.h>

#include "keys/paster.h"

namespace orvik::keys {
namespace {
namespace paster_test {

class ScriptedClipboard : public PasteBackend {
 public:
  bool can_paste = true;
  bool accept_writes = true;
  ClipboardContents contents = {{"UTF8_STRING", "UTF8_STRING", 8, "user"}};
  std::uint64_t count = 0;
  int chords = 0;
  int handovers = 0;
  std::uint64_t takes = 0;  // conversions a pasting window asked for

  bool canPaste() override { return can_paste; }
  std::optional<ClipboardContents> save() override { return contents; }
  bool writeText(const std::string& text, bool) override {
    if (!accept_writes) return false;
    contents = {{"UTF8_STRING", "UTF8_STRING", 8, text}};
    ++count;
    return true;
  }
  bool restore(const ClipboardContents& saved) override {
    contents = saved;
    ++count;
    return true;
  }
  std::uint64_t changeCount() override { return count; }
  std::uint64_t taken() override { return takes; }
  bool sendPasteChord() override { return ++chords, true; }
  void handOver() override { ++handovers; }

  // Another application copies something.
  void otherWrites(const std::string& text) {
    contents = {{"UTF8_STRING", "UTF8_STRING", 8, text}};
    ++count;
  }
  std::string text() const { return contents.empty() ? "<empty>" : contents[0].data; }
};

struct Fixture {
  ScriptedClipboard clipboard;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> due;
  std::chrono::milliseconds elapsed{0};
  Paster paster{clipboard, [this](std::chrono::milliseconds delay, std::function<void()> task) {
                  due.emplace_back(delay, std::move(task));
                }};
  std::vector<bool> answers;
  void paste(const std::string& text) {
    paster.paste(text, [this](bool ok) { answers.push_back(ok); });
  }
  // What is due now, and the time passes by the first task's delay.
  void runRound() {
    auto tasks = std::move(due);
    due.clear();
    if (!tasks.empty()) elapsed += tasks.front().first;
    for (auto& task : tasks) task.second();
  }
  // Everything, also what the tasks schedule.
  void runDue() {
    while (!due.empty()) runRound();
  }
};

TEST(Paster, RestoresTheUsersContentsAfterOneOrTwoPastes) {
  Fixture f;
  f.paste("first");
  EXPECT_EQ(f.clipboard.text(), "first");
  f.paste("second");  // inside the first paste's restore delay
  f.runDue();
  EXPECT_EQ(f.answers, (std::vector<bool>{true, true}));
  EXPECT_EQ(f.clipboard.text(), "user");
  EXPECT_EQ(f.clipboard.chords, 2);
  EXPECT_FALSE(f.paster.pending());
}

// On a busy desktop the window may take the text long after the chord: the restore waits for
// that, and leaves the transfer time to end, within a bound, so the window never pastes the
// earlier contents nor has its transfer cut short.
TEST(Paster, RestoresOnceTheTextWasTakenAndAtTheLatestAfterTheBound) {
  using std::chrono::milliseconds;
  struct Case {
    std::optional<milliseconds> takenAt;
    milliseconds restoredAt;
  };
  // Seen at the first look after it happened; restored kRestoreDelay after that.
  const auto check = Paster::kTakenCheck;
  const std::vector<Case> cases = {
      {milliseconds(0), check + Paster::kRestoreDelay},
      {milliseconds(299), milliseconds(300) + Paster::kRestoreDelay},
      {milliseconds(990), milliseconds(1000) + Paster::kRestoreDelay},
      {milliseconds(2690), Paster::kRestoreLatest},
      {milliseconds(2990), Paster::kRestoreLatest},
      {std::nullopt, Paster::kRestoreLatest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.takenAt ? c.takenAt->count() : -1);
    Fixture f;
    f.paste("dictated");
    while (f.answers.empty() && !f.due.empty()) {
      // What the window took is what the clipboard held then.
      if (c.takenAt && f.clipboard.takes == 0 && f.elapsed + f.due.front().first > *c.takenAt) {
        EXPECT_EQ(f.clipboard.text(), "dictated");
        ++f.clipboard.takes;
      }
      f.runRound();
    }
    EXPECT_EQ(f.answers, std::vector<bool>{true});
    EXPECT_EQ(f.elapsed, c.restoredAt);
    EXPECT_EQ(f.clipboard.text(), "user");
    EXPECT_FALSE(f.paster.pending());
  }
}

TEST(Paster, AnotherApplicationsCopyWins) {
  Fixture f;
  f.paste("dictated");
  f.clipboard.otherWrites("theirs");
  f.runDue();
  EXPECT_EQ(f.clipboard.text(), "theirs");
  EXPECT_EQ(f.elapsed, Paster::kTakenCheck);  // nothing of ours left to wait for
  // Their copy is what a paste that follows saves and restores.
  f.paste("more");
  f.runDue();
  EXPECT_EQ(f.clipboard.text(), "theirs");
}

TEST(Paster, FailuresAnswerFalseAtOnceAndChangeNothing) {
  for (bool can_paste : {false, true}) {
    Fixture f;
    f.clipboard.can_paste = can_paste;
    f.clipboard.accept_writes = false;  // only matters when pasting is possible
    f.paste("text");
    EXPECT_EQ(f.answers, std::vector<bool>{false});
    EXPECT_TRUE(f.due.empty());
    EXPECT_EQ(f.clipboard.chords, 0);
    EXPECT_EQ(f.clipboard.text(), "user");
  }
}

TEST(Paster, EndOfInputRestoresAPendingPasteThenHandsOver) {
  Fixture f;
  f.paste("pending");
  f.paster.finishBeforeExit();
  EXPECT_EQ(f.clipboard.text(), "user");
  EXPECT_EQ(f.clipboard.handovers, 1);
  EXPECT_TRUE(f.answers.empty());  // the reply is not written after the exit began
}

}  // namespace paster_test
}  // namespace
}  // namespace orvik::keys
