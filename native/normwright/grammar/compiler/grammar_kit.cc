#include "normwright/grammar/compiler/grammar_kit.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace normwright::grammar::compiler {

using namespace builder;

Rule digit() { return byteRange('0', '9'); }
Rule nonZeroDigit() { return byteRange('1', '9'); }

Rule raisedDigit() {
  return stringMap({{"\xE2\x81\xB0", "0"}, {"\xC2\xB9", "1"}, {"\xC2\xB2", "2"}, {"\xC2\xB3", "3"},
                    {"\xE2\x81\xB4", "4"}, {"\xE2\x81\xB5", "5"}, {"\xE2\x81\xB6", "6"},
                    {"\xE2\x81\xB7", "7"}, {"\xE2\x81\xB8", "8"}, {"\xE2\x81\xB9", "9"}});
}

Rule whitespaceChar() {
  static const Rule rule = optimize(unionOf({
      byteRange(0x09, 0x0D), accept(" "), accept("\xC2\x85"), accept("\xC2\xA0"),
      accept("\xE1\x9A\x80"), accept("\xE2\x80") + byteRange(0x80, 0x8A), accept("\xE2\x80\xA8"),
      accept("\xE2\x80\xA9"), accept("\xE2\x80\xAF"), accept("\xE2\x81\x9F"),
      accept("\xE3\x80\x80"),
  }));
  return rule;
}

Rule wordChar() {
  static const Rule rule = optimize(difference(utf8Char(), whitespaceChar()));
  return rule;
}

Rule asciiPunctuation() { return anyOf("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"); }
Rule typographicPunctuation() {
  return unionOf({accept("\xC2\xAB"), accept("\xC2\xBB"), accept("\xE2\x80\x9C"), accept("\xE2\x80\x9D"),
                  accept("\xE2\x80\x9E"), accept("\xE2\x80\x98"), accept("\xE2\x80\x99"), accept("\xE2\x80\x9A"),
                  accept("\xE2\x80\xB9"), accept("\xE2\x80\xBA"), accept("\xE2\x80\x93"), accept("\xE2\x80\x94"),
                  accept("\xE2\x80\xA6")});
}
Rule anyByte() { return byteRange(1, 255); }
Rule letter() { return byteRange('a', 'z') | byteRange('A', 'Z'); }
Rule space() { return erase(plus(whitespaceChar())) + insert(" "); }
Rule optionalSpace() { return erase(star(whitespaceChar())); }

const Rule& noLeadingZero() {
  static const Rule rule = optimize(nonZeroDigit() + star(digit()));
  return rule;
}

const Rule& identifierRun() {
  static const Rule rule =
      optimize(difference(nonZeroDigit() + repeat(digit(), 12, 12) + star(digit()), star(digit()) + accept("000000")));
  return rule;
}

const Rule& amountDigits() {
  static const Rule rule = optimize(difference(noLeadingZero(), identifierRun()));
  return rule;
}

Rule minusMark() { return erase(accept("-") | accept("\xE2\x88\x92")); }
Rule minusWord(std::string_view word) { return minusMark() + insert(word); }

std::string after(std::string_view prefix, const std::string& text) {
  std::string out(prefix);
  out += text;
  return out;
}

Rule field(std::string_view name, const Rule& value) {
  return insert(std::string(name) + ": \"") + value + insert("\"");
}

Rule classToken(std::string_view cls, const Rule& body, bool preserveOrder) {
  return insert("tokens { " + std::string(cls) + " { ") + body +
         (preserveOrder ? insert(" preserve_order: true") : epsilon()) + insert(" } }");
}

Rule nameToken(const Rule& value) { return insert("tokens { name: \"") + value + insert("\" }"); }

Rule gluedOrSpaced(const Rule& marks) {
  return erase(marks) | (erase(plus(whitespaceChar())) + erase(marks) + erase(plus(whitespaceChar())));
}

Rule starRating(const std::array<const char*, 5>& said) {
  const Rule mark = insert(" ") + nameToken(weighted(anyOf(".,;:)!?"), TokenWeights{}.punct));
  Pairs counts, runs;
  for (size_t v = 1; v <= 5; ++v) {
    counts.emplace_back(std::to_string(v) + "*", said[v - 1]);
    if (v > 1) runs.emplace_back(std::string(v, '*'), said[v - 1]);
  }
  return (nameToken(stringMap(counts)) + (erase(plus(whitespaceChar())) | mark)) | (nameToken(stringMap(runs)) + mark);
}

Rule wordToken() { return nameToken(weighted(plus(wordChar()), TokenWeights{}.word)); }
Rule punctToken() { return nameToken(weighted(plus(asciiPunctuation()), TokenWeights{}.punct)); }

// The shape's rules are moved into the result where they are used last: copying the classes of
// a language costs as much as a pass over them.
Rule sentence(SentenceShape shape) {
  const Rule any = removeEpsilons(std::move(shape.classes) | shape.word | shape.punct);
  const Rule gap = erase(plus(whitespaceChar())) + insert(" ");
  const Rule abut = weighted(shape.abut, TokenWeights{}.adjacent);
  Rule body;
  if (shape.separateAfterSpace) {
    Rule rest = star((gap + shape.classesAfterSpace) | ((gap | abut) + any));
    Rule head = removeEpsilons(std::move(shape.classesAfterSpace) | any);
    if (shape.first) head = removeEpsilons(std::move(head) | (*shape.first + gap + (shape.word | shape.punct)));
    body = std::move(head) + rest;
  } else {
    Rule afterSpace = removeEpsilons(any | shape.classesAfterSpace);
    Rule afterAbut = any;
    if (shape.leading) {
      const Rule leads = star(*shape.leading + gap);
      afterSpace = removeEpsilons(leads + afterSpace);
      afterAbut = removeEpsilons(leads + any);
    }
    Rule rest = star((gap + afterSpace) | (abut + afterAbut));
    if (shape.first)
      afterSpace = removeEpsilons(std::move(afterSpace) | (*shape.first + gap + (shape.word | shape.punct)));
    body = std::move(afterSpace) + rest;
    if (shape.leading) body = std::move(body) | *shape.leading;
  }
  const Rule spaces = erase(star(whitespaceChar()));
  return removeEpsilons(spaces + optional(std::move(body)) + spaces);
}

Rule decimalFields(const Rule& integer, const Rule& fraction, const Rule& quantity) {
  const Rule i = field("integer_part", integer);
  const Rule f = field("fractional_part", fraction);
  const Rule q = field("quantity", quantity);
  return (i + insert(" ") + f + optional(insert(" ") + q)) | (i + insert(" ") + q);
}

Rule vulgarFractions(const std::vector<VulgarFraction>& fractions) {
  Pairs pairs;
  for (const auto& f : fractions) {
    pairs.emplace_back(f.written, after("numerator: \"", f.numerator) + "\" denominator: \"" + f.denominator + "\"");
  }
  return stringMap(pairs);
}

Rule mixedFraction(const Rule& simple, const Rule& vulgar, const Rule& whole, const Rule& gap,
                   const Rule& vulgarGap) {
  return simple | vulgar | (whole + gap + simple) | (whole + vulgarGap + vulgar);
}

Rule outputAfterFirstByte(Rule r) {
  // Composition takes the first rule's output-free moves before the second rule's input-free
  // ones, so reading a byte and only then writing it puts r's leading output after the byte.
  static const Rule shift = [] {
    std::vector<Rule> bytes;
    for (int b = 1; b < 256; ++b) {
      const std::string byte(1, static_cast<char>(b));
      bytes.push_back(erase(byte) + insert(byte));
    }
    return removeEpsilons(unionOf(bytes) + star(anyByte()));
  }();
  return optimize(compose(shift, std::move(r)));
}

Rule skipSpaces() { return star(erase(" ")); }

