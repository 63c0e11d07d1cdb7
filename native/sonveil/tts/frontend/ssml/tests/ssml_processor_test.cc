#include "sonveil/tts/frontend/ssml/ssml_processor.h"

#include <gtest/gtest.h>

namespace sonveil {
namespace {
namespace ssml_processor_test {

std::string textOf(std::string_view input) { return SSMLProcessor::process(input).text; }

TEST(SSMLProcessor, SubSayAsAndWhatStaysAsWritten) {
  EXPECT_EQ(SSMLProcessor::process("fish &amp; chips"), (SSMLProcessingResult{"fish &amp; chips", {}}));
  EXPECT_EQ(textOf("I say <sub alias=\"tomato\">tomayto</sub>"), "I say tomato");
  EXPECT_EQ(textOf("I say <SUB ALIAS='tomato\">tomayto</Sub>"), "I say tomato");
  EXPECT_EQ(textOf("I say <sub>tomayto</sub>"), "I say <sub>tomayto</sub>");
  EXPECT_EQ(textOf("<say-as interpret-as=\"cardinal\">42</say-as> cats"), "forty-two cats");
  EXPECT_EQ(textOf("<say-as interpret-as=\"shout\"> 42 </say-as>"), " 42 ");
  EXPECT_EQ(textOf("<say-as interpret-as='date' format='DMY'>25/12/2023</say-as>"),
            "twenty-fifth December twenty twenty-three");
  EXPECT_EQ(textOf("<say-as format=\"dmy\">1/2</say-as>"), "<say-as format=\"dmy\">1/2</say-as>");
  // Only the inner element is read; the outer markup stays.
  EXPECT_EQ(textOf("<sub alias=\"x\">a <say-as interpret-as=\"cardinal\">7</say-as></sub>"),
            "<sub alias=\"x\">a seven</sub>");
  EXPECT_EQ(textOf("<b>bold</b> <sub alias='x'>y"), "<b>bold</b> <sub alias='x'>y");
}

TEST(SSMLProcessor, PhonemeElements) {
  const SSMLProcessingResult result =
      SSMLProcessor::process("say <phoneme alphabet=\"x-sampa\" ph=\"a b  c\"> tomato </phoneme> now");
  EXPECT_EQ(result.text, "say  tomato  now");
  ASSERT_EQ(result.phoneticOverrides.size(), 1u);
  const TtsPhoneticOverride& override_ = result.phoneticOverrides[0];
  EXPECT_EQ(override_.wordIndex, 1);
  EXPECT_EQ(override_.tokens, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(override_.scalarTokens, (std::vector<std::string>{"a", " ", "b", " ", " ", "c"}));
  EXPECT_EQ(override_.raw, "a b  c");
  EXPECT_EQ(override_.word, "tomato");

  const auto tags = SSMLTagParser::parse("<Phoneme PH='t\u0259'>the</PHONEME>");
  ASSERT_EQ(tags.size(), 1u);
  const auto& phoneme = std::get<SSMLParsedTag::Phoneme>(tags[0].type);
  EXPECT_EQ(phoneme.alphabet, "ipa");
  EXPECT_EQ(phoneme.ph, "t\u0259");
  EXPECT_EQ(SSMLProcessor::process("<phoneme ph=' \u0259 '>a</phoneme>").phoneticOverrides[0].tokens,
            (std::vector<std::string>{"\u0259"}));

  for (const char* kept : {"<phoneme alphabet=\"ipa\">the</phoneme>", "<phoneme ph=ðə>the</phoneme>"}) {
    const SSMLProcessingResult unread = SSMLProcessor::process(kept);
    EXPECT_EQ(unread.text, kept);
    EXPECT_TRUE(unread.phoneticOverrides.empty());
  }
}

TEST(SSMLProcessor, OverridesSortedByTheWordsOfTheProcessedText) {
  const SSMLProcessingResult two = SSMLProcessor::process(
      "<phoneme ph=\"a\">one</phoneme> two three <phoneme ph=\"b\">four</phoneme>.");
  EXPECT_EQ(two.text, "one two three four.");
  ASSERT_EQ(two.phoneticOverrides.size(), 2u);
  EXPECT_EQ(two.phoneticOverrides[0].word, "one");
  EXPECT_EQ(two.phoneticOverrides[0].wordIndex, 0);
  EXPECT_EQ(two.phoneticOverrides[1].word, "four");
  EXPECT_EQ(two.phoneticOverrides[1].wordIndex, 3);

  const auto indexIn = [](std::string_view text) {
    const SSMLProcessingResult result = SSMLProcessor::process(text);
    EXPECT_EQ(result.phoneticOverrides.size(), 1u) << text;
    return result.phoneticOverrides.empty() ? -1 : result.phoneticOverrides[0].wordIndex;
  };
  EXPECT_EQ(indexIn("Hello <phoneme ph=\"w\">world</phoneme>"), 1);
  // An earlier element counts as the words it became, not as its markup.
  EXPECT_EQ(indexIn("<sub alias=\"World Health Organization\">WHO</sub> said <phoneme ph=\"x\">hi</phoneme>"), 4);
  // "twenty-one": the hyphen ends a word.
  EXPECT_EQ(indexIn("<say-as interpret-as=\"cardinal\">21</say-as> <phoneme ph=\"x\">hi</phoneme>"), 2);
  // An emoji reads as a word character; a word touching the element is not ended yet.
  EXPECT_EQ(indexIn("\U0001F600 <phoneme ph=\"x\">hi</phoneme>"), 1);
  EXPECT_EQ(indexIn("go!\U0001F600<phoneme ph=\"x\">hi</phoneme>"), 1);
  EXPECT_EQ(indexIn("don't stop<phoneme ph=\"x\">hi</phoneme>"), 1);
}

// The element scanner reads the markup the way the element patterns always have.
TEST(SSMLProcessor, ElementBoundaries) {
  struct Case {
    const char* input;
    const char* text;
  };
  const std::vector<Case> cases = {
      // White space up to ">": its last scalar is the attribute text, so two are needed.
      {"a<sub  >b</sub>", "a<sub  >b</sub>"},
      {"a<sub >b</sub>", "a<sub >b</sub>"},
      {"<sub\u3000alias='x'>b</sub>", "x"},
      {"<sub\u00A0\talias='x'>b</sub>", "x"},
      {"<subalias='x'>b</sub>", "<subalias='x'>b</sub>"},
      // The long s folds to "s" in names.
      {"<\u017Fub alias='x'>b</\u017FUB>", "x"},
      // Attributes run to the first ">", the text to the first "<".
      {"<sub alias='x' <b>y</sub>", "x"},
      {"<sub alias='<x'>y</sub>", "<x"},
      {"<sub alias='x'>y</sub ><sub alias='z'>w</sub>", "<sub alias='x'>y</sub >z"},
      {"<sub alias='x'>y</su", "<sub alias='x'>y</su"},
      {"<sub x='<sub alias=\"y\"'>z</sub>", "y"},
      {"<sub x='<sub alias=\"y\"'>z</b>", "<sub x='<sub alias=\"y\"'>z</b>"},
      {"\xFF<sub alias='x'>\xC5</sub>\xFF", "\xFFx\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(textOf(c.input), c.text) << c.input;
}

// Unclosed tags once made every "<" rescan the rest of the text.
TEST(SSMLProcessor, ManyUnclosedTagsPassThrough) {
  std::string unclosed;
  for (int i = 0; i < 20000; ++i) unclosed += "<phoneme x";
  EXPECT_EQ(SSMLProcessor::process(unclosed), (SSMLProcessingResult{unclosed, {}}));
  EXPECT_TRUE(SSMLTagParser::parse(unclosed).empty());

  std::string many;
  for (int i = 0; i < 20000; ++i) many += "w <phoneme ph='a'>b</phoneme> ";
  const SSMLProcessingResult result = SSMLProcessor::process(many);
  ASSERT_EQ(result.phoneticOverrides.size(), 20000u);
  EXPECT_EQ(result.phoneticOverrides.front().wordIndex, 1);
  EXPECT_EQ(result.phoneticOverrides.back().wordIndex, 39999);
}

// A character may run from the text before an element into the element's text: the words
// before a later element count it as one character.
TEST(SSMLProcessor, WordIndexesAcrossCharactersThatSpanAnElement) {
  const SSMLProcessingResult result = SSMLProcessor::process(
      "x e<phoneme ph='a'>\u0301t</phoneme> y <phoneme ph='b'>z</phoneme>");
  EXPECT_EQ(result.text, "x e\u0301t y z");
  ASSERT_EQ(result.phoneticOverrides.size(), 2u);
  EXPECT_EQ(result.phoneticOverrides[0].wordIndex, 1);
  EXPECT_EQ(result.phoneticOverrides[1].wordIndex, 3);
}

TEST(SSMLProcessor, EmojiProperty) {
  EXPECT_TRUE(isEmoji("\U0001F600"));
  EXPECT_TRUE(isEmoji("#"));
  EXPECT_TRUE(isEmoji("*"));
  EXPECT_TRUE(isEmoji("\u2764\uFE0F"));
  EXPECT_FALSE(isEmoji("a"));
  EXPECT_FALSE(isEmoji("!"));
}

}  // namespace ssml_processor_test
}  // namespace
}  // namespace sonveil
