#include <gtest/gtest.h>

#include <random>

#include "normwright/grammar/core/transducer.h"
#include "normwright/grammar/driver.h"
#include "normwright/grammar/engine.h"
#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/span_classifier.h"
#include "normwright/grammar/unicode_text.h"

namespace normwright::grammar {
namespace {
namespace long_text_test {

std::string repeated(std::string_view piece, size_t times, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < times; ++i) {
    if (i > 0) out += separator;
    out += piece;
  }
  return out;
}

// 8,000 numbers (about 45 KB) once took minutes and gigabytes; each must read as it reads alone.
TEST(LongText, EightThousandNumbersReadOneByOne) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 8000; ++i) {
    const std::string number = std::to_string((i * 7919) % 100000);
    if (i > 0) {
      text += ' ';
      expected += ' ';
    }
    text += number;
    expected += en::normalize(number);
  }
  ASSERT_GT(text.size(), 40000u);
  const std::string spoken = en::normalize(text);
  const std::string start = "zero seven thousand nine hundred and nineteen one five eight three eight ";
  EXPECT_EQ(spoken.substr(0, start.size()), start);
  EXPECT_EQ(spoken, expected);

  // Spoken number words are words to this road: they come back as written.
  const std::string words = repeated("twenty three thousand and forty five point six", 1000, " ");
  EXPECT_EQ(en::normalize(words), words);
}

// Pieces are cut only where no token crosses: dates, times, money and measures that span
// spaces read the same anywhere in a long text.
TEST(LongText, RepeatedParagraphsReadAsOne) {
  struct Case {
    const char* code;
    const char* paragraph;
    const char* separator;
  };
  const std::vector<Case> cases = {
      {"en", "On Jan. 5th, 2024 I paid $5.50 for 3 coffees at 7:05 pm, and 5 kg cost 1,234 dollars.", " "},
      {"zh", "我有3个苹果，价格是12.5元。", ""},
      {"ja", "2024年に１５人が来た。", ""},
      {"ja", "I saw 15 cats at 3.5 km.", " "},
      {"fr", "J'ai 21 ans et 3,5 euros, soit 50 % de plus.", " \n"},
      {"hi", "मेरे पास 25 किताबें हैं।", " "},
  };
  for (const auto& c : cases) {
    const LanguageGrammars& grammars = *grammarsFor(c.code);
    const std::string one = grammars.normalize(c.paragraph);
    const std::string text = repeated(c.paragraph, 400, c.separator);
    ASSERT_GT(text.size(), 6000u) << c.code;
    const std::string joiner = std::string_view(c.separator).empty() ? "" : " ";
    EXPECT_EQ(grammars.normalize(text), repeated(one, 400, joiner)) << c.code;
  }
}

// With small pieces nearly every space is a candidate cut; the tagged text stays that of the
// whole, including around tokens that span several words.
TEST(LongText, SmallPiecesGiveTheWholeTextsTags) {
  const SearchGrammar& classifier = en::grammars().classify().get();
  const std::string text =
      "We met on Jan. 5th, 2024 at 7:05 pm and paid $5.50 for 2.5 km, 5 January 2024 or "
      "January 5 at 3:00, in the 1990s: -7 and 1,234 and 21st. Then 12 kg more at 5pm.";
  const driver::SpanLimits small{.whole = 16, .target = 8, .most = 64, .window = 48, .checks = 16};
  EXPECT_EQ(driver::classifyInSpans(classifier, text, small), engine::apply(classifier, text));
  // A run without white space is cut after its marks, where the reading allows (French and Hindi
  // keep a long run of figures and signs whole as one word).
  for (const char* code : {"en", "zh", "ja", "es", "de"}) {
    const SearchGrammar& g = grammarsFor(code)->classify().get();
    const std::string run = repeated("12+3=4kg/5%(7.5km)-$20,", 12, "") + "x.y/z";
    EXPECT_EQ(driver::classifyInSpans(g, run, small), engine::apply(g, run)) << code;
  }
}