Rule verbalizeBlock(std::string_view name, const Rule& body) {
  return skipSpaces() + erase(name) + skipSpaces() + erase("{") + skipSpaces() + body +
         skipSpaces() + erase("}") + skipSpaces();
}

Rule verbalizeField(std::string_view name, const Rule& value) {
  return erase(std::string(name) + ":") + skipSpaces() + erase("\"") + value + erase("\"") +
         skipSpaces();
}

Rule verbalizeOrderMarker() {
  return erase("preserve_order:") + skipSpaces() + erase("true") + skipSpaces();
}

Rule fieldValue() {
  static const Rule rule = optimize(star(difference(anyByte(), accept("\""))));
  return rule;
}

Rule verbalizer(Rule classes) {
  const Rule name = verbalizeField("name", star(anyByte()));
  return optimize(verbalizeBlock("tokens", std::move(classes) | name));
}

Rule joinedFields(std::string_view separator) {
  const Rule anyField = erase(plus(anyOf("abcdefghijklmnopqrstuvwxyz_")) + accept(":")) +
                        skipSpaces() + erase("\"") + fieldValue() + erase("\"") + skipSpaces();
  return anyField + star(insert(separator) + anyField) + verbalizeOrderMarker();
}

Rule commonVerbalizerClasses(std::string_view pointWord, std::string_view separator) {
  const Rule v = fieldValue();
  const Rule joined = joinedFields(separator);
  return unionOf({
      verbalizeBlock("cardinal", verbalizeField("integer", v)),
      verbalizeBlock("ordinal", verbalizeField("integer", v)),
      verbalizeBlock("decimal", optional(verbalizeField("integer_part", v) + insert(separator)) +
                                    insert(std::string(pointWord) + std::string(separator)) +
                                    verbalizeField("fractional_part", v)),
      verbalizeBlock("measure", joined),
      verbalizeBlock("money", joined),
  });
}

Rule decimalVerbalizer(std::string_view pointWord) {
  const Rule v = fieldValue();
  const Rule sp = insert(" ");
  const Rule integer = verbalizeField("integer_part", v), quantity = verbalizeField("quantity", v);
  return verbalizeBlock("decimal", ((integer + insert(pointWord) + verbalizeField("fractional_part", v) +
                                     optional(sp + quantity)) |
                                    (integer + sp + quantity)) +
                                       optional(verbalizeOrderMarker()));
}

Rule fractionVerbalizer(std::string_view andWord, std::string_view overWord) {
  const Rule v = fieldValue();
  return verbalizeBlock("fraction", optional(verbalizeField("negative", v) + insert(" ")) +
                                        optional(verbalizeField("integer_part", v) + insert(andWord)) +
                                        verbalizeField("numerator", v) + insert(overWord) +
                                        verbalizeField("denominator", v) + optional(verbalizeOrderMarker()));
}

Rule electronicVerbalizer(std::string_view atWord) {
  const Rule v = fieldValue();
  return verbalizeBlock("electronic", optional(verbalizeField("protocol", v) + insert(" ")) +
                                          optional(verbalizeField("username", v) + insert(atWord)) +
                                          verbalizeField("domain", v) + optional(verbalizeOrderMarker()));
}

Rule dayMonthYear() {
  const Rule v = fieldValue();
  const Rule sp = insert(" ");
  const Rule month = verbalizeField("month", v), year = verbalizeField("year", v);
  return (verbalizeField("day", v) + sp + month + optional(sp + year)) | (month + sp + year);
}

std::string groupWords(uint64_t n, const std::vector<int>& groupDigits,
                       const std::function<std::string(uint64_t value, int level)>& group) {
  std::string out;
  uint64_t rest = n;
  for (size_t level = 0; rest > 0; ++level) {
    uint64_t size = 1;
    for (int i = 0; i < groupDigits[std::min(level, groupDigits.size() - 1)]; ++i) size *= 10;
    const uint64_t v = rest % size;
    rest /= size;
    if (v == 0) continue;
    const std::string g = group(v, static_cast<int>(level));
    out = out.empty() ? g : g + " " + out;
  }
  return out;
}

NumberSystem spacedGroups(std::vector<int> groupDigits,
                          const std::function<std::string(uint64_t value, int level)>& group) {
  NumberSystem s;
  s.groupDigits = std::move(groupDigits);
  s.top = group;
  s.lower = [group](uint64_t v, int level) { return v == 0 ? std::string() : after(" ", group(v, level)); };
  return s;
}

Rule numberMap(uint64_t from, uint64_t to, int width,
               const std::function<std::string(uint64_t)>& reading) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (uint64_t v = from; v <= to; ++v) {
    std::string digits = std::to_string(v);
    if (width > 0 && static_cast<int>(digits.size()) < width) {
      digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    }
    pairs.emplace_back(std::move(digits), reading(v));
  }
  // The languages ask for many maps more than once (the same years, hours or days in several
  // forms): each is built once and handed out as copies.
  static std::mutex mutex;
  static std::map<Pairs, Rule> built;
  const std::lock_guard lock(mutex);
  if (const auto found = built.find(pairs); found != built.end()) return detachedCopy(found->second);
  Rule rule = optimize(stringMap(pairs));
  built.emplace(std::move(pairs), detachedCopy(rule));
  return rule;
}

Rule groupedNumber(const NumberSystem& system) {
  const auto limit = [](int digits) {
    uint64_t p = 1;
    for (int i = 0; i < digits; ++i) p *= 10;
    return p - 1;
  };
  std::vector<Rule> alternatives;
  Rule tail = epsilon();     // the lower groups below the current level
  Rule gapTail = epsilon();  // the same after a group of zeros: the gap word before the next group
  for (size_t level = 0; level < system.groupDigits.size(); ++level) {
    const int d = system.groupDigits[level];
    const int l = static_cast<int>(level);
    // One map per digit count: knowing the length up front lets each digit speak at once.
    std::vector<Rule> tops;
    for (int length = 1; length <= d; ++length) {
      tops.push_back(numberMap(limit(length - 1) + 1, limit(length), 0,
                               [&](uint64_t v) { return system.top(v, l); }));
    }
    alternatives.push_back(optimize(unionOf(std::move(tops))) + tail);
    if (system.gapWord.empty()) {
      tail = optimize(numberMap(0, limit(d), d, [&](uint64_t v) { return system.lower(v, l); }) + tail);
      continue;
    }
    const Rule zeros = numberMap(0, 0, d, [&](uint64_t v) { return system.lower(v, l); });
    const Rule lower = numberMap(1, limit(d), d, [&](uint64_t v) { return system.lower(v, l); });
    const Rule gapped = numberMap(1, limit(d), d, [&](uint64_t v) {
      const std::string reading = system.lower(v, l);
      return reading.rfind(system.gapWord, 0) == 0 ? reading : system.gapWord + reading;
    });
    const Rule nextTail = optimize((lower + tail) | (zeros + gapTail));
    gapTail = optimize((gapped + tail) | (zeros + gapTail));
    tail = nextTail;
  }
  return optimize(unionOf(std::move(alternatives)));
}

Rule spellDigits(const std::vector<std::string>& words, std::string_view separator) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t d = 0; d < words.size(); ++d) pairs.emplace_back(std::to_string(d), words[d]);
  const Rule one = stringMap(pairs);
  return optimize(one + star(insert(separator) + one));
}

Rule groupedDigits(std::string_view separator) {
  return optimize(nonZeroDigit() + repeat(digit(), 0, 2) +
                  plus(erase(separator) + repeat(digit(), 3, 3)));
}

// One name, so that the number agrees with no noun after it ("le vol AF1 part": un, not une).
Rule capitalsGluedToNumber(const Rule& number) {
  return nameToken(repeat(byteRange('A', 'Z'), 1, 3) + insert(" ") + compose(nonZeroDigit() + repeat(digit(), 0, 3), number));
}

