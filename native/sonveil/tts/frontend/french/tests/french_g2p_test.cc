#include "sonveil/tts/frontend/french/french_g2p.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "sonveil/tts/frontend/french/french_phonology.h"

namespace sonveil {
namespace {
namespace french_g2p_test {

// A fallback that answers from a table and records every word it is asked for.
struct RecordingFallback {
  std::map<std::string, std::optional<std::string>> answers;
  std::vector<std::string> asked;
  std::mutex mutex;

  FrenchG2P::Fallback function() {
    return [this](const std::string& word) -> std::optional<std::string> {
      std::lock_guard lock(mutex);
      asked.push_back(word);
      if (word == "boum") throw std::runtime_error("model failed");
      auto it = answers.find(word);
      return it == answers.end() ? std::nullopt : it->second;
    };
  }
  int count(const std::string& word) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(asked.begin(), asked.end(), word));
  }
};

DeveziRirLexicon lexicon() {
  return DeveziRirLexicon({{"est", "e"}, {"paris", "paʁi"}, {"hui", "ɥi"}}, {{"Nice", "nis"}}, {"haricot"});
}

TEST(FrenchG2PTest, LookupOrder) {
  using namespace FrenchPhonology;
  const DeveziRirLexicon lex = lexicon();
  const auto est = lookup("est", lex);
  ASSERT_TRUE(est);
  EXPECT_EQ(est->kind, Pronunciation::Kind::raw);
  EXPECT_EQ(est->text, "ɛ");
  const auto paris = lookup("Paris", lex);
  ASSERT_TRUE(paris);
  EXPECT_EQ(paris->kind, Pronunciation::Kind::lexicon);
  EXPECT_EQ(paris->text, "paʁi");
  EXPECT_TRUE(lookup("Nice", lex));
  EXPECT_FALSE(lookup("nice", lex));
  EXPECT_EQ(citationOverrides().size(), 18u);

  RecordingFallback fallback;
  FrenchG2P g2p(lex, fallback.function());
  // The override wins over the lexicon's "e" and is mapped and stressed like a fallback answer.
  EXPECT_EQ(g2p.phonemize("est"), "ˈɛ");
  EXPECT_EQ(g2p.phonemize("Paris"), "paʁˈi");
  EXPECT_TRUE(fallback.asked.empty());
}

TEST(FrenchG2PTest, FallbackAnswersAreKept) {
  RecordingFallback fallback;
  fallback.answers = {{"zorglub", "zɔʁglyb"}, {"vide", ""}, {"rien", std::nullopt}};
  FrenchG2P g2p(lexicon(), fallback.function());

  EXPECT_EQ(g2p.phonemize("zorglub"), "zɔʁɡlˈyb");
  EXPECT_EQ(g2p.phonemize("Zorglub"), "zɔʁɡlˈyb");
  EXPECT_EQ(fallback.count("zorglub"), 1);

  // No answer: asked again on the next call.
  EXPECT_EQ(g2p.phonemize("rien"), "");
  EXPECT_EQ(g2p.phonemize("rien"), "");
  EXPECT_EQ(fallback.count("rien"), 2);

  // An empty answer is kept (not asked again) but reads as no pronunciation.
  EXPECT_EQ(g2p.phonemize("vide paris"), "paʁˈi");
  EXPECT_EQ(g2p.phonemize("vide"), "");
  EXPECT_EQ(fallback.count("vide"), 1);
}

TEST(FrenchG2PTest, WordsWithApostropheOrHyphenAskOnlyForTheirParts) {
  RecordingFallback fallback;
  fallback.answers = {{"aujourd", "oʒuʁd"}};
  FrenchG2P g2p(lexicon(), fallback.function());
  EXPECT_EQ(g2p.phonemize("aujourd'hui"), "oʒuʁdɥˈi");
  EXPECT_EQ(fallback.asked, (std::vector<std::string>{"aujourd"}));
}

TEST(FrenchG2PTest, FailingFallbackFailsTheCallAndKeepsEarlierAnswers) {
  RecordingFallback fallback;
  fallback.answers = {{"zorg", "zɔʁɡ"}};
  FrenchG2P g2p(lexicon(), fallback.function());
  EXPECT_THROW(g2p.phonemize("zorg boum"), std::runtime_error);
  EXPECT_EQ(g2p.phonemize("zorg"), "zˈɔʁɡ");
  EXPECT_EQ(fallback.count("zorg"), 1);
}

TEST(FrenchG2PTest, CallsRunWhileAnotherWaitsForItsFallback) {
  std::mutex m;
  std::condition_variable cv;
  bool blocked = false;
  bool release = false;
  FrenchG2P g2p(lexicon(), [&](const std::string& word) -> std::optional<std::string> {
    if (word != "lent") return std::string("vit");
    std::unique_lock lock(m);
    blocked = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    return std::string("lɑ̃");
  });

  auto slow = std::async(std::launch::async, [&] { return g2p.phonemize("lent"); });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return blocked; }));
  }
  auto fast = std::async(std::launch::async, [&] { return g2p.phonemize("vite"); });
  const bool fastDone = fast.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(fastDone) << "a call waiting for its fallback blocked another call";
  EXPECT_EQ(fast.get(), "vˈit");
  EXPECT_EQ(slow.get(), "lˈɑ̃");
}

}  // namespace french_g2p_test
}  // namespace
}  // namespace sonveil
