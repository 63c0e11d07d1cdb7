#include "normwright/itn/en/custom_rules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace normwright::custom_rules {
namespace {
namespace custom_rules_test {

class CustomRules : public ::testing::Test {
 protected:
  void SetUp() override { clear_rules(); }
  void TearDown() override { clear_rules(); }
};

TEST_F(CustomRules, MatchesWholeTextIgnoringCaseOnTheSpokenSide) {
  add_rule("Jane Doe", "J. Doe-Smith");
  for (const char* text : {"Jane Doe", "jane doe", "JANE DOE", "  jane doe \t", "\u3000Jane Doe"}) {
    EXPECT_EQ(parse(text), "J. Doe-Smith") << text;
  }
  EXPECT_FALSE(parse("jane  doe"));
  EXPECT_FALSE(parse("jane"));
  EXPECT_FALSE(parse("jane doe smith"));

  // Full Unicode lower-casing on both sides.
  add_rule("\u00c9COLE", "\u00e9cole");
  EXPECT_EQ(parse("\u00e9cole"), "\u00e9cole");
}

TEST_F(CustomRules, AddReplacesRemoveIgnoresCase) {
  add_rule("kay eight", "K8");
  add_rule("Kay Eight", "k-8");
  EXPECT_EQ(rule_count(), 1u);
  EXPECT_EQ(parse("kay eight"), "k-8");

  add_rule("other", "O");
  EXPECT_EQ(rule_count(), 2u);
  EXPECT_TRUE(remove_rule("KAY EIGHT"));
  EXPECT_FALSE(remove_rule("kay eight"));
  EXPECT_FALSE(parse("kay eight"));
  EXPECT_EQ(parse("other"), "O");
  clear_rules();
  EXPECT_EQ(rule_count(), 0u);
  clear_rules();
}

TEST_F(CustomRules, SpokenFormsKeepTheirOwnSpaces) {
  add_rule(" padded ", "P");
  EXPECT_FALSE(parse("padded"));
  EXPECT_FALSE(parse(" padded "));
  EXPECT_TRUE(remove_rule(" PADDED "));

  add_rule("", "empty");
  EXPECT_EQ(parse(""), "empty");
  EXPECT_EQ(parse(" \t "), "empty");
}

TEST_F(CustomRules, ConcurrentReadersSeeWholeStates) {
  // Each writer flips its own rule between two complete written forms, adds and removes it;
  // readers must only ever see one of those forms or nothing.
  constexpr int kWriters = 4;
  constexpr int kReaders = 4;
  constexpr int kRounds = 2000;
  std::atomic<bool> bad{false};
  std::atomic<int> writers_left{kWriters};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([w, &writers_left] {
      const std::string spoken = "Rule " + std::to_string(w);
      for (int i = 0; i < kRounds; ++i) {
        add_rule(spoken, std::string(64, 'a' + w));
        add_rule(spoken, std::string(128, 'A' + w));
        if (i % 3 == 0) remove_rule(spoken);
      }
      --writers_left;
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&] {
      while (writers_left > 0) {
        for (int w = 0; w < kWriters; ++w) {
          const auto got = parse("rule " + std::to_string(w));
          if (got && *got != std::string(64, 'a' + w) && *got != std::string(128, 'A' + w)) bad = true;
        }
        if (rule_count() > kWriters) bad = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(bad);
  EXPECT_LE(rule_count(), static_cast<std::size_t>(kWriters));
}

}  // namespace custom_rules_test
}  // namespace
}  // namespace normwright::custom_rules