Rule capitalsAroundNumber(const Rule& number, const Rule& digitsSaid, const Rule& before) {
  const Rule capital = byteRange('A', 'Z');
  const Rule capitals = repeat(capital, 1, 3);
  const Rule said = compose(nonZeroDigit() + repeat(digit(), 0, 3), number);
  const Rule spelledAfter = insert(" ") + capital + repeat(insert(" ") + capital, 0, 2);
  // A radio amateur's call sign ("EA4ABC", "EC5AB"): its two-letter prefix is spelled too.
  const Rule callSign = capital + insert(" ") + capital + insert(" ") + compose(nonZeroDigit(), number) + spelledAfter;
  const Rule around =
      callSign | (difference(capitals, capital + capital) + insert(" ") + said + spelledAfter) |
      (capital + capital + insert(" ") + compose(nonZeroDigit() + repeat(digit(), 1, 3), number) + spelledAfter);
  // "F2025-0342": a sequence with its zero in front after the hyphen, its digits said one by one.
  const Rule hyphened = capitals + insert(" ") + said + cross("-", " ") +
                        (said | compose(accept("0") + repeat(digit(), 2, 7), digitsSaid));
  const Rule zeroCode = capitals + insert(" ") + compose(accept("0") + repeat(digit(), 2, 5), digitsSaid);
  // A code made of a word in capitals and a number ("SURF10", "NOEL25"): the word as written, the
  // number said; after a hyphen a group of digits and capitals ("CUISINE-7Q4") is spelled.
  const Rule word = repeat(capital, 4, 12);
  const Rule alnum = capital | digit();
  const Rule mixedGroup =
      compose(compose(repeat(alnum, 2, 6), star(alnum) + capital + star(alnum)), star(alnum) + digit() + star(alnum));
  const Rule spelledGroup = compose(mixedGroup, (capital | compose(digit(), digitsSaid)) +
                                                    star(insert(" ") + (capital | compose(digit(), digitsSaid))));
  const Rule wordCode = word + insert(" ") + (said | (erase("-") + spelledGroup));
  return nameToken(before + optimize(around | hyphened | zeroCode | wordCode));
}

Rule risingNumberPair(const Rule& join, bool leadDigit) {
  const Rule d = digit();
  std::vector<Rule> forms;
  for (int n = 1; n <= 4; ++n) {
    const Rule rest = repeat(d, n - 1, n - 1);
    if (n < 4) forms.push_back(nonZeroDigit() + rest + join + nonZeroDigit() + repeat(d, n, 3));
    if (!leadDigit) {
      forms.push_back(nonZeroDigit() + rest + join + nonZeroDigit() + rest);
      continue;
    }
    for (char a = '1'; a <= '9'; ++a) forms.push_back(accept(std::string(1, a)) + rest + join + byteRange(a, '9') + rest);
  }
  return optimize(unionOf(forms));
}

Rule dashedDigitGroups(const Rule& digitsSaid) {
  const Rule group = compose(plus(digit()), digitsSaid);
  const Rule dash = erase("-") + insert(" ");
  const Rule zeroFirst = compose(accept("0") + plus(digit()), digitsSaid);
  return optimize(group + dash + (zeroFirst | (group + plus(dash + group))));
}

namespace {

// A day and a month as written with a slash, either with its leading zero ("5/03", "05/3").
Rule writtenDayMonth() {
  const Rule day = (optional(accept("0")) + nonZeroDigit()) | (anyOf("12") + digit()) | (accept("3") + anyOf("01"));
  const Rule month = (optional(accept("0")) + nonZeroDigit()) | (accept("1") + anyOf("012"));
  return day + accept("/") + month;
}

// The year written after them: "/2025".
Rule writtenYear() { return accept("/") + nonZeroDigit() + repeat(digit(), 3, 3); }

}  // namespace

Rule slashedDayMonth() {
  const Rule common = accept("1/2") | accept("1/3") | accept("2/3") | accept("1/4") | accept("3/4");
  return optimize(difference(writtenDayMonth(), common));
}

Rule slashedDayMonthYear() { return optimize(slashedDayMonth() + optional(writtenYear())); }

Rule slashedDateSpan(const std::vector<const char*>& starts, const std::vector<const char*>& joins, const Rule& date,
                     const Rule& lastDate) {
  const Rule dayMonth = compose(writtenDayMonth(), date);
  const Rule last = compose(writtenDayMonth() + optional(writtenYear()), lastDate);
  const auto words = [](const std::vector<const char*>& list) {
    Rule out;
    for (const char* w : list) out = out | accept(w);
    return nameToken(out);
  };
  const Rule gap = erase(plus(whitespaceChar())) + insert(" ");
  return optimize(words(starts) + gap + dayMonth + gap + words(joins) + gap + last);
}

Rule capitalsAndNumber(const Rule& number, const Rule& digitsSaid) {
  return nameToken(repeat(byteRange('A', 'Z'), 1, 8)) + cross("-", " ") +
         (classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 5), number)), false) |
          nameToken(compose(accept("0") + repeat(digit(), 1, 5), digitsSaid)));
}

Rule aircraftSeries(const Rule& number) {
  Rule makers;
  for (const char* w : {"Boeing", "Airbus", "Embraer", "Bombardier", "ATR", "Tupolev", "Antonov", "Ilyushin",
                        "Iliouchine", "Sukhoi", "Fokker", "Saab", "Cessna", "Douglas"}) {
    makers = makers | accept(w);
  }
  const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 3), number);
  // "777-300ER": the series' capitals after it kept.
  const Rule capitals = plus(byteRange('A', 'Z'));
  return nameToken(optimize(makers)) + space() +
         classToken("cardinal", field("integer", part + cross("-", " ") + part), false) +
         optional(insert(" ") + nameToken(capitals));
}

Rule zoneOffset(std::string_view plus, std::string_view minus, const std::function<std::string(uint64_t)>& words) {
  const Rule hours = numberMap(0, 14, 0, words) | numberMap(0, 9, 2, words);
  const Rule minutes = erase(":00") | (erase(":") + insert(" ") + numberMap(1, 59, 2, words));
  const Rule sign = cross("+", std::string(plus) + " ") | cross("-", std::string(minus) + " ") |
                    cross("\xE2\x88\x92", std::string(minus) + " ");
  return erase(optional(accept(" "))) + insert(" ") + sign + erase(optional(accept(" "))) + hours + optional(minutes);
}

Rule countryCallingCode() { return accept("1") | accept("7") | (byteRange('2', '9') + repeat(digit(), 1, 2)); }

Rule northAmericanNumber(const Rule& digitsSaid) {
  const Rule threeDigits = byteRange('2', '9') + digit() + digit();
  const Rule area = threeDigits | (accept("(") + threeDigits + accept(")"));
  // ("514 555 1234" in spaces too, its last group no thousands'.)
  const Rule shape =
      (optional(accept("1") + anyOf(" -")) + area + anyOf(" -.") + threeDigits + anyOf("-.") + repeat(digit(), 4, 4)) |
      (optional(accept("1 ")) + area + accept(" ") + threeDigits + accept(" ") + repeat(digit(), 4, 4));
  const Rule group = compose(plus(digit()), digitsSaid);
  const Rule reading = erase(optional(accept("("))) + group + star(erase(plus(anyOf(" -.()"))) + insert(" ") + group);
  return optimize(compose(shape, reading));
}

Rule afterCallingCode() {
  const Rule three = repeat(digit(), 3, 3);
  return difference(star(anyByte()), three + optional(plus(difference(anyByte(), digit())) + three));
}

Rule minutesAndSecondsSpan(const std::function<std::string(uint64_t)>& minutes,
                           const std::function<std::string(uint64_t)>& seconds, std::string_view andWord,
                           const Rule& unitGap, const std::vector<std::string>& units) {
  const Rule secondsPart = erase(":00") | (erase(":") + insert(" " + std::string(andWord) + " ") + numberMap(1, 59, 2, seconds));
  const auto from = [&](uint64_t least) {
    Rule written = numberMap(least, 199, 0, minutes);
    if (least <= 9) written = written | numberMap(least, 9, 2, minutes);
    return written + secondsPart;
  };
  Rule unit;
  for (const auto& u : units) unit = unit | erase(u);
  return from(25) | (from(1) + unitGap + unit);
}