// Text without white space is cut at the first ideographic stop past the target even where the
// classifier reads the plain text on both sides of the stop as one run: each piece is a clause
// or two, not the sixteen a cut would otherwise wait for (each failed try reads a hundred bytes
// three times over). The pieces' tags read as the whole does.
TEST(LongText, TextWithoutWhiteSpaceIsCutAtItsStops) {
  const driver::SpanLimits small{.whole = 16, .target = 8, .most = 4096, .window = 48, .checks = 16};
  for (const auto& [code, sentence] : {std::pair{"zh", "我有3个苹果，价格是12.5元。"}, std::pair{"ja", "今日は2024年、15人が来た。"}}) {
    const SearchGrammar& g = grammarsFor(code)->classify().get();
    const std::string text = repeated(sentence, 40, "");
    driver::SpanPieces pieces(g, text, small);
    size_t count = 0;
    for (std::optional<std::string> tagged; pieces.next(tagged); ++count) ASSERT_TRUE(tagged.has_value()) << code;
    EXPECT_GT(count, 60u) << code;  // 80 clauses
    EXPECT_EQ(grammarsFor(code)->normalize(text), repeated(grammarsFor(code)->normalize(sentence), 40, "")) << code;
  }
}

// Long runs of white space say nothing, wherever they are.
TEST(LongText, LongWhiteSpace) {
  const std::string spaces(5000, ' ');
  EXPECT_EQ(en::normalize(spaces + "5" + spaces + "6\n\n" + spaces), "five six");
  EXPECT_EQ(en::normalize(spaces), spaces);  // nothing to read: back as it was
}

// A run of text without any place to cut is read whole: never split inside.
TEST(LongText, RunWithoutBoundariesIsNotCut) {
  const std::string word(20000, 'a');
  EXPECT_EQ(en::normalize(word + " b " + word), word + " b " + word);
  const std::string digits(5000, '7');
  EXPECT_EQ(en::normalize(digits), repeated("seven", 5000, " "));
}

// A megabyte of figures, signs and units without white space has no place to be cut: it reads
// as its pieces do, while the search keeps a bounded part of its way back (it once kept about
// 4 KB for each byte of such text, gigabytes here).
TEST(LongText, MegabyteWithoutWhiteSpace) {
  const std::string unit = "12+3=4kg/5%";
  const size_t times = (size_t{1} << 20) / unit.size();
  EXPECT_EQ(en::normalize(repeated(unit, times, "")), repeated(en::normalize(unit), times, " "));
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  size_t at = 0;
  for (size_t found; (found = text.find(from, at)) != std::string::npos; at = found + from.size()) {
    out.append(text, at, found - at).append(to);
  }
  text = out + text.substr(at);
}

void collapse(std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  text = out;
}

// The grammar road with each step taken over the whole of the step before it, as it was written
// before long texts went through piece by piece. Nothing for a token the verbalizer rejects (the
// texts below have none).
std::optional<std::string> wholeTextRoad(const LanguageGrammars& g, std::string_view text, std::string_view joiner) {
  const auto tagged = driver::classifyInSpans(g.classify().get(), text);
  if (!tagged) return std::string(text);
  driver::TagParser parser(*tagged);
  const driver::FieldList tokens = parser.parse();
  if (!parser.parsedAll()) return std::nullopt;
  std::string joined;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::optional<std::string> piece;
    for (const auto& candidate : driver::permute({tokens[i]})) {
      if ((piece = engine::apply(g.verbalize().get(), candidate))) break;
    }
    if (!piece) return std::nullopt;
    if (i > 0) joined += joiner;
    joined += *piece;
  }
  collapse(joined);
  std::string result(trimWhitespace(joined));
  if (g.post() != nullptr) {
    if (auto post = engine::apply(g.post()->get(), result)) result = *post;
  }
  for (const auto& [from, to] : {std::pair{" .", "."}, std::pair{" ,", ","}, std::pair{" !", "!"},
                                 std::pair{" ?", "?"}, std::pair{" ;", ";"}, std::pair{" :", ":"}}) {
    replaceAll(result, from, to);
  }
  result = driver::post_process_punct(text, result);
  collapse(result);
  // The joiner's spaces beside a no-break space a grammar kept go.
  for (const std::string space : {"\u00a0", "\u202f"}) {
    replaceAll(result, " " + space, space);
    replaceAll(result, space + " ", space);
  }
  return result;
}

