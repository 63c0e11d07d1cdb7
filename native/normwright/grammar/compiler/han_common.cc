#include "normwright/grammar/compiler/han_common.h"

namespace normwright::grammar::compiler::han {

using namespace builder;

Rule asciiForms() {
  static const Rule rule = [] {
    std::vector<std::pair<std::string, std::string>> wide;
    for (int d = 0; d < 10; ++d) {
      wide.emplace_back(std::string{'\xEF', '\xBC', static_cast<char>(0x90 + d)}, std::string(1, static_cast<char>('0' + d)));
    }
    for (const auto& [w, a] : std::vector<std::pair<std::string, std::string>>{
             {"\xEF\xBC\x9A", ":"}, {"\xEF\xBC\x8E", "."}, {"\xEF\xBC\x8F", "/"}, {"\xEF\xBC\x85", "%"},
             {"\xEF\xBC\x8D", "-"}, {"\xE2\x88\x92", "-"}}) {
      wide.emplace_back(w, a);
    }
    const Rule forms = stringMap(wide);
    return optimize(star(difference(utf8Char(), inputSide(forms)) | forms));
  }();
  return rule;
}

Rule digitByDigit(const std::string& zero) {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = zero;
  return spellDigits(words, "");
}

// Put before a minus where it may be a sign: at the start, after white space or after a
// character that is neither a digit nor a Latin letter. Only signed classes read it, so each class
// is in the classifier once.
constexpr const char* kSign = "\x1D";
// Put where two tokens abut: never inside a run of digits or of Latin letters, so that no token
// ends inside a number or a word ("5months" has no unit "m").
constexpr const char* kBreak = "\x1C";

Rule markers(const Rule& digitChar, const Rule& latin) {
  const Rule minusChar = accept("-") | accept("\xEF\xBC\x8D") | accept("\xE2\x88\x92");
  const Rule sign = accept(kSign), cut = accept(kBreak);
  const Rule all = star(utf8Char() | sign | cut);
  const Rule anything = star(anyByte());
  const Rule plain = digitChar | latin;
  const Rule wrong = unionOf({
      anything + plain + optional(cut) + sign + anything,
      anything + sign + difference(utf8Char(), minusChar) + anything,
      anything + sign,
      anything + latin + cut + latin + anything,
      anything + digitChar + cut + digitChar + anything,
      anything + cut + cut + anything,
  });
  const Rule allowed = optimize(difference(all, optimize(wrong)));
  return optimize(compose(star(utf8Char() | insert(kSign) | insert(kBreak)), allowed));
}

Rule sign(const std::string& word) { return erase(kSign) + cross("-", word); }

Rule sentence(const Rule& classes) {
  const Rule digits = asciiForms();
  const Rule digitChar = optimize(inputSide(compose(digits, digit())));
  const Rule latin = byteRange('a', 'z') | byteRange('A', 'Z');
  const Rule narrow = optimize(difference(wordChar(), digitChar | latin));
  // Each token costs about the same, so a run is never cut without a reading to gain; a little
  // more per character, so that a class that reads a character of the word beside it ("5℃。",
  // "3.5%，") is taken.
  const Rule cjkWord = nameToken(weighted(plus(weighted(narrow, 0.5f)), 100));
  const Rule latinWord = nameToken(weighted(plus(latin), 100));
  // The fallback that gives every text a path, priced per character.
  const Rule anyWord = nameToken(plus(weighted(wordChar(), 1000)));
  const Rule punct = nameToken(weighted(plus(asciiPunctuation()), 2.1f));
  const Rule abut = erase(kBreak) + weighted(insert(" "), 1);
  const Rule token = removeEpsilons(classes | cjkWord | latinWord | anyWord | punct);
  // White space is a token of its own, kept as written (an ideographic space stays one).
  const Rule gap = insert(" tokens { name: \"") + plus(whitespaceChar()) + insert("\" } ");
  const Rule body = token + star((gap | abut) + token);
  const Rule spaces = erase(star(whitespaceChar()));
  return removeEpsilons(compose(markers(digitChar, latin), removeEpsilons(spaces + optional(body) + spaces)));
}

}  // namespace normwright::grammar::compiler::han