Rule yearAndNext(const std::function<std::string(uint64_t)>& year, const std::function<std::string(uint64_t)>& two) {
  Pairs pairs;
  for (uint64_t y = 1900; y <= 2098; ++y) {
    const uint64_t next = (y + 1) % 100;
    pairs.emplace_back(std::to_string(y) + "/" + (next < 10 ? "0" : "") + std::to_string(next), year(y) + " " + two(next));
    pairs.emplace_back(std::to_string(y) + "/" + std::to_string(y + 1), year(y) + " " + year(y + 1));
  }
  return stringMap(pairs);
}

Rule yearHyphenNext() {
  Rule next;
  for (int y = 0; y <= 11; ++y) {
    char text[6];
    std::snprintf(text, sizeof text, "%02d-%02d", y, y + 1);
    next = next | accept(text);
  }
  return repeat(digit(), 2, 2) + next;
}

Pairs loneCapitals(const Pairs& keys, bool capital) {
  Pairs out;
  for (const auto& k : keys) {
    const bool lone = k.first.size() == 1 && k.first[0] >= 'A' && k.first[0] <= 'Z';
    if (lone == capital) out.push_back(k);
  }
  return out;
}

namespace {
// The capital of the letter at `at` in place, ASCII or a small letter with an accent ("é" to "É",
// "œ" to "Œ"); returns the letter's length.
size_t capitalizeAt(std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (at + 1 < text.size() && byte(at) == 0xC3 && byte(at + 1) >= 0xA0 && byte(at + 1) <= 0xBE && byte(at + 1) != 0xB7) {
    text[at + 1] = static_cast<char>(byte(at + 1) - 0x20);
    return 2;
  }
  if (at + 1 < text.size() && byte(at) == 0xC5 && byte(at + 1) == 0x93) {
    text[at + 1] = static_cast<char>(0x92);
    return 2;
  }
  text[at] = ascii_upper(text[at]);
  return 1;
}
}  // namespace

std::vector<std::string> caseVariants(std::string_view lower) {
  std::string title(lower), upper(lower);
  if (!title.empty()) capitalizeAt(title, 0);
  for (size_t at = 0; at < upper.size();) at += capitalizeAt(upper, at);
  std::vector<std::string> out{std::string(lower)};
  if (title != out[0]) out.push_back(title);
  if (upper != title) out.push_back(upper);
  return out;
}

Rule compassPointsAfterWords(const CompassWords& words) {
  // Each white space it reads costs what a word does, so that the class never pays for splitting
  // a word ("del Norte" is no "del N" before "orte").
  const Rule gap = weighted(space(), TokenWeights{}.word);
  // A pair's second point a little cheaper, so that the pair beats a point and two words.
  const Rule lastGap = weighted(space(), TokenWeights{}.word - 10);
  const auto inAnyCase = [](const std::vector<const char*>& list) {
    Rule r;
    for (const char* w : list) {
      for (const auto& v : caseVariants(w)) r = r | accept(v);
    }
    return r;
  };
  const auto oneOf = [](const std::vector<const char*>& list) {
    Rule r = accept(list.front());
    for (size_t i = 1; i < list.size(); ++i) r = r | accept(list[i]);
    return r;
  };
  const Rule cues = inAnyCase(words.cues), articles = inAnyCase(words.articles);
  const Rule any = stringMap(words.single) | stringMap(words.compound);
  const Rule pair = any + optional(gap + oneOf(words.joins) + lastGap + any);
  return nameToken(optimize((cues + gap + optional(articles + gap) + pair) |
                            (articles + gap + stringMap(words.compound) +
                             optional(gap + oneOf(words.articleJoins) + lastGap + any))));
}

namespace {
// One of `words` (in any case) and up to two of the small `links` after it, each followed by a space.
// Where a colon is a link it may also be glued to the word ("Escala: 1:50"), and it costs what a
// mark does: at a word's cost a reading as a time ("una y cincuenta") would be cheaper.
Rule cueAndLinks(const std::vector<const char*>& words, const std::vector<const char*>& links) {
  Rule cue;
  for (const char* w : words) {
    for (const auto& v : caseVariants(w)) cue = cue | accept(v);
  }
  Rule small;
  bool colon = false;
  for (const char* w : links) {
    if (std::string_view(w) == ":") {
      colon = true;
    } else {
      small = small | accept(w);
    }
  }
  Rule link = nameToken(weighted(optimize(small), TokenWeights{}.word));
  if (colon) {
    link = link | nameToken(weighted(accept(":"), TokenWeights{}.punct));
    cue = cue + optional(accept(":"));
  }
  return nameToken(weighted(optimize(cue), TokenWeights{}.word - 1)) + space() + repeat(link + space(), 0, 2);
}
}  // namespace

Rule ratioAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& number,
                     const char* to) {
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 4), number);
  return cueAndLinks(words, links) + nameToken(side + cross(":", to) + side);
}

Rule ratioAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& pair) {
  return cueAndLinks(words, links) + nameToken(pair);
}

Rule codeDigitsAfterWords(const CodeDigitWords& words, const Rule& digitsSaid, const Rule& gluedToCapitals) {
  const auto any = [](const std::vector<const char*>& list, bool cased) {
    Rule out;
    for (const char* w : list) {
      if (!cased) {
        out = out | accept(w);
        continue;
      }
      for (const auto& v : caseVariants(w)) out = out | accept(v);
    }
    return optimize(out);
  };
  const TokenWeights weights;
  const Rule cue = nameToken(weighted(any(words.cues, true), weights.word - 15)) + space();
  const Rule small = nameToken(weighted(any(words.links, false), weights.word)) + space();
  // Any word in lower case, elided or with a colon glued to it ("d'accès", "locker:").
  const Rule lower = byteRange('a', 'z') | (accept("\xC3") + byteRange(0x80, 0xBF));
  const Rule apostrophe = accept("'") | accept("\xE2\x80\x99");
  const Rule anyWord = difference(plus(lower) + optional(apostrophe + plus(lower)), any(words.barred, false));
  const Rule colon = accept(":");
  const Rule wordLink = nameToken(weighted(anyWord, weights.word)) + space();
  const Rule final = nameToken(weighted(any(words.finals, false), weights.word)) + space();
  const Rule gluedFinal = nameToken(weighted(anyWord + colon, weights.word)) + space();
  const Rule spacedColon = nameToken(weighted(colon, weights.punct)) + space();
  const Rule year = (accept("19") | accept("20")) + digit() + digit();
  // Digits with capitals glued after them read as they do alone ("38168000JLYY").
  const Rule code = nameToken(compose(difference(nonZeroDigit() + repeat(digit(), 3, 7), year), digitsSaid)) |
                    nameToken(gluedToCapitals);
  const Rule cueColon = nameToken(weighted(any(words.cues, true) + colon, weights.word - 15)) + space();
  return (cue + ((repeat(small, 0, 2) + code) | (repeat(wordLink, 0, 4) + (final | gluedFinal) + code) |
                 (repeat(wordLink, 0, 5) + spacedColon + code))) |
         (cueColon + code);
}

