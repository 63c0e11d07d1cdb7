#pragma once

// Pieces the Chinese and Japanese grammars share: Han digits, full-width forms read as their
// ASCII forms, the classes both read alike but for their words, and a sentence rule for text
// written without spaces between words.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/compiler/grammar_kit.h"

namespace normwright::grammar::compiler::han {

inline constexpr std::array<const char*, 10> kDigits = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// Full-width digits, colon, full stop, slash, percent, minus, plus, equals, comma and currency signs, and
// the no-break spaces, read as their ASCII forms on the input side; every other character copied.
// Classes are composed after it.
Rule asciiForms();

// Digits said one by one ("2934": 二九三四), zero as `zero`.
Rule digitByDigit(const std::string& zero);

// Reads a minus where it may be a sign (at the start, after white space or after a character
// that is neither a digit nor a Latin letter: "気温は-4.2度", but "COVID-19", "1-3") and writes
// `word`. Classes read it in front of their number.
Rule sign(const std::string& word);
// A plus where it may be a sign, as `sign` reads a minus ("+5%"), written `word`.
Rule plusSign(const std::string& word);

// Any run of ASCII spaces, erased: spaces a writer may put between a number and its unit.
Rule asciiSpaces();

// --- numbers ---------------------------------------------------------------------------------

struct Numbers {
  Rule positive;  // a written whole number without leading zeros (commas allowed) to words
  Rule cardinal;  // as positive, "0" included (零)
  Rule digits;    // digit by digit
  Rule amount;    // a whole number or a decimal as said (amount() below), built once
};

// The readings of `system`'s numbers.
Numbers numbers(const NumberSystem& system);

// A whole number or a decimal as said, the point as 点: "十点五六七".
Rule amount(const Numbers& n);

// "10²³": a number raised to a power written small, said with `of` before the power, `minus`
// for a raised minus and `power` after it (的…次方, の…乗).
Rule power(const Numbers& n, const std::string& of, const std::string& minus, const std::string& power);

// Words for amounts written after a number ("9940亿", "5万"), kept as written.
Rule quantityWord(const std::vector<std::string>& words);

// An optional `negative` field (`minus` reads the sign) and the space after it.
Rule negativeField(const Rule& minus);

// --- classes -----------------------------------------------------------------------------------

// Whole numbers. `scaled` reads a number written with its scale word ("2万"), taken before the
// number alone; leading zeros and runs too long to say are read digit by digit, dearer than any
// reading. `other`, when given, is one more reading.
Rule cardinalClass(const Numbers& n, const Rule& minus, const Rule& scaled, const std::optional<Rule>& other);

// "-3.5", "3.5万": integer and fractional part, any quantity word after them.
Rule decimalClass(const Numbers& n, const Rule& minus, const Rule& quantity);

// "1/3", "½", "2 1/2", "1½": the denominator said first. `mixedWord` joins a whole number to its
// fraction when written (又, 荷) and is said so; a space or nothing between them is said
// `spokenJoin` (又, と). `root`, when given, may stand before either number. A slash pair
// is a fraction where a writer means one: a numerator below its denominator, and a usual
// denominator (2 to 12, 16, 32, 64, 100, 1000) or a numerator of one digit ("3/4", "15/16",
// "1/72"; "4/4" too); "32/34", "17/3" are not. After one of the words `about` ("约11/20") any
// proper-looking pair is one.
Rule fractionClass(const Numbers& n, const Rule& minus, const std::string& mixedWord, const std::string& spokenJoin,
                   const std::optional<Rule>& root, const std::vector<std::string>& about = {});

// How a language reads two numbers joined by a slash that no fraction is.
struct SlashPairWords {
  std::string slash;                          // said for the slash (斜杠, スラッシュ)
  std::function<std::string(uint64_t)> said;  // a month's and a day's number
  Rule year;                                  // a year's four digits as said
  Rule shortYear;                             // a year's last two digits as said
};
// "12/25", "3/2": a month and a day by their shape (month 1-12, day 1-31, either zero-led);
// "09/2026", "9/2026", "09/35": a month and its year (a four-digit year, or a zero-led month and
// two digits no day has), said year first; any other pair or run ("32/34", "17/3", "12/03/2025")
// each number said alone, the slash said: a size or a code is never read as a fraction. Priced
// above the fraction class (which takes what it reads) and below the readings of other classes.
Rule slashPairs(const Numbers& n, const SlashPairWords& words);

// "7'6"", "6′2″": a length in feet and inches, said with `foot` and `inch` ("7'0"": the feet alone).
// Inches are one digit: a minute's two-digit seconds ("5'30"", "3'10"") stay a span's.
// A count of two alone is said `two` (两 before a unit).
Rule feetAndInches(const Numbers& n, const std::string& foot, const std::string& inch, const std::string& two);
// "27\"显示器", "55\" 电视": a straight quote glued to a size (up to three digits, a decimal too),
// read by `size`, is its `inches`; the same number between two quotes is quoted ("\"100\""), its
// quotes kept and the number read by `number`; two sizes joined by a hyphen are a range, `to`
// between them ("3\"-5\"").
Rule inchMark(const Rule& size, const Rule& number, const std::string& inches, const std::string& to);

// The words around a version.
struct Versions {
  std::vector<std::string> before;  // words that name a version before it ("版本")
  std::vector<std::string> after;   // and after it ("版")
  std::vector<std::string> joins;   // words between versions listed ("和")
  std::string rangeWord;            // said for a dash between two versions (到)
  // A pre-release's name after a hyphen and its number ("-rc.1", "-beta.3"), as said.
  std::vector<std::pair<std::string, std::string>> preReleases = {};
};
// Versions and other dotted runs of three numbers or more ("3.10.2": 三点十点二), each number said
// alone; after a Latin word ("iOS 16.4.1", "Python 3.12"), before or after one of the words that
// name a version, and listed after one, also two numbers, even where a date could be read.
// Weighted to stand among classes of weight 1.
Rule versionClass(const Numbers& n, const Versions& words);

// "192.168.10.25": four groups of at most three digits joined by dots are an address, each digit
// said by `digits`, the dots 点.
Rule dottedAddress(const Rule& digits);

// "34L", "09R": a runway's heading in tens of degrees (01-36) read by `said`, with the side of a
// pair it is (L, R, C) as written; without a side only a heading with its leading zero tells it
// from a length ("12公里").
Rule runwayHeading(const Rule& said);

// The parts of a date both languages write alike, months and days read by `said` with or without
// a leading zero and a written day ending in `dayMark` (日, 号).
struct DateParts {
  Rule month;    // "12月"
  Rule day;      // "5日"
  Rule padded;   // a month or day alone with its leading zero: "05月", "08日"
  Rule numeric;  // "2021-12-05", "2021/12/05", "2021.12.05", the four digits read by `year`
};
// "S-XXL", "XS～XL": a range of sizes in letters, the smaller first, the letters as written and
// `word` for the dash ("T-shirt" and a size's own hyphen are none).
Rule sizeRange(const std::string& word);

// "2024.5.10—6.30", "2025/03/01～03/20": a date with its year to a month and day written with the
// same mark, said as two dates with `word` between.
Rule numericDateRange(const std::function<std::string(uint64_t)>& said, const Rule& year, const std::string& word);

// `from`, a hyphen or an en dash, `to`: a range, said with `word` between (到, から). With
// `waves`, a wave dash or a tilde joins them too ("18～25℃").
Rule rangeOf(const Rule& from, const Rule& to, const std::string& word, bool waves = false);

// `from`, a multiplication sign, `to`: "30cm×20cm", "3×4", said with `word` between.
Rule product(const Rule& from, const Rule& to, const std::string& word);

// The words of arithmetic's signs.
struct Arithmetic {
  std::string plus, minus, times, divide, equals;
};
// "3+5=8", "10 - 4 = 6", "6÷2=3", "3+5-2": numbers of at most four whole digits joined by the signs
// of arithmetic, each sign said, spaces around them dropped. Weighted to stand just above a range
// (1.05), which a dash between two numbers alone is; a slash is a division only before an equals
// sign (else a fraction). In an equation a multiplication or division sign costs `signPrice`, what
// a token of its own that reads it costs, so that the equation is read whole; a product without
// one is left to that token. With a price of 0 (no such token) a slash is never a division.
Rule equation(const Numbers& n, const Rule& minus, const Arithmetic& words, float signPrice);

// "UTC+8", "GMT-5": a time zone's offset, the sign said `plus` or `minus`, the hours (0..14) by
// `said`; ":00" after them silent.
Rule zoneOffset(const std::string& plus, const std::string& minus, const std::function<std::string(uint64_t)>& said);

// A month and a day written with a slash ("11/20") are a date, not a fraction, after one of the
// words `before` (with any colon or white space after it) or before one of the words `after`. `monthDay` reads
// the date; the words are name tokens.
Rule slashDateBetweenWords(const Rule& monthDay, const std::vector<std::string>& before,
                           const std::vector<std::string>& after);

// A number of at most four whole digits, with or without a point: "12", "2.5" (二点五).
Rule smallAmount(const Numbers& n);

// "1,500" before 万 or 亿: four digits with their thousands comma, which stays unsaid (一千五百万).
Rule groupedFourDigits(const Numbers& n);

// "2.5", "1.5万": a decimal of at most four whole digits, as the ends of a range have them.
Rule rangeDecimal(const Numbers& n, const Rule& quantity);

// The mark that closes a clause or a sentence: 。、，！？ and their Latin forms, a closing bracket.
Rule closingMark();

// "1,200", "1,200.5": a number with its thousands commas, whole or with a decimal, as a range's
// end writes it.
Rule groupedRangeEnd(const Numbers& n);

// "1万2000", "3亿5000万", "1億2345万6789": a number written with its scale words between groups
// of digits, read as the number it writes (一万两千, not 一万、两千).
Rule scaleWordsBetweenGroups(const Numbers& n, const std::string& tenThousand, const std::string& hundredMillion);

// "信号报告59", "RST 599", "59で入感": a radio signal report, its readability (1-5), strength (1-9) and
// any tone (1-9) written as one number, each digit said by `digits`, after one of the words `cues`
// (with any of `links` after) or before one of the words `after`. The words stay in the token.
Rule signalReport(const std::vector<std::string>& cues, const std::vector<std::string>& links,
                  const std::vector<std::string>& after, const Rule& digits);

// "保单号HX-4471-209", "追跡番号1Z 999 AA1 01 2345 6784", "案号2024/0173": a code after one of the
// words `cues` that name it (with any of `links` after), its digits said one by one by `digits`,
// its capitals, hyphens and the spaces between its groups kept as written, a slash said `slash`.
// Without a word, a four-digit year, a slash and a sequence with its leading zero ("2024/0173") is
// one too.
// With a `point`, a dot between groups is said so ("索书号I247.57/123"); with a `hyphen`, a hyphen
// is ("保单号HX-4471-209" HX杠四四七一杠二零九); with `afterCapitals`, the hyphen after the capitals
// that lead the code is said so instead ("予約番号R-58213", silent in Japanese).
Rule identifier(const std::vector<std::string>& cues, const std::vector<std::string>& links, const Rule& digits,
                const std::string& slash, const std::string& point = "", const std::string& hyphen = "",
                const std::optional<std::string>& afterCapitals = std::nullopt);

// The words of numbers whose shape tells what they are.
struct ShapeWords {
  std::string fraction;   // 分之, 分の: "1/125秒" is said denominator, fraction, 一
  std::string tyreJoin;   // between a tyre's width and aspect ("195/65R15": の)
  std::string ratio;      // 比, 対
  std::string degree;     // 度
  std::vector<std::string> ratioBefore, ratioAfter;            // words that make "1:10" a ratio
  std::vector<std::pair<std::string, std::string>> relations;  // "=", "<" after a variable, as said
  // Words that make three numbers joined by hyphens a fertiliser's grade ("NPK", "化成肥料"); with
  // none, such numbers are one wherever they stand.
  std::vector<std::string> gradeBefore, gradeAfter;
  std::optional<Rule> seasons;  // "2024/25": a year and the next, as said; none where it stays
  Rule codeDigit;               // a digit of a code as said
  std::string codeJoin;         // said for the hyphen between a code's groups ("" or の)
  // Whether three small groups joined by hyphens are an address's parts ("1-9-1", "123-45-6"),
  // which only longer groups make a code.
  bool addresses = false;
  // Words that make a number with a double prime a span of seconds, not inches: an exposure's
  // ("曝光30″", "15″の露光").
  std::vector<std::string> secondsBefore, secondsAfter;
  // Words after a knitted rib's stitches ("2/2罗纹"): the two numbers are a ratio, not a fraction.
  std::vector<std::string> ribs;
  // Said between two numbers of one or two digits joined by a hyphen, the second smaller ("12-5"),
  // which no range is.
  std::string pairJoin = "";
  std::vector<std::string> ratioLinks = {};  // may stand between a ratio's word and it ("为", "は")
  // Whether a tyre's width and aspect are said digit by digit as a code's ("225/45R17" 二二五四五R十七).
  bool tyreDigits = false;
};
// Numbers read by their shape, where a fraction, a range, a date, a time or a watt would be wrong:
// "1/4000s", "1/125秒": a shutter's time, a fraction of a second; "f/4": an aperture, the slash
// silent; "195/65R15": a tyre's size; "0W-20": an oil's grade (the hyphen silent); "n=1500",
// "p<0.05": a variable's relation; "1:10" before or after a word of proportion and "セメント1:砂3の割合":
// a ratio; "39°54′", "35°41′20″": an angle's degrees, minutes and seconds; "045°": a heading, digit
// by digit; "½-½": a drawn game; "15-15-15": a fertiliser's three numbers, each said alone;
// "978-3-16-148410-0", "7730-22-15", "2024-0312": groups of digits joined by hyphens that no
// range, date or sum is (three groups or more, or a second group that begins with a zero), a
// code said digit by digit; so are two groups a range makes no sense of: four digits and four
// ("1234-5678", but not two years or two round numbers), a first group that begins with a zero, a
// first of three digits or more and a smaller second ("458120-3", but not "1990-95"); "12-5": two
// small numbers, the second smaller, each said with `pairJoin` between; "C100 M60 Y0 K20": a
// colour's inks, each share a number; two or three numbers joined by colons that no clock and no
// stopwatch writes, a ratio or a score said with `ratio`: a second number of one digit ("16:9"), of
// sixty and up or of three digits or more ("1:87", "1:100 000"), a decimal ("1:2.5", "2.5:1"), a
// colon with spaces around it ("1 : 139"), three numbers of which the last can be no seconds.
Rule shapes(const Numbers& n, const ShapeWords& words);

// "11月-次年3月", "12月～翌年2月": a dash glued before a word of the next or the same year
// (`years`) is a range's, said `word` (到, から). Cheaper than the run of characters it cuts.
Rule rangeToYearWord(const std::vector<std::string>& years, const std::string& word);

// How a language says the marks of a web or an e-mail address (@, ., -, _, /, :, ...), and the
// zero of its digits.
struct AddressMarks {
  Pairs marks;
  std::string zero;
};
// Web and e-mail addresses ("https://a.cn/x", "www.a.jp", "lib.a.gov.cn", "li.na@163.com"): the
// letters as written, the digits one by one, each mark by its name (艾特, 点; アットマーク, ドット).
Rule webAddress(const AddressMarks& words);

DateParts dateParts(const std::function<std::string(uint64_t)>& said, const Rule& dayMark, const Rule& year);

// How a language tells the time.
struct Clock {
  std::function<std::string(uint64_t)> said;  // minutes and seconds
  std::function<std::string(uint64_t)> hour;  // hours (Chinese says two o'clock 两点)
  std::string hourWord;                       // written after the hours read from "3:04"
  Rule writtenHourMark;                       // the hour marks read after written hours
  std::optional<Rule> otherMinutes;           // minutes written another way (Chinese 刻)
  std::string morning, afternoon;             // said for a.m. and p.m., before the time
  std::string durationHours;                  // hours of a span of time (小时, 時間)
  std::string durationMinutes;                // its minutes after hours, without seconds (分钟, 分)
  bool pointAfterSeconds = false;             // "42.6 seconds" said 四十二秒六, not 四十二点六秒
  std::string frameWord;                      // a timecode's frames (帧, フレーム)
  std::string zeroFrames;                     // said for frame 00 before frameWord (零, ゼロ)
};
// "03:04", "15:30:05", "3点4分5秒", "10:30am".
Rule timeClass(const Clock& clock);

// The words that tell a span of time written like a time of day ("1:50", "2:15:08") from one.
struct SpanWords {
  std::vector<std::string> before;       // a span follows them: a lap, a pace, a runtime, a call
  std::vector<std::string> links;        // may stand between such a word and its span ("为", "は")
  std::vector<std::string> hoursBefore;  // hours and minutes follow them: overtime ("加班+2:15")
  std::vector<std::string> breaks;       // minutes of an hour follow them: a break ("午休0:45")
  std::vector<std::string> after;        // a span stands before them ("1:50サークル", "完赛")
  std::vector<std::string> hourUnits;    // "7:30 h": hours and minutes before them
  std::vector<std::string> minuteUnits;  // "1:50 min": minutes and seconds before them
  // A span follows them and their number ("トラック3は7:32", "第2首时长"): a track, a movement.
  std::vector<std::string> numbered;
  // A span follows them around their number ("第3曲", "第2面": 第 and the counter).
  std::vector<std::string> numberedBetween;
  // "5:30/km": a span per distance, the distance as written and what is said after the span
  // ("每公里").
  struct Per {
    std::string written, after;
  };
  std::vector<Per> per;
};
// Spans told by the words around them, in every written form of a stopwatch ("5:30", "2:15:08",
// "1:42.6", "13:05,62", "5'30\""), and those no clock writes alone: "47:30" (no hour has 47),
// "1:42.6", "2:15:08.3" (a clock has no tenths), "5'30\"", "52'14", a span with a sign ("+0:45": a
// clock has none) and a timecode ("00:12:34:10": no clock has four fields). `sign` reads a sign
// before the hours of overtime and before a span.
Rule spans(const Clock& clock, const SpanWords& words, const Rule& sign);
// "01:03:10 Fragen": a place in a recording as a line of chapters starts with it, its hours below
// ten and a space after it; the space is its token. Only at a line's start (see sentence()): in
// running text the same digits are a time of day ("会议于 9:30:00 开始").
Rule lineStartPlace(const Clock& clock);
// "[00:12:45]", "(1:02:33)": a place in a recording, its zero hours unsaid.
Rule stopwatch(const Clock& clock);
// "T+00:09:40", "T-00:10:00": the time from a launch, its sign said `plus` or `minus` and its zero
// hours unsaid.
Rule missionTime(const Clock& clock, const std::string& plus, const std::string& minus);

struct Currency {
  std::vector<std::string> before;  // written before the amount
  std::vector<std::string> after;   // Latin codes written after it (native words pass as text)
  const char* spoken;
};
// "$1,000", "$3亿", "-$5", "100 USD": the currency said after the amount. A currency's spoken word
// written after a sign's amount too ("¥500元", "€50欧元") is said once. `amountWords`, when given,
// reads the amount instead of amount(n).
Rule moneyClass(const Numbers& n, const Rule& minus, const Rule& quantity, const std::vector<Currency>& currencies,
                const std::optional<Rule>& amountWords = std::nullopt);

// Units as written (several spellings each) and as said.
using UnitTable = std::vector<std::pair<std::vector<std::string>, const char*>>;
// A square or a cube of a length written in letters before it: "sq mm", "sq. ft", "sqm"; "cu m".
std::vector<std::string> squareInLetters(const std::string& length);
std::vector<std::string> cubeInLetters(const std::string& length);
// "5km", "-4.2℃": the unit said after the amount.
// `scaled`, when given, reads amounts written with a scale word too ("3.54万km²", "8万2,000km").
Rule measureClass(const Numbers& n, const Rule& minus, const UnitTable& units,
                  const std::optional<Rule>& amountWords = std::nullopt, const std::optional<Rule>& scaled = std::nullopt);

// "1/2kg", "1 1/2 inch", "1½kg": a fraction (a numerator below a usual denominator, or a fraction
// character) before a unit, said with the denominator first and `of` between (分之, 分の); a whole
// number before it joined by `mixedWord`.
Rule fractionMeasure(const Numbers& n, const UnitTable& units, const std::function<std::string(uint64_t)>& said,
                     const std::string& of, const std::string& mixedWord);

// "384kHz/32bit", "100W/8Ω": two figures of one thing that a slash only separates, each read as
// the measure it is, the slash silent; before a mass, a volume or an area (`perUnits`, as said)
// the slash is `per`, so much of the first in so much of the second ("10mg/5ml"). Units written
// with a slash of their own take no part. `amount` reads the numbers.
Rule measurePair(const Rule& amount, const UnitTable& units, const std::vector<std::string>& perUnits,
                 const std::string& per);

// "/(m²·K)", "/(kg·K)": after a measure's unit, a slash and the product of two units in
// parentheses, said `per` and the two, K as `kelvin`.
Rule perProduct(const UnitTable& units, const std::string& per, const std::string& kelvin);

// "IP68", "IPX7", "IP6X": a protection's rating, its two marks said one by one by `digits` (an
// address glued to the letters, "IP192.168.1.1", is read as one).
Rule protectionRating(const Rule& digits);

// "最大心率=220-年龄", "＝(220−年齢)": after an equals sign, a number and a minus or a plus before a
// word are a formula's, said `equals`, the number, `minus` or `plus` (a dash there is no range).
Rule wordFormula(const Numbers& n, const std::string& equals, const std::string& minus, const std::string& plus);

// "第1卷～第12卷", "第1巻-第12巻", "第2-3名": a range between two ordinals with their counters,
// said `word`.
Rule ordinalRange(const Numbers& n, const std::string& word);

// "E-23", "F-15", "SKU-1234": capitals, a hyphen and one number of up to four digits (a stand, a
// gate, a type) are the letters and the number said, the hyphen unsaid; codes of more groups or
// longer numbers are left to the classes of codes.
// Capitals glued to a number before them ("15W-20", an oil's grade) are not taken. With
// `spellLongGroups`, a group of three or four digits or one led by a zero is a model's, said digit
// by digit ("JH-5300" JH五三零零, as "JH5300" is; "ZB-0012"), and one of one or two a number
// ("F-16" F十六).
Rule letteredNumber(const Numbers& n, bool spellLongGroups);

// "波音737-800", "空客A320-200": an aircraft's model after its maker's name (`makers`), a capital
// and three digits said one by one by `digits`, and its series after the hyphen as a number by
// `number`, no range.
Rule aircraftSeries(const std::vector<std::string>& makers, const Rule& digits, const Rule& number);

// "5CG1234XYZ", "3M8812": capitals and digits glued in three runs or more, one of three digits or
// more, a serial: the capitals as written, the digits one by one by `digits` (no unit or number
// read inside it).
Rule gluedSerial(const Rule& digits);

// "1h30m", "2h15min": hours and minutes glued, the hours read by `hours` with `hourWord` after, the
// minutes (1-59) by `minutes` with `minuteWord` (an m after the hours is no metre).
Rule hoursAndMinutes(const Rule& hours, const std::function<std::string(uint64_t)>& minutes, const std::string& hourWord,
                     const std::string& minuteWord);

// "Rh(−)", "Rh+", "RhD-": the Rh factor's sign, said `plus` or `minus`. With `alone`, a sign
// standing alone in brackets ("尿蛋白(−)", "端子(+)", "(±)") is said too, `plusMinus` for ±.
Rule bracketedSign(const std::string& plus, const std::string& minus, const std::string& plusMinus, bool alone);

// "6-4、3-6、7-6": the games of a match's sets listed, each pair read by `pair` (goals, a dash
// and goals), a comma between them.
Rule listedGames(const Rule& pair);

// --- classifier and verbalizer ------------------------------------------------------------

// A wave dash or tilde between a date or number and the number after it ("3〜4月",
// "初旬〜9月"), said as `word` (から); a dash used as an elongation mark stays as written.
struct RangeMark {
  std::string word;
};
// The marks read as a range: wave dash, full-width tilde, tilde.
Rule rangeMarks();
// A hyphen, an en dash or a wave dash between the two ends of a range that a class reads whole; a
// wave dash a number follows carries the range mark, priced as the sentence's range token is.
Rule rangeDash();
// The hyphen, the no-break hyphen, the figure dash and the small hyphen-minus, which join a range
// as a hyphen does.
Rule hyphens();

// The classifier: each class (with its weight) read through asciiForms(), all in sentence().
Rule classifier(const std::vector<std::pair<Rule, float>>& classes,
                const std::optional<RangeMark>& range = std::nullopt,
                const std::optional<Rule>& lineStart = std::nullopt);

// The verbalizer classes, fields said with no space between them. `ordinal` and `date` are the
// bodies of those blocks; a fraction is said as denominator, `fractionWord`, numerator, after a
// whole part that carries its own join.
Rule verbalizerClasses(const Rule& ordinal, const Rule& date, std::string_view fractionWord);

// A whole text: runs of CJK (and other non-digit, non-Latin) characters, runs of Latin letters
// and runs of ASCII marks are name tokens; `classes` may stand anywhere. White space between
// tokens is a name token as written. With `range`, a range mark before a number is said. With
// `lineStart`, that reading (which ends with the white space after it) may open the text and
// follow white space that holds a line break.
Rule sentence(const Rule& classes, const std::optional<RangeMark>& range = std::nullopt,
              const std::optional<Rule>& lineStart = std::nullopt);

}  // namespace normwright::grammar::compiler::han