// Long texts go through the road piece by piece, with every later step fed as little as one
// byte at a time, and come out as the whole-text road gives them: in every language, with and
// without white space, with marks that pair with ones far before them, counts that only differ
// at the end, brackets and quotes (ASCII and typographic) at the edges of pieces, no-break spaces.
TEST(LongText, PieceByPieceIsTheWholeTextsRoad) {
  struct Case {
    const char* code;
    const char* joiner;
    std::vector<std::string> parts;  // joined in a shuffled order, with varied white space
  };
  const std::string run = repeated("12+3=4kg/5%(7.5km)-$20,", 90, "");
  const std::vector<Case> cases = {
      {"en", " ",
       {"On Jan. 5th, 2024 I paid $5.50 for 3 coffees at 7:05 pm, and the 2nd bill was 1,234 dollars or 50% more.",
        "We drove 12 km in 2.5 hours; that is -3 degrees.", "(5) and [7] and {9}: \"quoted\" 'words'!",
        "``Backquoted'' at 10:30, say.", "The % sign, the $ sign and 3 - 4 and 2-10.", "Really?! Yes... (maybe).",
        "dpkg 1.14.15 and TLSv1.3 on 2004-12-03", "He said \u201c20 kg\u201d \u2014 pages 5\u201310\u2026 \u2018ok\u2019"}},
      {"zh", "", {"我在2024年买了3个苹果，花了12.5元，占50%。", "他有100000001000个想法。", "（第3章）「引用」！"}},
      {"ja", "", {"2024年に15人が来て、3.5時間いました。", "全部で１２３４円です。", "I saw 15 cats at 3.5 km."}},
      {"fr", " ", {"J'ai acheté 21 livres pour 80 euros le 1er mai, soit 3,5 fois plus.", "Il y a 1 593 072 personnes.",
                   "« Bonjour » : 50 % de 12 h 30 !", "\u00ab\u00a0Patientez 1 minute\u202f!\u00a0\u00bb \u2039 20\u00a0kg \u203a"}},
      {"es", " ", {"Compré 21 libros por 500 euros en 2024, unas 3,5 veces más.", "Son 2.000.000 de personas.",
                   "¿Qué? ¡Sí! (3) y 4-5."}},
      {"de", " ", {"Ich habe 2024 insgesamt 21 Bücher für 101 Euro gekauft, 3,5 mal mehr.", "Es sind 1000005 Leute.",
                   "Der Preis beträgt 20. Das ist viel: 3:1 (gut).", "Er sagte: \u201eDas kostet 5 \u20ac.\u201c \u201a1\u2018 \u2013 ok\u2026"}},
      {"hi", " ", {"मेरे पास 25 किताबें और २१ कलम हैं, कुल 100000 रुपये।", "यह ११२२३४५५६७ है।", "(5) और 3.5 किलो!"}},
  };
  std::mt19937 random(122);
  const std::vector<std::string> gaps = {" ", " ", "\n", "  ", "\n\n", " \t"};
  for (const auto& c : cases) {
    const LanguageGrammars& grammars = *grammarsFor(c.code);
    std::vector<std::string> texts;
    for (int variant = 0; variant < 2; ++variant) {
      std::string text;
      while (text.size() < 5000) {
        if (!text.empty()) text += std::string_view(c.joiner).empty() && variant == 0 ? "" : gaps[random() % gaps.size()];
        text += c.parts[random() % c.parts.size()];
      }
      texts.push_back(text);
    }
    texts.push_back(run);                               // no white space at all
    texts.push_back(c.parts[0] + " " + run + " " + c.parts[1]);
    for (const auto& text : texts) {
      const auto whole = wholeTextRoad(grammars, text, c.joiner);
      ASSERT_TRUE(whole.has_value()) << c.code << ": a token the verbalizer rejects in " << text.substr(0, 80);
      EXPECT_EQ(grammars.normalize(text), *whole) << c.code << ": " << text.substr(0, 80);
      const SearchGrammar* post = grammars.post() ? &grammars.post()->get() : nullptr;
      EXPECT_EQ(driver::normalize(grammars.classify().get(), grammars.verbalize().get(), post, text, c.joiner,
                                  {.postBytes = 1, .respaceBytes = 1, .respaceBeside = 0}),
                *whole)
          << c.code << " byte by byte: " << text.substr(0, 80);
    }
  }
}

}  // namespace long_text_test
}  // namespace
}  // namespace normwright::grammar