Rule signalReport(const SignalReportWords& words, const Rule& digitSaid) {
  const Rule join = cross("/", " ") | cross("-", " ");
  const auto report = [&](char lowest, char lowestStrength) {
    return compose(byteRange(lowest, '5'), digitSaid) + join + compose(byteRange(lowestStrength, '9'), digitSaid) +
           optional(join + compose(nonZeroDigit(), digitSaid));
  };
  Rule reports = ratioAfterWords(words.strongWords, words.links, report('1', '1')) |
                 ratioAfterWords(words.weakWords, words.links, report('3', '5'));
  if (!words.runWords.empty()) {
    const Rule run = compose(byteRange('1', '5'), digitSaid) + insert(" ") + compose(nonZeroDigit(), digitSaid) +
                     optional(insert(" ") + compose(nonZeroDigit(), digitSaid));
    reports = reports | ratioAfterWords(words.runWords, words.links, run);
  }
  return reports;
}

Rule sideOrTrackName(const Rule& upTo99) {
  const Rule number = compose(nonZeroDigit() + optional(digit()), upTo99);
  return ((byteRange('A', 'H') + optional(insert(" ") + compose(nonZeroDigit(), upTo99))) | number) +
         optional(accept(":"));
}

std::string romanLetters(uint64_t n) {
  static const std::array<std::pair<uint64_t, const char*>, 13> kParts = {{{1000, "M"},
                                                                           {900, "CM"},
                                                                           {500, "D"},
                                                                           {400, "CD"},
                                                                           {100, "C"},
                                                                           {90, "XC"},
                                                                           {50, "L"},
                                                                           {40, "XL"},
                                                                           {10, "X"},
                                                                           {9, "IX"},
                                                                           {5, "V"},
                                                                           {4, "IV"},
                                                                           {1, "I"}}};
  std::string out;
  for (const auto& [value, letters] : kParts) {
    for (; n >= value; n -= value) out += letters;
  }
  return out;
}

Rule opusNumber(const Pairs& alone, const Pairs& numbered, const Rule& numberWord, const Rule& number) {
  const auto forms = [](const Pairs& words) {
    Rule r;
    for (const auto& [written, said] : words) r = r | cross(written, said);
    return r;
  };
  const Rule work = insert(" ") + erase(plus(whitespaceChar())) + number;
  const Rule part = erase(plus(whitespaceChar())) + insert(" ") + numberWord + insert(" ") + optionalSpace() + number;
  Rule body;
  if (!alone.empty()) body = forms(alone) + work + optional(part);
  if (!numbered.empty()) body = body | (forms(numbered) + work + part);
  return classToken("cardinal", field("integer", optimize(body)), false);
}

Rule inchesAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& size,
                      const std::string& inches) {
  const Rule sized = size + cross("\"", " " + inches);
  const Rule afterDe = nameToken(weighted(accept("de"), TokenWeights{}.word - 1)) + space() + nameToken(sized);
  return afterDe | ratioAfterWords(words, links, sized);
}

Rule feetAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& feet,
                    const Rule& inches, const std::string& feetWord, const std::string& inchesWord) {
  Rule cue, small;
  for (const char* w : words) {
    for (const auto& v : caseVariants(w)) cue = cue | accept(v);
  }
  for (const char* w : links) small = small | accept(w);
  const Rule prime = erase(accept("'") | accept("\xE2\x80\xB2") | accept("\xE2\x80\x99"));
  const Rule doublePrime = erase(accept("\"") | accept("\xE2\x80\xB3") | accept("''"));
  const Rule size =
      feet + prime + insert(" " + feetWord) + optional(insert(" ") + inches + doublePrime + insert(" " + inchesWord));
  return nameToken(weighted(optimize(cue), TokenWeights{}.word - 1)) + space() +
         repeat(nameToken(weighted(optimize(small), TokenWeights{}.word)) + space(), 0, 3) + nameToken(size);
}

Rule countBySizeInInches(const Rule& count, const Rule& size, std::string_view by, const std::string& inches) {
  const Rule times = erase(optional(accept(" ")) + (accept("x") | accept("\xC3\x97")) + optional(accept(" ")));
  const Rule quote = erase(accept("\"") | accept("\xE2\x80\xB3"));
  return nameToken(count + times + insert(after(" ", std::string(by)) + " ") + size + quote + insert(" " + inches));
}

Rule oilGrade(const Rule& upTo99) {
  const Rule winter = compose(accept("0") | (nonZeroDigit() + optional(digit())), upTo99);
  const Rule summer = compose(nonZeroDigit() + digit(), upTo99);
  return nameToken(winter + cross("W", " W ") + erase(optional(accept("-"))) + summer);
}

Rule tyreSize(const Rule& number, const Rule& gap) {
  const Rule width = compose(nonZeroDigit() + digit() + digit(), number);
  const Rule ratio = compose(nonZeroDigit() + optional(digit()), number);
  const Rule rim = compose(nonZeroDigit() + digit(), number);
  const Rule construction = cross("ZR", " Z R ") | cross("R", " R ");
  const Rule load = compose(nonZeroDigit() + digit() + optional(digit()), number) + insert(" ") + byteRange('H', 'Z');
  return nameToken(width + cross("/", " ") + ratio + erase(gap) + construction + rim) +
         optional(space() + nameToken(load));
}

Rule bicycleTyreSize(const Rule& number, std::string_view by) {
  const Rule diameter = compose(nonZeroDigit() + digit() + digit(), number);
  const Rule width = compose(nonZeroDigit() + digit(), number);
  const Rule times = erase(optional(accept(" ")) + (accept("x") | accept("\xC3\x97")) + optional(accept(" ")));
  const Rule rim = insert(" ") + (anyOf("abc") | cross("A", "a") | cross("B", "b") | cross("C", "c"));
  return nameToken(diameter + times + insert(after(" ", std::string(by)) + " ") + width + rim);
}

Rule keypadKeys(const Rule& digitsSaid, std::string_view starWord, std::string_view hashWord, std::string_view join) {
  const Rule digits = compose(repeat(digit(), 1, 12), digitsSaid);
  const Rule starKey = cross("*", std::string(starWord)), hashKey = cross("#", std::string(hashWord));
  const Rule key = starKey | hashKey | digits;
  const Rule keys = key + star(insert(std::string(join)) + key);
  // A number sign after digits, or a star before them: "#12" alone is a number, "*#" no keys.
  const Rule shape = compose((star(anyByte()) + digit() + accept("#")) | (accept("*") + star(anyByte()) + accept("#")),
                             star(anyByte()) + digit() + star(anyByte()));
  return nameToken(compose(shape, keys));
}

Rule aperture(const Rule& upTo99, const Rule& digitSaid, std::string_view point) {
  const Rule whole = compose(nonZeroDigit() + optional(digit()), upTo99);
  const Rule decimal = erase(anyOf(".,")) + insert(after(" ", std::string(point)) + " ") + digitSaid;
  return nameToken((accept("f") | cross("F", "f") | cross("\xC6\x92", "f")) + cross("/", " ") + whole + optional(decimal));
}

Rule fertilizerGrade(const std::vector<const char*>& words, const Rule& upTo99) {
  const Rule value = compose(accept("0") | (nonZeroDigit() + optional(digit())), upTo99);
  const Rule hyphen = cross("-", " ");
  const Rule three = value + hyphen + value + hyphen + value;
  const Rule day = (optional(accept("0")) + nonZeroDigit()) | (anyOf("12") + digit()) | (accept("3") + anyOf("01"));
  const Rule month = (optional(accept("0")) + nonZeroDigit()) | (accept("1") + anyOf("012"));
  const Rule date = day + accept("-") + month + accept("-") + digit() + digit();
  const Rule shape = repeat(digit(), 1, 2) + accept("-") + repeat(digit(), 1, 2) + accept("-") + repeat(digit(), 1, 2);
  Rule cue;
  for (const char* w : words) {
    for (const auto& v : caseVariants(w)) cue = cue | accept(v);
  }
  return nameToken(compose(optimize(difference(shape, date)), three)) |
         (nameToken(weighted(optimize(cue), TokenWeights{}.word - 1)) + space() + nameToken(three + optional(hyphen + value)));
}

