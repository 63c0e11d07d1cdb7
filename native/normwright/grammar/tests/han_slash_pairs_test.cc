// Two numbers joined by a slash or a hyphen, in Chinese and Japanese, read by their shape whatever
// word stands before them: a fraction only where a writer means one, a month and a day or a month
// and its year by their numbers, else each number said and the slash said; a hyphen between
// numbers that no range makes sense of (four digits and four, a leading zero, a smaller second) a
// code or two numbers; beside them the fractions, ranges, dates and years that stay what they are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/slash_pairs.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_slash_pairs_test {

struct PairLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::string (*said)(int64_t);
  std::string (*yearSaid)(int64_t);  // a four-digit year
  std::string fraction, slash, rangeWord, pairJoin, codeJoin;
  std::vector<std::string> digits;           // a code's digits
  std::vector<std::string> unrelated, clues;  // words before a pair: none of a kind, and a size's or record's
};

std::string chineseSaid(int64_t v) {
  std::string text = testing::spellOut("zh", "%spellout-numbering", v);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  return text;
}
std::string japaneseSaid(int64_t v) { return testing::spellOut("ja", "%spellout-numbering", v); }

const std::vector<std::string> kZhDigits = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

std::string chineseYear(int64_t v) { return testing::digitsSaid(std::to_string(v), kZhDigits); }

PairLanguage chinese() {
  return {"zh", zh::normalize, chineseSaid, chineseYear, "分之", "斜杠", "到", "杠", "", kZhDigits,
          {"共有", "看到", "写着"}, {"尺码", "鞋码", "管径", "记录", "档号", "规格"}};
}

