#include "normwright/grammar/grammar_interface.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "normwright/grammar/core/builder.h"
#include "normwright/grammar/core/gzip.h"

namespace normwright::grammar {
namespace {
namespace interface_test {

struct Example {
  const char* code;
  const char* written;
  const char* spoken;
};

const std::vector<Example> kExamples = {
    {"en", "I paid $5.50 at 7:05 pm, right?", "I paid five dollars fifty cents at seven oh five PM, right?"},
    {"zh", "123", "一百二十三"},
    {"zh", "15", "十五"},
    {"zh", "2024", "两千零二十四"},
    {"zh", "10001", "一万零一"},
    {"zh", "3.5", "三点五"},
    {"zh", "50%", "百分之五十"},
    {"zh", "我有3个苹果，价格是12.5元。", "我有三个苹果，价格是十二点五元。"},
    {"ja", "123", "百二十三"},
    {"ja", "10000", "一万"},
    {"ja", "2024年に１５人が来た。", "二千二十四年に十五人が来た。"},
    {"fr", "21", "vingt et un"},
    {"fr", "71", "soixante et onze"},
    {"fr", "80", "quatre-vingts"},
    {"fr", "80000", "quatre-vingt mille"},
    {"fr", "1000", "mille"},
    {"fr", "3,5", "trois virgule cinq"},
    {"fr", "1er", "premier"},
    {"fr", "2e", "deuxième"},
    {"fr", "21e", "vingt et unième"},
    {"fr", "J'ai 21 ans, et toi ?", "J'ai vingt et un ans, et toi ?"},
    {"es", "21", "veintiuno"},
    {"es", "100", "cien"},
    {"es", "101", "ciento uno"},
    {"es", "500", "quinientos"},
    {"es", "2024", "dos mil veinticuatro"},
    {"es", "21000", "veintiún mil"},
    {"es", "3,5", "tres coma cinco"},
    {"es", "Tengo 15 años y 2 gatos.", "Tengo quince años y dos gatos."},
    {"de", "21", "ein und zwanzig"},
    {"de", "101", "ein hundert eins"},
    {"de", "2024", "zwei tausend vier und zwanzig"},
    {"de", "1000005", "eine million fünf"},
    {"de", "3,5", "drei komma fünf"},
    {"de", "Ich habe 3 Katzen und 21 Bücher.", "Ich habe drei Katzen und ein und zwanzig Bücher."},
    {"hi", "21", "इक्कीस"},
    {"hi", "२१", "इक्कीस"},
    {"hi", "100", "एक सौ"},
    {"hi", "100000", "एक लाख"},
    {"hi", "मेरे पास 25 किताबें हैं।", "मेरे पास पच्चीस किताबें हैं।"},
    // Scales above the crore; runs no reading covers are said digit by digit in one token.
    {"hi", "११२२३४५५६७", "एक अरब बारह करोड़ तेईस लाख पैंतालीस हज़ार पाँच सौ सड़सठ"},
    {"hi", "10000000000000", "एक नील"},
    {"hi", "1000000000000000", "एक पद्म"},
    {"hi", "12345678901234567", "बारह पद्म चौंतीस नील छप्पन खरब अठहत्तर अरब नब्बे करोड़ बारह लाख चौंतीस हज़ार पाँच सौ सड़सठ"},
    {"hi", "007", "शून्य शून्य सात"},
    {"de", "123456789012345", "ein hundert drei und zwanzig billionen vier hundert sechs und fünfzig milliarden sieben hundert neun und achtzig millionen zwölf tausend drei hundert fünf und vierzig"},
    // 零 stands for whole groups of zeros between two groups that say something.
    {"zh", "100000001000", "一千亿零一千"},
    {"zh", "100010000000", "一千亿一千万"},
    {"zh", "100000010", "一亿零一十"},
    {"zh", "50100", "五万零一百"},
    {"ja", "100900000000", "一千九億"},
    // French decimals: up to three digits after the comma as one number, more two at a time.
    {"fr", "24,1313", "vingt-quatre virgule treize treize"},
    {"fr", "3,05", "trois virgule zéro cinq"},
    {"fr", "3,125", "trois virgule cent vingt-cinq"},
    // Marks next to numbers and dotted abbreviations pass through.
    {"en", "is $5, each", "is five dollars, each"},
    {"en", "1, ", "one,"},
    {"en", "abbreviation. U.S.A..", "abbreviation. U.S.A.."},
    // Backquote pairs are read as quotes.
    {"en", "a``b (``) ``x''", "a\"b (\") \"x''"},
    // Words the text kept apart stay apart where tokens are joined without spaces.
    {"zh", "I love you 3 times.", "I love you 三 times."},
    {"ja", "see 3 cats", "see 三 cats"},
};

TEST(GrammarInterface, LanguageExamples) {
  for (const auto& e : kExamples) {
    char* result = tn_fst_c(e.written, e.code);
    ASSERT_NE(result, nullptr) << e.code << " " << e.written;
    EXPECT_STREQ(result, e.spoken) << e.code << " " << e.written;
    free_result(result);
  }
}

TEST(GrammarInterface, RejectedArguments) {
  EXPECT_EQ(tn_fst_c(nullptr, "en"), nullptr);
  EXPECT_EQ(tn_fst_c("text", nullptr), nullptr);
  for (const char* code : {"EN", "en ", "english", "en-US", "eng", "", "e", "\xC3"}) {
    EXPECT_EQ(tn_fst("text", code), std::nullopt) << code;
    EXPECT_EQ(tn_fst_c("text", code), nullptr) << code;
  }
  for (const char* text : {"bad \xFF byte", "cut \xE2\x82", "surrogate \xED\xA0\x80"}) {
    EXPECT_EQ(tn_fst(text, "en"), std::nullopt) << text;
  }
  free_result(nullptr);
  EXPECT_STREQ(version(), "0.3.0");
  EXPECT_EQ(version(), version());
}

TEST(GrammarInterface, UnreadableTextComesBackWithItsSpaces) {
  // The built-in classifiers read every text; a set whose classifier reads only "x" shows the rule.
  using namespace builder;
  const std::string classify = gzipMember(finish(cross("x", "tokens { name: \"x\" }")).serialize(), "t_classify.fst");
  const std::string verbalize = gzipMember(finish(cross(" tokens { name: \"x\"  } ", "y")).serialize(), "t_verbalize.fst");
  const bundled::Archive c{"t_classify.fst", classify.data(), classify.size()};
  const bundled::Archive v{"t_verbalize.fst", verbalize.data(), verbalize.size()};
  const LanguageGrammars set(c, v, nullptr, " ");
  EXPECT_EQ(tn_fst_with(&set, "  not read \t"), "  not read \t");
  EXPECT_EQ(tn_fst_with(&set, "x"), "y");
}

std::mutex builtMutex;
std::vector<std::string> built;
void recordBuild(const char* name) {
  std::lock_guard lock(builtMutex);
  built.emplace_back(name);
}

TEST(GrammarInterface, EachCallBuildsOnlyItsLanguage) {
  built.clear();
  setGrammarBuildObserver(recordBuild);
  EXPECT_EQ(tn_fst("5", "xx"), std::nullopt);
  EXPECT_EQ(tn_fst("5", "EN"), std::nullopt);
  EXPECT_TRUE(built.empty());

  // In a fresh process (as ctest runs each case) these are first calls; run by hand after other
  // cases, grammars built earlier are simply not built again.
  const bool jaFresh = !ja::grammars().classify().isBuilt();
  tn_fst("5", "ja");
  if (jaFresh) {
    EXPECT_EQ(built, (std::vector<std::string>{"ja_classify.fst", "ja_verbalize.fst"}));
  }
  const bool enFresh = !en::grammars().classify().isBuilt();
  built.clear();
  tn_fst("5", "en");
  if (enFresh) {
    EXPECT_EQ(built, (std::vector<std::string>{"en_classify.fst", "en_verbalize.fst", "en_postprocess.fst"}));
  }
  built.clear();
  tn_fst("6", "ja");
  tn_fst("6", "en");
  EXPECT_TRUE(built.empty());
  setGrammarBuildObserver(nullptr);
}

TEST(GrammarInterface, EightThreadsAllLanguagesFirstCallsIncluded) {
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread starts at another language, so first calls race.
      for (size_t i = 0; i < kExamples.size(); ++i) {
        const auto& e = kExamples[(i + t * 5) % kExamples.size()];
        results[t].push_back(tn_fst(e.written, e.code).value_or("<null>"));
      }
    });
  }
  for (auto& th : threads) th.join();
  for (size_t t = 0; t < 8; ++t) {
    for (size_t i = 0; i < kExamples.size(); ++i) {
      const auto& e = kExamples[(i + t * 5) % kExamples.size()];
      EXPECT_EQ(results[t][i], tn_fst(e.written, e.code).value_or("<null>")) << t << " " << e.written;
    }
  }
}

}  // namespace interface_test
}  // namespace
}  // namespace normwright::grammar