Rule standardNumber(const std::vector<const char*>& bodies, const Rule& number, const Rule& digits,
                    const std::optional<Rule>& year) {
  Rule body;
  for (const char* b : bodies) body = body | accept(b);
  // A number of two to five digits; its parts of one or two, fewer digits than the number or as
  // many with a lower first digit ("81-20"). Small readings: the number's own are large.
  Rule twoDigits;
  for (char first = '2'; first <= '9'; ++first) {
    twoDigits = twoDigits | (accept(std::string(1, first)) + digit() + plus(accept("-") + (nonZeroDigit() |
                              (byteRange('1', static_cast<unsigned char>(first - 1)) + digit()))));
  }
  const Rule longer = nonZeroDigit() + repeat(digit(), 2, 4) + plus(accept("-") + nonZeroDigit() + optional(digit()));
  const Rule fourDigits = (accept("19") | accept("20")) + digit() + digit();
  const Rule colonYear = accept(":") + fourDigits;
  const Rule shape = optimize(((twoDigits | longer) + optional(colonYear)) | (nonZeroDigit() + repeat(digit(), 1, 4) + colonYear));
  const Rule main = compose(nonZeroDigit() + repeat(digit(), 1, 4), number) | compose(accept("0") + repeat(digit(), 1, 4), digits);
  const Rule part = compose(nonZeroDigit() + optional(digit()), number);
  const Rule said = main + star(cross("-", " ") + part) +
                    optional(cross(":", " ") + compose(fourDigits, year ? *year : number));
  return nameToken(weighted(optimize(body), TokenWeights{}.word - 1)) + space() + nameToken(compose(shape, optimize(said)));
}

Rule molarBesideFormula(const Rule& amount, std::string_view molar) {
  const Rule lower = byteRange('a', 'z');
  const Rule element = byteRange('A', 'Z') + optional(lower) + repeat(digit(), 0, 2);
  const Rule any = star(anyByte());
  const Rule formula = compose(repeat(element, 2, 4), any + (lower | digit()) + any);
  const Rule sign = erase(accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF")) + insert(" ") + cross("M", molar);
  return (nameToken(formula) + space() + nameToken(amount + sign)) | (nameToken(amount + sign) + space() + nameToken(formula));
}

Rule runwayNumber(const Rule& said) {
  return compose((accept("0") + nonZeroDigit()) | (byteRange('1', '2') + digit()) | (accept("3") + byteRange('0', '6')), said);
}

Rule runwayWithSide(const std::vector<std::string>& words, std::string_view zero, const Rule& number, const Pairs& sides) {
  const Rule heading = runwayNumber((cross("0", std::string(zero) + " ") + compose(nonZeroDigit(), number)) |
                                    compose(nonZeroDigit() + digit(), number));
  Rule cue;
  for (const auto& w : words) cue = cue | accept(w);
  return nameToken(cue) + space() +
         classToken("cardinal", field("integer", heading + insert(" ") + stringMap(sides)), false);
}

Rule colourCode(std::string_view sign, const Rule& digitWords) {
  Rule letter;
  for (char c = 'A'; c <= 'F'; ++c) {
    letter = letter | accept(std::string(1, c)) | cross(std::string(1, static_cast<char>(c - 'A' + 'a')), std::string(1, c));
  }
  const Rule hex = optimize(letter | compose(digit(), digitWords));
  const Rule any = star(anyByte());
  const Rule withLetter = any + anyOf("ABCDEFabcdef") + any;
  const Rule six = compose(withLetter, repeat(insert(" ") + hex, 6, 6));
  const Rule three = compose(withLetter, compose(any + digit() + any, repeat(insert(" ") + hex, 3, 3)));
  return nameToken(cross("#", std::string(sign)) + (six | three));
}

Rule gluedPlus(const Rule& number, std::string_view plusWord) {
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 2), number);
  return nameToken(side + cross("+", after(" ", std::string(plusWord)) + " ") + side);
}

Rule partsAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& number,
                     const Rule& digits, std::string_view hyphen, std::string_view point) {
  Rule cue;
  for (const char* w : words) {
    for (const auto& v : caseVariants(w)) cue = cue | accept(v);
  }
  Rule small;
  for (const char* w : links) small = small | accept(w);
  const Rule link = nameToken(weighted(optimize(small) | plus(byteRange('A', 'Z')), TokenWeights{}.word)) + space();
  const Rule group = compose(nonZeroDigit() + repeat(digit(), 0, 5), number) | compose(accept("0") + repeat(digit(), 0, 5), digits);
  const Rule mark = cross("-", after(" ", std::string(hyphen)) + " ") | cross(".", after(" ", std::string(point)) + " ");
  return nameToken(weighted(optimize(cue), TokenWeights{}.word - 1)) + space() + repeat(link, 0, 2) +
         nameToken(optimize(group + plus(mark + group)));
}

Rule monthAndYear(const std::vector<std::string>& months, std::string_view join, const Rule& year) {
  Pairs named;
  for (size_t m = 0; m < months.size(); ++m) {
    named.emplace_back((m < 9 ? "0" : "") + std::to_string(m + 1), months[m]);
  }
  const Rule fourDigits = compose((accept("19") | accept("20")) + digit() + digit(), year);
  return nameToken(stringMap(named) + cross("/", join) + fourDigits);
}

Rule decimalDegrees(const Rule& upTo180, const Rule& digitSaid, std::string_view point, std::string_view degrees,
                    const Pairs& directions) {
  const Rule whole = compose(accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2)), upTo180);
  const Rule decimals = digitSaid + repeat(insert(" ") + digitSaid, 0, 7);
  // After a point, three digits group thousands ("1.000º" is an ordinal).
  const Rule afterPoint = compose(difference(repeat(digit(), 1, 8), repeat(digit(), 3, 3)), decimals);
  const Rule direction = erase(star(whitespaceChar())) + insert(" ") + stringMap(directions);
  return nameToken(whole + insert(after(" ", std::string(point)) + " ") + ((erase(",") + decimals) | (erase(".") + afterPoint)) +
                   erase(accept("\xC2\xB0") | accept("\xC2\xBA")) + insert(after(" ", std::string(degrees))) + optional(direction));
}

CodeShapes codeShapes(const Rule& said, const Rule& digits) {
  const Rule capital = byteRange('A', 'Z');
  const Rule glued = said + star(insert(" ") + said);
  const Rule alnum = capital | digit();
  const Rule gluedShape = compose(star(capital) + repeat(digit() + star(capital), 5, 5) + star(alnum),
                                  difference(star(alnum) + capital + star(alnum), plus(digit()) + plus(capital)));
  const Rule group = plus(capital) | compose(plus(digit()), digits);
  const Rule hyphen = cross("-", " ");
  const Rule digitGroup = compose(plus(digit()), digits);
  const Rule groups = group + plus(hyphen + digitGroup) + hyphen + group;
  const Rule mixed = star(alnum | accept("-")) + capital + star(alnum | accept("-"));
  const Rule withDigit = star(alnum | accept("-")) + digit() + star(alnum | accept("-"));
  const Rule gap = cross(" ", " ");
  const Rule accountGroup = compose(repeat(alnum, 4, 4), glued);
  const Rule account = compose(capital + capital + digit() + digit(), glued) + repeat(gap + accountGroup, 3, 7) +
                       optional(gap + compose(repeat(alnum, 1, 3), glued));
  const Rule prefixed = repeat(capital, 2, 5) + hyphen +
                        ((repeat(capital, 1, 3) + insert(" ") + compose(repeat(digit(), 3, 10), digits)) |
                         compose(repeat(digit(), 5, 10), digits));
  const Rule letters = plus(capital), figures = plus(digit());
  const Rule runs = (letters + figures + letters + figures) | (figures + letters + figures + letters);
  const Rule alternatingShape = compose(compose(repeat(alnum, 5, 10), star(alnum) + runs + star(alnum)),
                                        (star(alnum) + capital) | (digit() + star(alnum)));
  const Rule figuresSaid = compose(figures, digits);
  const Rule alternating = compose(alternatingShape, optional(figuresSaid + insert(" ")) + letters +
                                                         star(insert(" ") + figuresSaid + insert(" ") + letters) +
                                                         optional(insert(" ") + figuresSaid));
  return {glued, gluedShape, compose(compose(mixed, withDigit), groups), account, prefixed, alternating};
}

