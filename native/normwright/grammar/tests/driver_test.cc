#include "normwright/grammar/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "normwright/grammar/core/builder.h"
#include "normwright/grammar/punct_respacer.h"
#include "normwright/grammar/testing/tiny_grammars.h"
#include "normwright/grammar/unicode_text.h"

namespace normwright::grammar::driver {
namespace {
namespace driver_test {

using namespace builder;

Field text(std::string name, std::string value) { return {std::move(name), Val::ofText(std::move(value))}; }
Field list(std::string name, FieldList fields) { return {std::move(name), Val::ofList(std::move(fields))}; }
Field marker() { return {"preserve_order", Val::orderMarker()}; }

TEST(TagParser, Syntax) {
  struct Case {
    const char* tagged;
    FieldList expected;
  };
  const std::vector<Case> cases = {
      {R"(tokens { name: "hello" } tokens { cardinal { integer: "twenty three" } })",
       {list("tokens", {text("name", "hello")}),
        list("tokens", {list("cardinal", {text("integer", "twenty three")})})}},
      {R"(a: "say "hi"x" b: "2")", {text("a", "say \"hi\"x"), text("b", "2")}},
      {R"(a: "runs to the end)", {text("a", "runs to the end")}},
      {R"(a: unquoted" b: "2")", {text("a", "unquoted"), text("b", "2")}},
      {"t { x { v: \"1\" } w: \"2\" }", {list("t", {list("x", {text("v", "1")}), text("w", "2")})}},
      // A name followed by neither ":" nor "{" opens a list right there.
      {"t x: \"1\" } y: \"2\"", {list("t", {text("x", "1")}), text("y", "2")}},
      {"m { a: \"1\" preserve_order: true b: \"2\" }",
       {list("m", {text("a", "1"), marker(), text("b", "2")})}},
      {"m { preserve_order true a: \"1\" }", {list("m", {marker(), text("a", "1")})}},
      {"\u00a0a:\u3000\"x\" \u2003 ??? ignored: \"y\"", {text("a", "x")}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TagParser(c.tagged).parse(), c.expected) << c.tagged;
}

TEST(Permute, IndexLexicographicOrdersAndSerialization) {
  const auto orders = perms(3);
  const std::vector<std::vector<size_t>> expected = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                                     {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  EXPECT_EQ(orders, expected);

  const FieldList token = {list("tokens", {list("t", {text("a", "1"), text("b", "2")})})};
  const std::vector<std::string> candidates = permute(token);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], " tokens {  t { a: \"1\" b: \"2\"  }  } ");
  EXPECT_EQ(candidates[1], " tokens {  t { b: \"2\" a: \"1\"  }  } ");

  const FieldList fixed = {list("m", {text("x", "1"), text("y", "2"), marker()})};
  EXPECT_EQ(permute(fixed), std::vector<std::string>{" m { x: \"1\" y: \"2\" preserve_order: true  } "});

  // The marker fixes its own list only; the nested list inside is still permuted.
  const FieldList outer = {list("m", {marker(), list("n", {text("p", "1"), text("q", "2")})})};
  EXPECT_EQ(permute(outer).size(), 2u);
  EXPECT_EQ(permute({}), std::vector<std::string>{""});
}

// A classifier that maps whole inputs to fixed tagged texts.
Transducer classifierOf(const std::vector<std::pair<std::string, std::string>>& map) {
  return finish(stringMap(map));
}

TEST(DriverNormalize, VerbalizesFirstAcceptedOrder) {
  const std::string tagged = R"(tokens { t { a: "1" b: "2" c: "3" } } tokens { name: "x" })";
  const Transducer classifier = classifierOf({{"in", tagged}});
  // Accepts only the third order (b a c) and plain names.
  const Transducer verbalizer =
      finish(cross(R"( tokens {  t { b: "2" a: "1" c: "3"  }  } )", "third") |
             cross(R"( tokens { name: "x"  } )", "x"));
  EXPECT_EQ(normalize(classifier, verbalizer, nullptr, "in", " "), "third x");
  EXPECT_EQ(normalize(classifier, verbalizer, nullptr, "in", ""), "thirdx");
}

// Tagged text of name tokens.
std::string names(std::initializer_list<const char*> words) {
  std::string tagged;
  for (const char* word : words) tagged += std::string("tokens { name: \"") + word + "\" } ";
  return tagged;
}

TEST(DriverNormalize, Steps) {
  const Transducer nameVerbalizer = finish(erase(" tokens { name: \"") + plus(byteRange('!', 0xFF)) +
                                  erase("\"  } "));
  struct Case {
    const char* what;
    std::string input;
    std::string tagged;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a token no order accepts keeps its written text", "a b",
       R"(tokens { name: "a" } tokens { nope: "b" })", "a b"},
      {"empty token list", "q", " ", ""},
      {"tagged text that does not parse keeps the text", "q", "???", "q"},
      {"step 7 drops spaces before closing marks", "a b",
       R"(tokens { name: "x" } tokens { name: "," } tokens { name: "y" } tokens { name: "." })", "x, y."},
      {"parentheses follow the input", "see (this) now",
       R"x(tokens { name: "see" } tokens { name: "(" } tokens { name: "this" } tokens { name: ")" } tokens { name: "now" })x",
       "see (this) now"},
      {"double backquotes read as a quote", "say ``hi'' now",
       R"(tokens { name: "say" } tokens { name: """ } tokens { name: "hi" } tokens { name: """ } tokens { name: "now" })",
       "say \"hi \" now"},
      {"the joiner's spaces beside a kept no-break space go, also where the respacing left them",
       "Oui\u00a0! \u00ab\u202fnon\u202f\u00bb", names({"Oui", "\u00a0", "!", "\u00ab", "\u202f", "non", "\u202f", "\u00bb"}),
       "Oui\u00a0! \u00ab\u202fnon\u202f\u00bb"},
      {"only the spaces right beside one", "a\u00a0\u00a0b c", names({"a", "\u00a0", "\u00a0", "b", "c"}),
       "a\u00a0\u00a0b c"},
      {"typographic marks lose the joiner's spaces", "\u00abx\u00bb", names({"\u00ab", "x", "\u00bb"}), "\u00abx\u00bb"},
      {"but get none the reading lacks", "\u00ab x \u00bb", names({"\u00abx\u00bb"}), "\u00abx\u00bb"},
  };
  for (const auto& c : cases) {
    const Transducer classifier = classifierOf({{c.input, c.tagged}});
    EXPECT_EQ(normalize(classifier, nameVerbalizer, nullptr, c.input, " "), c.expected) << c.what;
    // Respaced in place, as long texts are, and taken a byte at a time.
    EXPECT_EQ(normalize(classifier, nameVerbalizer, nullptr, c.input, " ",
                        {.postBytes = 1, .respaceBytes = 1, .respaceBeside = 0}),
              c.expected)
        << c.what << " (in place)";
  }
}

TEST(DriverNormalize, UnreadableInputComesBackByteForByte) {
  const Transducer classifier = classifierOf({{"x", R"(tokens { name: "x" })"}});
  const Transducer verbalizer = finish(cross(R"( tokens { name: "x"  } )", "y"));
  const Transducer post = finish(cross("y", "post"));
  EXPECT_EQ(normalize(classifier, verbalizer, &post.search(), "  not x \t", " "), "  not x \t");
  EXPECT_EQ(normalize(classifier, verbalizer, &post.search(), "x", " "), "post");
}

// Words pass as names and a few digits are read, but "$" and digits make a money token the tiny
// verbalizer has no path for, "--" a token without text, and "zz" closes one brace too many.
// Tokens are a space apart; an ideographic full stop is a token that abuts both sides.
Transducer lossyClassifier() {
  const Rule name = insert("tokens { name: \"") + plus(byteRange('a', 'y')) + insert("\" } ");
  const Rule cardinal = insert("tokens { cardinal { integer: \"") +
                        stringMap({{"1", "one"}, {"2", "two"}, {"5", "five"}, {"7", "seven"}}) +
                        insert("\" } } ");
  const Rule money = insert("tokens { money { amount: \"") + erase("$") + plus(byteRange('0', '9')) +
                     insert("\" } } ");
  const Rule token = name | cardinal | money | cross("--", "tokens { money { } } ") |
                     cross("zz", "tokens { name: \"zz\" } } ");
  const Rule piece = token + star(erase(plus(anyOf(" \t"))) + token);
  const Rule stop = cross("\xE3\x80\x82", "tokens { name: \"\xE3\x80\x82\" } ");
  return finish(optimize(piece + star(stop + piece) + optional(stop) + erase(star(anyOf(" \t")))));
}

TEST(DriverNormalize, KeepsWhatTheGrammarsCannotRead) {
  const Transducer classifier = lossyClassifier();
  const Transducer verbalizer = testing::tinyVerbalizer(byteRange('a', 'z') | byteRange('0', '9'));
  struct Case {
    const char* input;
    const char* joiner;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"pay 5 now", " ", "pay five now"},
      // The money token alone stays as written; the words and numbers around keep their reading.
      {"pay $5 now", " ", "pay $5 now"},
      {"1 $2 5 $7 2", " ", "one $2 five $7 two"},
      {"  $5  ", " ", "$5"},
      {"pay\t$5 and 7", " ", "pay\t$5 and seven"},
      // Tags that do not parse to their end: the tokens after the stray brace are not lost.
      {"a zz b 7", " ", "a zz b seven"},
      // Without white space, text is cut after an ideographic full stop.
      {"$5\xE3\x80\x82" "7", "", "$5\xE3\x80\x82seven"},
      // A token without text has nothing to keep.
      {"a -- b", " ", "a b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize(classifier, verbalizer, nullptr, c.input, c.joiner), c.expected) << c.input;
  }
}

TEST(PostProcessPunct, RespacesAgainstInput) {
  struct Case {
    const char* input;
    const char* normalized;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"a (word) b", "a ( word ) b", "a (word) b"},
      {"x,y", "x , y", "x,y"},
      {"a - b", "a-b", "a - b"},
      // A word's own hyphen that the counts pair with the input's minus gets no space inside it.
      {"L'\u00e9cart est de -17 kg.", "L'\u00e9cart est de moins dix-sept kilogrammes.",
       "L'\u00e9cart est de moins dix-sept kilogrammes."},
      // So is one that answers a spaced dash between numbers, read as a word.
      {"de 20 - 22 ans", "de vingt \u00e0 vingt-deux ans", "de vingt \u00e0 vingt-deux ans"},
      {"17 h - 22 h", "dix-sept heures \u00e0 vingt-deux heures", "dix-sept heures \u00e0 vingt-deux heures"},
      {"say ``hi'' now", "say \" hi \" now", "say \"hi \" now"},
      // A mark given a space by an earlier mark no longer counts as that mark: the second quote
      // is matched by its neighbours alone.
      {"' !:'?", "'!:'?", "' !:'?"},
      // So a space given to a mark is not given back to the mark before it once a later mark
      // took that mark's place: "." becomes ". " for "!", then no longer counts.
      {"a . !", "a.!", "a. !"},
      // Backquote pairs are read as quotes whenever the normalized text has no pair left, also
      // when it kept the backquotes apart: nothing in the input then matches them.
      {"a``b", "a` `b", "a` `b"},
      {"(``)", "( ` ` )", "(` `)"},
      {"no marks", "no marks at all", "no marks at all"},
      {"", "", ""},
      // Quotes, dashes and the ellipsis of running text are respaced alike, after the ASCII marks.
      {"\u00abOui\u00bb, 5\u201310\u2026", "\u00ab Oui \u00bb, 5 \u2013 10 \u2026", "\u00abOui\u00bb, 5\u201310\u2026"},
      // They only lose spaces: where the text has one and the reading none, none is added, and no
      // space is added beside one a mark before them kept.
      {"\u201eja\u201c \u2014 nein", "\u201e ja \u201c \u2014nein", "\u201eja\u201c \u2014nein"},
      {"a \u2013b", "a\u2013b", "a\u2013b"},
      {"\u2013 ) \u2013", "\u2013 )\u2013", "\u2013 ) \u2013"},
      // A quote the "(" pass gave a space no longer counts as that quote: the quotes are then not
      // as many in both texts, so the second pairs by its neighbours, not with the input's first.
      {"\u201c (x \u201cy", "\u201c(x \u201cy", "\u201c (x \u201cy"},
      {"a \u2014 \u2013", "a\u2014\u2013", "a\u2014\u2013"},
      {"\u00ab a \u00bb", "\u00aba\u00bb", "\u00aba\u00bb"},
      // A line break or a tab beside a mark keeps the reading's space: the words stay apart.
      {"Weber,\nanbei", "Weber, anbei", "Weber, anbei"},
      {"Termin:\t9 Uhr", "Termin: neun uhr", "Termin: neun uhr"},
      {"(a)\r\n(b)", "( a ) ( b )", "(a) (b)"},
      {"p.\u00a012", "p. twelve", "p. twelve"},
      {"\u00ab\u00a0Oui\u00a0\u00bb", "\u00ab Oui \u00bb", "\u00ab Oui \u00bb"},
  };
  for (const auto& c : cases) EXPECT_EQ(post_process_punct(c.input, c.normalized), c.expected) << c.input;
}

// The respacing steps written out plainly, one character per element, every search from scratch;
// the ASCII marks only when `typographic` is false.
std::string respacedPlainly(std::string input, const std::string& normalized, bool typographic = true) {
  if (input.find("``") != std::string::npos && normalized.find("``") == std::string::npos) {
    std::string replaced;
    for (size_t i = 0; i < input.size(); ++i) {
      if (input[i] == '`' && i + 1 < input.size() && input[i + 1] == '`') {
        replaced += '"';
        ++i;
      } else {
        replaced += input[i];
      }
    }
    input = replaced;
  }
  const std::vector<std::string> I = splitCharacters(input);
  std::vector<std::string> N = splitCharacters(normalized);
  std::vector<std::string> marks;
  for (const char mark : std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")) marks.emplace_back(1, mark);
  for (const char* mark : {"\u00ab", "\u00bb", "\u201c", "\u201d", "\u201e", "\u2018", "\u2019", "\u201a", "\u2039",
                           "\u203a", "\u2013", "\u2014", "\u2026"}) {
    if (typographic) marks.emplace_back(mark);
  }
  const std::vector<std::string> allMarks = {"\u00ab", "\u00bb", "\u201c", "\u201d", "\u201e", "\u2018", "\u2019",
                                             "\u201a", "\u2039", "\u203a", "\u2013", "\u2014", "\u2026"};
  // A character of a word: not a space, not a mark, not changed by an earlier mark.
  const auto wordCharacter = [&](const std::string& c) {
    if (c.empty() || c == " " || c.back() == ' ') return false;
    if (c.size() == 1) return std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").find(c[0]) == std::string_view::npos;
    return std::find(allMarks.begin(), allMarks.end(), c) == allMarks.end();
  };
  // A reading's space where the input breaks the line or has a tab or a no-break space stays.
  const auto apart = [](const std::string& c) {
    return c == " " || c == "\n" || c == "\t" || c == "\r" || c == "\u00a0" || c == "\u202f";
  };
  for (const std::string& p : marks) {
    if (std::find(I.begin(), I.end(), p) == I.end()) continue;
    const bool asciiMark = p.size() == 1;  // the typographic marks only take spaces out
    const bool equal = std::count(I.begin(), I.end(), p) == std::count(N.begin(), N.end(), p);
    size_t in = 0, out = 0;
    while (true) {
      size_t k = in;
      while (k < I.size() && I[k] != p) ++k;
      if (k >= I.size()) break;
      size_t o = out;
      while (o < N.size() && N[o] != p) ++o;
      if (o >= N.size()) break;
      const bool oLast = o + 1 == N.size(), kLast = k + 1 == I.size();
      const bool valid = (o > 0 && k > 0 && N[o - 1] == I[k - 1]) || (!oLast && !kLast && N[o + 1] == I[k + 1]);
      if (!equal && !valid) {
        in = k + 1;
        continue;
      }
      // A mark inside a word of the result answering an input mark with a character beside it
      // that is no space: the word's own mark, and no space goes into the word.
      // So is one answering a spaced dash with a digit the nearest beside it.
      const auto digitNext = [&](size_t at, int step) {
        while (at < I.size() && I[at] == " ") at += static_cast<size_t>(step);
        return at < I.size() && I[at].size() == 1 && I[at][0] >= '0' && I[at][0] <= '9';
      };
      const bool betweenNumbers = (k > 0 && digitNext(k - 1, -1)) || digitNext(k + 1, 1);
      const bool inWord = !valid && o > 0 && k > 0 && !oLast && !kLast &&
                          (I[k - 1] != " " || I[k + 1] != " " || betweenNumbers) && wordCharacter(N[o - 1]) &&
                          wordCharacter(N[o + 1]);
      const bool adds = asciiMark && !inWord;
      if (o > 0 && k > 0) {
        if (N[o - 1] == " " && !apart(I[k - 1])) N[o - 1] = "";
        else if (adds && N[o - 1] != " " && I[k - 1] == " ") N[o - 1] += " ";
      }
      if (!kLast && !oLast) {
        if (N[o + 1] == " " && !apart(I[k + 1])) N[o + 1] = "";
        else if (adds && N[o + 1] != " " && I[k + 1] == " ") N[o] += " ";
      }
      out = o + 1;
      in = k + 1;
    }
  }
  std::string result;
  for (const auto& element : N) result += element;
  return result;
}

TEST(PostProcessPunct, FollowsTheStepsOnRandomTexts) {
  std::mt19937 random(110);
  // Few letters and many marks and spaces, so that marks repeat and neighbours collide; a digit, one
  // character of two bytes. Every other pair of texts takes the typographic marks (of two and
  // three bytes), all of them, so that their order among themselves and after the ASCII ones shows.
  const std::vector<std::string> ascii = {"a", "b", " ", " ", "!", "'", ":", "?", "`", "(", ")", ",", ".",
                                          "-", "\"", "\u00e9", "\n", "\u00a0", "1"};
  const std::vector<std::string> typographic = {
      "a", " ", " ", "'", "(", "-", "\"", "\u00e9", "\u00ab", "\u00bb", "\u201c", "\u201d", "\u201e",
      "\u2018", "\u2019", "\u201a", "\u2039", "\u203a", "\u2013", "\u2014", "\u2026"};
  const std::vector<std::string>* alphabet = &ascii;
  const auto text = [&](size_t most) {
    std::string s;
    for (size_t n = random() % (most + 1); n > 0; --n) s += (*alphabet)[random() % alphabet->size()];
    return s;
  };
  for (int i = 0; i < 6000; ++i) {
    alphabet = (i / 2) % 2 == 0 ? &ascii : &typographic;
    const std::string input = text(9);
    // Half from the input with spaces moved, half unrelated.
    std::string normalized;
    if (i % 2 == 0) {
      for (const std::string& c : splitCharacters(input)) {
        if (c == " " && random() % 2 == 0) continue;
        normalized += c;
        if (random() % 4 == 0) normalized += ' ';
      }
    } else {
      normalized = text(9);
    }
    const std::string respaced = post_process_punct(input, normalized);
    EXPECT_EQ(respaced, respacedPlainly(input, normalized)) << "input '" << input << "' normalized '" << normalized << "'";
    // The typographic marks change the ASCII marks' result only by taking spaces out.
    const std::string asciiOnly = respacedPlainly(input, normalized, false);
    size_t at = 0;
    for (const char c : asciiOnly) {
      if (at < respaced.size() && respaced[at] == c) {
        ++at;
      } else {
        EXPECT_EQ(c, ' ') << "input '" << input << "' normalized '" << normalized << "'";
      }
    }
    EXPECT_EQ(at, respaced.size()) << "input '" << input << "' normalized '" << normalized << "'";
  }
}

// The respacing taken in piece by piece and cut into chunks wherever it may be: the same as one
// pass over the whole text, also where a mark pairs with one far before it, the counts differ
// only at the end, or the normalized text holds backquote pairs after all.
TEST(PunctRespacer, PiecesAndChunksGiveTheWholePass) {
  std::mt19937 random(119);
  const std::vector<std::string> alphabet = {"a", "b", "c", " ", " ", " ", "!", "'", ":", "?", "`", "(", ")", ",",
                                             ".", "-", "\"", "%", "\u00e9", "\u3002", "\u00bb", "\u201e", "\u2013"};
  const auto text = [&](size_t most) {
    std::string s;
    for (size_t n = random() % (most + 1); n > 0; --n) s += alphabet[random() % alphabet.size()];
    return s;
  };
  int redone = 0;
  for (int i = 0; i < 1500; ++i) {
    const std::string input = text(i % 3 == 0 ? 12 : 200);
    std::string normalized;
    if (i % 2 == 0) {
      for (const std::string& c : splitCharacters(input)) {
        if ((c == " " || c == "%" || c == "\u2013") && random() % 3 == 0) continue;
        normalized += c;
        if (random() % 4 == 0) normalized += ' ';
      }
    } else {
      normalized = text(200);
    }
    const std::string expected = respacedPlainly(input, normalized);
    PunctRespacer::Assumptions assumptions = PunctRespacer::firstGuess(input);
    for (int pass = 0;; ++pass) {
      ASSERT_LT(pass, 40);
      PunctRespacer respacer(input, assumptions);
      respacer.setChunkBytes(1 + random() % 3);
      std::string out;
      for (size_t at = 0; at < normalized.size();) {
        const size_t n = 1 + random() % 7;
        respacer.push(std::string_view(normalized).substr(at, n), out);
        at += n;
      }
      respacer.finish(out);
      if (respacer.held()) {
        EXPECT_EQ(out, expected) << "input '" << input << "' normalized '" << normalized << "'";
        break;
      }
      assumptions = respacer.corrected();
      ++redone;
    }
  }
  EXPECT_GT(redone, 0);  // the texts include ones whose assumptions fail
}

}  // namespace driver_test
}  // namespace
}  // namespace normwright::grammar::driver