PairLanguage japanese() {
  return {"ja", ja::normalize, japaneseSaid, japaneseSaid, "分の", "スラッシュ", "から", "の", "の",
          {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
          {"合計", "見ると", "メモ"}, {"サイズ", "靴は", "配管", "記録", "整理", "規格"}};
}

std::string num(int64_t v) { return std::to_string(v); }

// A pair's reading by its shape.
std::string pairSaid(const PairLanguage& l, int64_t a, int64_t b) {
  switch (testing::slashPairKind(a, b)) {
    case testing::SlashPair::kFraction: return l.said(b) + l.fraction + l.said(a);
    case testing::SlashPair::kMonthDay: return l.said(a) + "月" + l.said(b) + "日";
    case testing::SlashPair::kMonthYear: return l.yearSaid(b) + "年" + l.said(a) + "月";
    case testing::SlashPair::kNumbers: break;
  }
  return l.said(a) + l.slash + l.said(b);
}

void checkPairs(const PairLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  const auto around = [&](const std::string& kind, const std::string& written, const std::string& spoken, int i) {
    // Alone, after no word, after a word of no kind, after a clue, and mid-sentence.
    const std::string& unrelated = l.unrelated[static_cast<size_t>(i) % l.unrelated.size()];
    const std::string& clue = l.clues[static_cast<size_t>(i) % l.clues.size()];
    v.push_back({kind, written, spoken});
    v.push_back({kind, unrelated + written + "。", unrelated + spoken + "。"});
    v.push_back({kind, clue + written + "，", clue + spoken + "，"});
  };
  for (int i = 0; i < 60; ++i) {
    // Every size of pair: one, two and three digits on either side.
    const int64_t a = std::vector<int64_t>{pick(1, 9), pick(10, 99), pick(100, 999)}[static_cast<size_t>(i % 3)];
    const int64_t b = std::vector<int64_t>{pick(1, 9), pick(10, 99), pick(100, 999)}[static_cast<size_t>(i / 3 % 3)];
    around("slash pair", num(a) + "/" + num(b), pairSaid(l, a, b), i);
    // Sizes and codes of two digits, the second a little larger or smaller ("32/34", "17/3").
    // Shares of a hundred ("60/40") are a split, read apart.
    const int64_t size = pick(13, 60), step = pick(1, 9) * (i % 2 ? 1 : -1), next = size + step + (2 * size + step == 100);
    around("size", num(size) + "/" + num(next), pairSaid(l, size, next), i);
    // A month and its year, the month with or without its zero.
    const int64_t month = pick(1, 12), year = pick(1990, 2040);
    const std::string padded = month < 10 && i % 2 ? "0" + num(month) : num(month);
    around("month and year", padded + "/" + num(year), l.yearSaid(year) + "年" + l.said(month) + "月", i);
    // Fractions a writer means: a usual denominator, or a numerator of one digit.
    const int64_t denominator = std::vector<int64_t>{pick(2, 12), 16, 32, 64, 100, pick(13, 999)}[static_cast<size_t>(i % 6)];
    const int64_t numerator = testing::meantNumerator(pick(1, static_cast<int>(std::min<int64_t>(denominator - 1, 99))), denominator);
    around("fraction", num(numerator) + "/" + num(denominator), l.said(denominator) + l.fraction + l.said(numerator), i);
    // Four digits and four, a first group with a leading zero, a long first group and a smaller
    // second: codes, said digit by digit.
    const std::string four = num(pick(1000, 9999)), other = num(pick(1000, 9998)) + std::to_string(pick(1, 9));
    const std::string first = std::to_string(pick(1, 9)) + num(pick(100, 99999)), check = num(pick(1, 9));
    const std::string zeroLed = "0" + num(pick(100, 999));
    const std::string fourAndFour = four + "-" + other.substr(0, 3) + check;
    const auto code = [&](const std::string& left, const std::string& right) {
      return testing::digitsSaid(left, l.digits) + l.codeJoin + testing::digitsSaid(right, l.digits);
    };
    around("code", fourAndFour, code(four, other.substr(0, 3) + check), i);
    around("code", first + "-" + check, code(first, check), i);
    const std::string tail = num(pick(10, 99));
    around("code", zeroLed + "-" + tail, code(zeroLed, tail), i);
    // Two small numbers, the second smaller (fewer digits, or fewer tens): no range.
    const int64_t high = pick(2, 99), low = pick(1, static_cast<int>(high < 10 ? high : high / 10 * 10) - 1);
    around("pair", num(high) + "-" + num(low), l.said(high) + l.pairJoin + l.said(low), i);
    // What stays: a range that rises, years in a range, a full date.
    const int64_t from = pick(1, 500), to = from + pick(1, 500);
    v.push_back({"range", num(from) + "-" + num(to), l.said(from) + l.rangeWord + l.said(to)});
    const int64_t y = pick(1900, 2030);
    const std::string d = num(pick(1, 28)), m = num(pick(1, 12));
    if (l.code == std::string("zh")) {
      v.push_back({"date", num(y) + "/" + m + "/" + d, chineseYear(y) + "年" + chineseSaid(std::stoi(m)) + "月" + chineseSaid(std::stoi(d)) + "日"});
    } else {
      v.push_back({"date", num(y) + "/" + m + "/" + d, japaneseSaid(y) + "年" + japaneseSaid(std::stoi(m)) + "月" + japaneseSaid(std::stoi(d)) + "日"});
    }
  }
  testing::expectVariants(l.code, v, l.normalize);
}

// Other numbers a word or a mark tells: a seat after its row (zh), a pipe's nominal size (ja), a
// span held or passed (ja), a ratio whose second side no minute has, scale words between digits
// ("8億8千万"), a whole part with a leading zero before a point, a container's capitals and digits,
// a score out of a number, a hook's size, a weight class, signs of at least, a game won, an
// order's number sign, a multiplication sign between counts, a machine's and a bitcoin's units.
TEST(HanSlashPairs, NumbersTheirNeighboursTell) {
  testing::CasePicker pick{53};
  std::vector<testing::Variant> zhCases, jaCases;
  const auto zhDigits = [](const std::string& d) { return testing::digitsSaid(d, kZhDigits); };
  const std::vector<std::string> jaDialled = japanese().digits;
  for (int i = 0; i < 16; ++i) {
    const int64_t row = pick(1, 40), seat = pick(1, 60), next = seat + pick(1, 4);
    zhCases.push_back({"seat", "座位是" + num(row) + "排" + num(seat) + "号和" + num(next) + "号。",
                       "座位是" + chineseSaid(row) + "排" + chineseSaid(seat) + "号和" + chineseSaid(next) + "号。"});
    zhCases.push_back({"seat", "我的座位" + num(seat) + "号", "我的座位" + chineseSaid(seat) + "号"});
    // A day stays one.
    zhCases.push_back({"day", "本月" + num(pick(1, 31)) + "号", ""});
    zhCases.back().spoken = "本月" + chineseSaid(std::stoi(zhCases.back().written.substr(6))) + "日";
    const int64_t size = std::vector<int64_t>{15, 20, 25, 32, 40, 50, 65, 80, 100}[static_cast<size_t>(pick(0, 8))];
    const std::string pipe = std::vector<std::string>{"給水管は", "配管", "パイプは", "呼び径"}[static_cast<size_t>(i % 4)];
    jaCases.push_back({"pipe", pipe + num(size) + "Aです", pipe + japaneseSaid(size) + "Aです"});
    jaCases.push_back({"ampere", num(size) + "Aのブレーカー", japaneseSaid(size) + "アンペアのブレーカー"});
    const int64_t m = pick(1, 9), sec = pick(10, 59), h = pick(1, 5);
    jaCases.push_back({"held", "プランクは" + num(m) + ":" + num(sec) + "キープ", "プランクは" + japaneseSaid(m) + "分" + japaneseSaid(sec) + "秒キープ"});
    jaCases.push_back({"passed", num(h) + ":" + num(sec) + ":" + num(sec) + "で通過",
                       japaneseSaid(h) + "時間" + japaneseSaid(sec) + "分" + japaneseSaid(sec) + "秒で通過"});
    const int64_t scale = pick(60, 99);
    zhCases.push_back({"ratio", "模型是1:" + num(scale) + "的比例", "模型是一比" + chineseSaid(scale) + "的比例"});
    jaCases.push_back({"ratio", "模型は1:" + num(scale) + "です", "模型は一対" + japaneseSaid(scale) + "です"});
    const int64_t oku = pick(1, 9), sen = pick(1, 9);
    jaCases.push_back({"scale words", "約" + num(oku) + "億" + num(sen) + "千万枚", "約" + japaneseSaid(oku) + "億" + japaneseSaid(sen) + "千万枚"});
    // Two before 亿 and 千 is 两.
    const auto before = [](int64_t v) { return v == 2 ? std::string("两") : chineseSaid(v); };
    zhCases.push_back({"scale words", "约" + num(oku) + "亿" + num(sen) + "千万人", "约" + before(oku) + "亿" + before(sen) + "千万人"});
    const std::string heading = "0" + num(pick(100, 999)), sub = num(pick(10, 99));
    zhCases.push_back({"leading zero", "税号" + heading + "." + sub, "税号" + zhDigits(heading) + "点" + zhDigits(sub)});
    // A score out of a number after a score's word is a fraction; a hook's size no day; a weight
    // class's sign; a sign of at least or at most; a game won after と; an order's number sign.
    const int64_t got = pick(10, 40), outOf = got + pick(1, 20);
    zhCases.push_back({"score", "评分为" + num(got) + "/" + num(outOf) + "，", "评分为" + chineseSaid(outOf) + "分之" + chineseSaid(got) + "，"});
    jaCases.push_back({"score", "評価は" + num(got) + "/" + num(outOf) + "です", "評価は" + japaneseSaid(outOf) + "分の" + japaneseSaid(got) + "です"});
    const int64_t hook = pick(1, 12), kg = pick(45, 109), least = pick(3, 20);
    zhCases.push_back({"hook", "用" + num(hook) + "号袖钩", "用" + chineseSaid(hook) + "号袖钩"});
    zhCases.push_back({"weight class", "女子−" + num(kg) + "kg级", "女子" + chineseSaid(kg) + "千克级"});
    zhCases.push_back({"weight class", "男子+" + num(kg) + "kg级冠军", "男子" + chineseSaid(kg) + "千克以上级冠军"});
    zhCases.push_back({"at least", "答对≥" + num(least) + "题", "答对大于等于" + chineseSaid(least) + "题"});
    const int64_t won = pick(5, 20), lost = pick(0, static_cast<int>(won) - 1);
    jaCases.push_back({"game", "シュートオフで" + num(won) + "-" + num(lost) + "と競り勝った",
                       "シュートオフで" + japaneseSaid(won) + "対" + (lost ? japaneseSaid(lost) : "零") + "と競り勝った"});
    const std::string order = num(pick(100000, 999999));
    jaCases.push_back({"order", "注文番号#2024-" + order + "の支払い",
                       "注文番号二ゼロ二四の" + testing::digitsSaid(order, jaDialled) + "の支払い"});
    jaCases.push_back({"times", num(hook) + "回×" + num(least) + "セット", japaneseSaid(hook) + "回かける" + japaneseSaid(least) + "セット"});
    // A machine's feed and turns, a bitcoin's amount.
    const int64_t feed = pick(50, 3000), turns = pick(500, 24000);
    // (Chinese says the numbers with 两 before 千 and 万, as a number alone reads.)
    zhCases.push_back({"unit", "进给" + num(feed) + "mm/min，转速" + num(turns) + "r/min。",
                       "进给" + zh::normalize(num(feed)) + "毫米每分钟，转速" + zh::normalize(num(turns)) + "转每分钟。"});
    jaCases.push_back({"unit", "送り" + num(feed) + "mm/min、回転数" + num(turns) + "rpm",
                       "送り" + japaneseSaid(feed) + "ミリメートル毎分、回転数" + japaneseSaid(turns) + "回転毎分"});
    jaCases.push_back({"unit", "0.00" + num(hook) + "BTCを送金", "零点零零" + testing::digitsSaid(num(hook), kZhDigits) + "ビットコインを送金"});
    const std::string box = num(pick(100000, 999999)) + num(pick(1, 9));
    jaCases.push_back({"container", "コンテナはMSKU" + box + "です", "コンテナはMSKU" + testing::digitsSaid(box, jaDialled) + "です"});
  }
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

TEST(HanSlashPairs, ReadByTheirShape) {
  checkPairs(chinese(), 41);
  checkPairs(japanese(), 43);
}

}  // namespace han_slash_pairs_test
}  // namespace
}  // namespace normwright::grammar