Rule energyClass(const std::string& plus) {
  const Rule said = cross("+", " " + plus);
  return optimize((accept("A") + repeat(said, 1, 3)) | (accept("B") + said));
}

Rule capitalsAmidDigitGroups(const Rule& number, const Rule& digits) {
  const Rule capitals = repeat(byteRange('A', 'Z'), 1, 4);
  const Rule hyphen = cross("-", " ");
  const Rule yearShape = (accept("19") | accept("20")) + digit() + digit();
  const Rule year = compose(yearShape, number);
  const Rule group = compose(repeat(digit(), 2, 8), digits);
  // A first group of three digits or more: "15-II-1974" is a date.
  const Rule first = year | compose(difference(repeat(digit(), 3, 8), yearShape), digits);
  const Rule amid = first + hyphen + capitals + hyphen + group + optional(hyphen + (capitals | group));
  const Rule atEnd = year + hyphen + group + hyphen + capitals;
  return optimize(amid | atEnd);
}

Rule digitsThenCapitals(const Rule& number, const Rule& digits) {
  const Rule capital = byteRange('A', 'Z');
  const auto spelled = [&](int least) { return repeat(insert(" ") + capital, least, 4); };
  const Rule shortRun = compose(nonZeroDigit() + repeat(digit(), 0, 3), number);
  // A round number is a quantity before its unit's letters ("12000BTU"), any other a code's digits.
  const Rule round = nonZeroDigit() + repeat(digit(), 1, 4) + accept("000");
  const Rule longRun = compose(difference(repeat(digit(), 5, 12), round), digits) |
                       (compose(accept("0") + repeat(digit(), 1, 3), digits) + insert(" ") + capital);
  return optimize((compose(nonZeroDigit() + repeat(digit(), 3, 3), shortRun) + spelled(1)) | (shortRun + spelled(2)) |
                  (compose(round, number) + spelled(2)) | (longRun + spelled(1)));
}

Rule modelChain(const Rule& number) {
  const Rule capital = byteRange('A', 'Z');
  const Rule alnum = capital | digit();
  // One copy of the number rule: runs apart by a hyphen, or glued, at a little cost that keeps
  // each glued run whole ("SUN", "2000", not "S UN", "200 0").
  const Rule figures = compose(nonZeroDigit() + repeat(digit(), 0, 3), number);
  const Rule run = plus(capital) | figures;
  const Rule runs = run + star((cross("-", " ") | weighted(insert(" "), 0.01f)) + run);
  // Two or three parts after a capital, one part mixing both.
  const Rule shape = capital + star(alnum) + repeat(accept("-") + plus(alnum), 1, 2);
  const Rule any = star(alnum | accept("-"));
  const Rule mixed = any + ((capital + digit()) | (digit() + capital)) + any;
  return nameToken(compose(compose(shape, mixed), runs));
}

Rule yearAndSequence(const Rule& number, const char* slash, const Rule& sequence) {
  const Rule year = compose((accept("19") | accept("20")) + digit() + digit(), number);
  return nameToken(year + cross("/", slash) + compose(accept("0") + repeat(digit(), 2, 7), sequence));
}

Rule usualFraction() {
  static const Rule rule = [] {
    Pairs same;
    for (const int den : {11, 12, 16, 32, 64, 100, 1000}) {
      for (int num = 10; num < den; ++num) {
        const std::string fraction = std::to_string(num) + "/" + std::to_string(den);
        same.emplace_back(fraction, fraction);
      }
    }
    return optimize(stringMap(same));
  }();
  return rule;
}

Rule fractionShape() {
  static const Rule shape = [] {
    const Rule slash = accept("/") | accept("\xE2\x81\x84");
    Rule shapes;
    // One digit over a larger number, grouped or not ("1/1.000.000").
    for (char d = '1'; d <= '9'; ++d) {
      Rule above = nonZeroDigit() + plus(difference(anyByte(), accept("/")));
      // A whole as many parts as it has is a fraction too ("4/4", a time signature).
      for (char e = d == '1' ? '2' : d; e <= '9'; ++e) above = above | accept(std::string(1, e));
      shapes = shapes | (accept(std::string(1, d)) + slash + above);
    }
    return optimize(shapes | usualFraction());
  }();
  return shape;
}

Rule monthAndShortYear(const std::vector<std::string>& months, std::string_view join, const Rule& upTo99) {
  Pairs named;
  for (size_t m = 0; m < 9; ++m) named.emplace_back("0" + std::to_string(m + 1), months[m]);
  const Rule noMonth = (accept("1") + byteRange('3', '9')) | (byteRange('2', '9') + digit());
  return nameToken(stringMap(named) + cross("/", join) + compose(noMonth, upTo99));
}

Rule slashPair(const Rule& side, std::string_view joiner) {
  return nameToken(side + cross("/", joiner) + side);
}

Rule hyphenedCode(const Rule& digits) {
  const Rule hyphen = erase("-") + insert(" ");
  Rule longer;
  for (int first = 5; first <= 12; ++first) longer = longer | (repeat(digit(), first, first) + accept("-") + repeat(digit(), 1, first - 1));
  // Four digits before fewer: not a year before two ("1914-18" is a span of years).
  const Rule four = difference(repeat(digit(), 4, 4) + accept("-") + repeat(digit(), 1, 3),
                               (accept("1") | accept("20")) + repeat(digit(), 2, 3) + accept("-") + digit() + digit());
  const Rule zeroLed = accept("0") + repeat(digit(), 2, 7) + accept("-") + repeat(digit(), 1, 8);
  const Rule said = compose(plus(digit()), digits) + hyphen + compose(plus(digit()), digits);
  return nameToken(compose(optimize(longer | four | zeroLed), said));
}

Rule dottedCode(const Rule& digits, std::string_view point) {
  return nameToken(compose(accept("0") + repeat(digit(), 2, 5), digits) + cross(".", after(" ", std::string(point)) + " ") +
                   compose(repeat(digit(), 1, 4), digits));
}

std::string spacedLetters(std::string_view word) {
  std::string out;
  for (const char c : word) {
    if (!out.empty()) out += ' ';
    out += c;
  }
  return out;
}

Rule wordShapedLabel(const WordLetters& letters) {
  const Rule nucleus = repeat(letters.vowel, 1, 3);
  const Rule shape = optional(letters.onset) + nucleus + star(letters.cluster + nucleus) + optional(letters.cluster);
  const Rule sound = letters.vowel | letters.consonant;
  const Rule lowerWord = optimize(compose(repeat(sound, 4, 4) + star(sound), shape));
  const Rule capitalWord = inputSide(compose(stringMap(letters.capitals) + star(anyByte()), lowerWord));
  return optimize(lowerWord | capitalWord);
}

Pairs lettersAndDigits(const std::vector<std::string>& digitWords) {
  Pairs chars;
  for (char c = 'a'; c <= 'z'; ++c) chars.emplace_back(std::string(1, c), std::string(1, c));
  for (char c = 'A'; c <= 'Z'; ++c) chars.emplace_back(std::string(1, c), std::string(1, c));
  for (size_t d = 0; d < digitWords.size(); ++d) chars.emplace_back(std::to_string(d), digitWords[d]);
  return chars;
}

Rule labelReading(const AddressWords& words) {
  const Rule one = stringMap(words.chars);
  const Rule spelled = one + star(insert(" ") + one);
  const Rule knownWords = stringMap(words.known);
  // Letters beyond ASCII that the language spells ("köln") belong to labels too.
  Pairs others;
  for (const auto& c : words.chars) {
    if (static_cast<unsigned char>(c.first[0]) >= 0x80) others.push_back(c);
  }
  const Rule labelChar = others.empty() ? letter() | digit() : letter() | digit() | inputSide(stringMap(others));
  Rule labels = words.knownByWeight ? knownWords | weighted(compose(plus(labelChar), spelled), 0.01f)
                                    : knownWords | compose(difference(plus(labelChar), inputSide(knownWords)), spelled);
  // A label of a word's shape wins over its spelling by a small weight: cutting the shapes out of
  // the spelled labels would make a far larger rule.
  // Digits glued to it are spelled, and letters after those too ("fahrrad24", "24fahrrad",
  // "druckwerk3d": druckwerk drei d).
  if (words.wordShape) {
    const Rule digits = compose(plus(digit()), spelled);
    const Rule letters = compose(plus(difference(labelChar, digit())), spelled);
    labels = labels | weighted(optional(digits + insert(" ")) + difference(*words.wordShape, inputSide(knownWords)) +
                                   optional(insert(" ") + digits + optional(insert(" ") + letters)),
                               -0.01f);
  }
  return optimize(labels);
}

Rule markReadings(const AddressWords& words, std::string_view chars) {
  Pairs pairs;
  for (const auto& [written, spoken] : words.marks) {
    if (chars.find(written) != std::string_view::npos) pairs.emplace_back(written, spoken);
  }
  const Rule one = stringMap(pairs);
  return one + star(insert(" ") + one);
}

Rule labelsJoinedBy(const AddressWords& words, std::string_view marks) {
  const Rule l = labelReading(words);
  return optimize(l + star(insert(" ") + markReadings(words, marks) + insert(" ") + l));
}

Rule electronicClass(const AddressWords& words, const std::optional<Rule>& other) {
  const auto said = [](const Pairs& table, std::string_view written) {
    for (const auto& [w, s] : table) {
      if (w == written) return s;
    }
    throw std::logic_error("no reading for " + std::string(written));
  };
  const Rule sp = insert(" ");
  const Rule dot = cross(".", said(words.marks, "."));
  const Rule domain = labelsJoinedBy(words, ".-");
  const Rule username = labelsJoinedBy(words, "._-+");
  const Rule host = domain + sp + dot + sp + optimize(stringMap(words.domains));
  // A host after "@" has a dot at least: "a@b" is no address.
  const Rule mailHost =
      words.mailNeedsKnownDomain ? host : compose(star(anyByte()) + accept(".") + star(anyByte()), domain);
  const Rule email = field("username", username) + erase("@") + sp + field("domain", mailHost);
  const std::string slash = said(words.marks, "/");
  const std::string separator = " " + said(words.marks, ":") + " " + slash + " " + slash;
  Pairs protocols;
  for (const char* p : {"http", "https", "ftp"}) {
    std::string spoken;
    for (const char* c = p; *c; ++c) spoken += (spoken.empty() ? "" : " ") + said(words.chars, std::string(1, *c));
    for (const auto& v : caseVariants(p)) protocols.emplace_back(v + "://", spoken + separator);
  }
  const Rule protocol = field("protocol", stringMap(protocols));
  // A path after the host: "/a/b-c?x=1", possibly ending in a slash.
  const Rule pathMarks = markReadings(words, words.pathMarks);
  const Rule label = labelReading(words);
  // Labels and runs of marks take turns; marks may come first ("/?q=1").
  const Rule labels = label + star(sp + pathMarks + sp + label) + optional(sp + pathMarks);
  Rule path = sp + cross("/", slash) + optional(sp + (labels | (pathMarks + optional(sp + labels))));
  if (words.pathStopsBeforeMark) path = compose(difference(star(anyByte()), star(anyByte()) + anyOf(".,;:!?")), path);
  if (words.pathMarks.find('(') != std::string::npos) {
    const Rule other = difference(anyByte(), anyOf("()"));
    path = compose(star(other | (accept("(") + star(other) + accept(")"))), path);
  }
  const Rule www = compose(accept("www.") + star(anyByte()), domain);
  // A port after the host: ":8080" said digit by digit.
  const Rule port = optional(sp + cross(":", said(words.marks, ":")) + sp + compose(plus(digit()), labelReading(words)));
  const Rule url = (protocol + sp + field("domain", domain + port + optional(path))) |
                   field("domain", www + port + optional(path)) | field("domain", host + port + optional(path));
  Rule body = email | url;
  return classToken("electronic", optimize(other ? body | *other : std::move(body)), true);
}

Rule productName() {
  static const Rule rule = [] {
    std::vector<Rule> names;
    for (const char* name :
         {"Python", "Java", "JavaScript", "Ruby", "Perl", "Rust", "Kotlin", "Swift", "Scala", "Go", "Node",
          "Dart", "Julia", "Lua", "Haskell", "Erlang", "Elixir", "Fortran", "Cobol", "Pascal", "Delphi", "Matlab",
          "Linux", "Ubuntu", "Debian", "Fedora", "Mint", "Arch", "Gentoo", "Alpine", "Windows", "Android",
          "Chrome", "Chromium", "Firefox", "Safari", "Edge", "Opera", "Vivaldi", "Brave", "Thunderbird", "Office",
          "Excel", "Outlook", "Teams", "Zoom", "Slack", "Skype", "Webex", "Signal", "Telegram", "Docker",
          "Kubernetes", "Git", "Django", "Flask", "React", "Angular", "Vue", "Spring", "Laravel", "Rails",
          "Symfony", "Drupal", "Joomla", "Magento", "Shopify", "Qt", "Gnome", "Electron", "Flutter", "Unity",
          "Blender", "Gimp", "Inkscape", "Krita", "Audacity", "Photoshop", "Illustrator", "Lightroom", "Premiere",
          "Postgres", "Redis", "Nginx", "Apache", "Tomcat", "Jenkins", "Gradle", "Maven", "Terraform", "Ansible",
          "Kafka", "Spark", "Hadoop", "Grafana", "Prometheus", "Elasticsearch", "Kibana", "Jira", "Confluence",
          "Notion", "Figma", "Sketch", "Xcode", "Eclipse", "Vim", "Emacs", "Bash", "Zsh", "Wayland", "Mesa",
          "Vulkan", "Steam", "Proton", "Wine", "Bluetooth", "Thunderbolt", "Firmware", "Kernel", "Unicode",
          "Sonoma", "Ventura", "Monterey", "Numpy", "Pandas", "Gemini", "Claude", "Llama",
          "Mistral", "Whisper", "GitHub", "GitLab", "PostgreSQL", "MySQL", "MongoDB", "TypeScript", "WordPress",
          "LibreOffice", "OpenOffice", "OpenSSL", "OpenSSH", "PowerShell", "WhatsApp", "YouTube", "LinkedIn",
          "PayPal", "IntelliJ", "PyTorch", "TensorFlow", "NumPy", "SciPy", "FreeBSD", "OpenBSD", "RedHat",
          "SharePoint", "OneDrive", "PowerPoint", "DirectX", "OpenGL", "WebGL", "CentOS", "AlmaLinux", "NixOS",
          "ChatGPT", "OpenAI", "DeepSeek", "MacBook", "ThinkPad", "PlayStation", "GeForce"}) {
      names.push_back(accept(name));
    }
    // The shapes are bounded, which keeps them from running beside every word: capitals
    // ("PHP", "TLS", "HTTP") and a short lower-case start before a capital ("iOS", "macOS").
    const Rule upper = byteRange('A', 'Z'), lower = byteRange('a', 'z');
    const Rule shaped = (upper + repeat(upper, 1, 5)) | (repeat(lower, 1, 5) + upper + repeat(letter(), 0, 6));
    return optimize(unionOf(names) | shaped);
  }();
  return rule;
}

}  // namespace normwright::grammar::compiler
