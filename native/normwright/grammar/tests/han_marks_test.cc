// Marks beside numbers in Chinese and Japanese that a reader says: the hyphen between capitals and
// their number (unsaid), the Rh factor's sign and a sign alone in brackets, a range mark before an
// ordinal, a colon between the goals of a game, the number of the span an amount is counted per,
// a number that 号 closes after a code's word, points scored, a percent sign before another mark,
// feet and inches, a proportion restated in brackets, a restaurant's last order (L.O.), a plus
// between ages, a fraction before a unit, a sentence's comma after a number, half points scored
// and a range between grouped numbers; beside the neighbours written with the same marks, which
// stay what they are.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/shape_forms.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_marks_test {

std::string chineseSaid(int v) {
  std::string text = testing::spellOut("zh", "%spellout-numbering", v);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  return text;
}

std::string japaneseSaid(int v) { return testing::spellOut("ja", "%spellout-numbering", v); }

struct MarkLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::string (*said)(int);
  std::vector<std::string> before, after;  // words around a lettered number
  std::vector<std::string> digits;         // a code's digits
  std::string scoreWord;                   // 比, 対
};

// A number as a cardinal is said: two thousands are 两千.
std::string chineseCardinal(int v) {
  std::string text = chineseSaid(v);
  if (v >= 2000 && v < 3000) text.replace(0, 3, "两");
  return text;
}

MarkLanguage chinese() {
  return {"zh",
          zh::normalize,
          chineseCardinal,
          {"展位", "登机口", "", "位于"},
          {"。", "号展台", "附近", "，"},
          {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
          "比"};
}

MarkLanguage japanese() {
  return {"ja",
          ja::normalize,
          japaneseSaid,
          {"ブース", "ゲート", "", "東ホール "},
          {"。", "番", "付近", "、"},
          {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
          "対"};
}

std::string capitals(testing::CasePicker& pick, int least, int most) {
  std::string out;
  for (int i = pick(least, most); i > 0; --i) out += static_cast<char>('A' + pick(0, 25));
  return out;
}

template <typename T>
const T& any(testing::CasePicker& pick, const std::vector<T>& list) {
  return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))];
}

// "E-23", "SKU-1234": capitals and one number; codes of more groups keep their marks and digits,
// and a hyphen before letters ("E-mail", "T-シャツ") is a word's.
void checkLetteredNumbers(const MarkLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 60; ++i) {
    const std::string name = capitals(pick, 1, 4), before = any(pick, l.before), after = any(pick, l.after);
    const int number = i % 3 == 0 ? pick(1, 99) : pick(1, 9999);
    // Chinese says three or four digits one by one, as a model's (and as glued to the capitals).
    std::string said = l.said(number);
    if (l.code == std::string("zh") && number >= 100) {
      said.clear();
      for (const char c : std::to_string(number)) said += l.digits[static_cast<size_t>(c - '0')];
    }
    v.push_back({"lettered", before + name + "-" + std::to_string(number) + after, before + name + said + after});
    if (l.code == std::string("zh")) {
      // A group led by a zero is a code's too ("B-007").
      std::string led = "0", ledSaid = l.digits[0];
      for (int k = pick(1, 3); k > 0; --k) {
        const int d = pick(0, 9);
        led += static_cast<char>('0' + d);
        ledSaid += l.digits[static_cast<size_t>(d)];
      }
      v.push_back({"zero-led", before + name + "-" + led + after, before + name + ledSaid + after});
    }
    // Two groups after the capitals are a code's, each digit said.
    const int first = pick(10, 999), second = pick(1, 99);
    // Chinese says a code's hyphens 杠; Japanese leaves the one after the capitals silent and says
    // の between groups, as a number dialled.
    const bool zh = l.code == std::string("zh");
    std::string code = name + (zh ? "杠" : "");
    for (const char c : std::to_string(first)) code += l.digits[static_cast<size_t>(c - '0')];
    code += zh ? "杠" : "の";
    for (const char c : std::to_string(second)) code += l.digits[static_cast<size_t>(c - '0')];
    v.push_back({"code", name + "-" + std::to_string(first) + "-" + std::to_string(second) + "。", code + "。"});
  }
  for (const char* word : {"E-mail", "T-shirt", "X-ray", "Wi-Fi", "Rhine", "Rhesus", "RhD"}) {
    v.push_back({"word", std::string("见") + word + "。", std::string("见") + word + "。"});
  }
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanMarks, ChineseLetteredNumbers) { checkLetteredNumbers(chinese(), 31); }

TEST(HanMarks, JapaneseLetteredNumbers) { checkLetteredNumbers(japanese(), 37); }

// A game's goals, none said 零.
std::string goal(const MarkLanguage& l, int v) { return v == 0 ? std::string("零") : l.said(v); }

// "以27:24战胜", "27:24で勝利": the goals of a game joined by a colon are a score when its result
// follows, though they could be minutes and seconds; a colon elsewhere keeps its clock.
TEST(HanMarks, ScoresWithAColon) {
  testing::CasePicker pick{41};
  for (const auto& [l, results, link] :
       {std::tuple{chinese(),
                   std::vector<std::string>{"战胜对手", "获胜", "击败对手", "不敌对手", "惜败", "力克对手", "落败"},
                   "以"},
        std::tuple{japanese(), std::vector<std::string>{"で勝利", "で敗れた", "で快勝", "で逆転勝ち"}, ""}}) {
    std::vector<testing::Variant> v;
    for (int i = 0; i < 30; ++i) {
      const int a = pick(0, 59), b = pick(0, 59);
      const std::string result = any(pick, results);
      for (const char* colon : {":", "："}) {
        v.push_back({"score", link + std::to_string(a) + colon + std::to_string(b) + result,
                     link + goal(l, a) + l.scoreWord + goal(l, b) + result});
      }
    }
    if (l.code == std::string("zh")) {
      v.push_back({"clock", "10:30开始", "十点三十分开始"});
      v.push_back({"span", "用时27:24", "用时二十七分二十四秒"});
    } else {
      v.push_back({"clock", "10:30に開始", "十時三十分に開始"});
    }
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "Rh(−)", "Rh+", "RhD-": the Rh factor's sign; in Japanese a sign alone in brackets too
// ("尿蛋白(−)", "端子（＋）"), between the words of a run.
TEST(HanMarks, RhFactorAndBracketedSigns) {
  struct Sign {
    const char* written;
    bool plus;
  };
  const std::vector<Sign> signs = {{"+", true}, {"＋", true}, {"-", false}, {"−", false}, {"－", false}};
  const std::vector<std::pair<std::string, std::string>> brackets = {{"", ""}, {"(", ")"}, {"（", "）"}};
  std::vector<testing::Variant> zhCases, jaCases;
  for (const auto& s : signs) {
    for (const auto& [open, close] : brackets) {
      for (const char* d : {"", "D"}) {
        const std::string rh = std::string("Rh") + d + open + s.written + close;
        zhCases.push_back(
            {"rh", "献血者" + rh + "血型", "献血者Rh" + std::string(d) + (s.plus ? "阳性" : "阴性") + "血型"});
        jaCases.push_back(
            {"rh", rh + "のB型血液", "Rh" + std::string(d) + (s.plus ? "プラス" : "マイナス") + "のB型血液"});
      }
      if (open.empty()) continue;
      for (const char* test : {"尿蛋白", "HBs抗原", "端子"}) {
        for (const char* next : {"", "です", "、尿糖"}) {
          jaCases.push_back({"bracketed", test + open + s.written + close + next,
                             test + std::string(s.plus ? "プラス" : "マイナス") + next});
        }
      }
    }
  }
  jaCases.push_back({"bracketed", "尿糖(±)でした", "尿糖プラスマイナスでした"});
  // Brackets around more than a sign, and a sign between numbers, stay what they are.
  jaCases.push_back({"stays", "(+5)", "(プラス五)"});
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// "第1巻〜第12巻": a range mark before an ordinal's 第 is から, whatever the counter.
TEST(HanMarks, JapaneseRangeToAnOrdinal) {
  testing::CasePicker pick{43};
  std::vector<testing::Variant> v;
  const std::vector<std::string> counters = {"巻", "話", "章", "回", "部", "期", "号",
                                             "版", "節", "条", "週", "戦", "集", "弾"};
  for (int i = 0; i < 40; ++i) {
    const std::string counter = any(pick, counters);
    const int a = pick(1, 30), b = a + pick(1, 30);
    for (const char* mark : {"〜", "～"}) {
      v.push_back({"range",
                   "第" + std::to_string(a) + counter + mark + "第" + std::to_string(b) + counter + " 全巻セット",
                   "第" + japaneseSaid(a) + counter + "から第" + japaneseSaid(b) + counter + " 全巻セット"});
    }
  }
  // A wave dash as a word's long vowel stays.
  v.push_back({"stays", "すご〜い第一", "すご〜い第一"});
  testing::expectVariants("ja", v, ja::normalize);
}

// "第1卷～第12卷", "第1巻-第12巻", "第2-3名": a range between ordinals, one 第 or two, with any mark
// of a range; each number said as an ordinal's (no 两).
TEST(HanMarks, RangesBetweenOrdinals) {
  testing::CasePicker pick{59};
  for (const auto& [l, counters, word] :
       {std::tuple{chinese(), std::vector<std::string>{"卷", "集", "章", "名", "条", "节", "期", "届"}, "到"},
        std::tuple{japanese(), std::vector<std::string>{"巻", "話", "章", "位", "条", "節", "期"}, "から"}}) {
    std::vector<testing::Variant> v;
    for (int i = 0; i < 30; ++i) {
      const std::string counter = any(pick, counters);
      const int a = pick(1, 20), b = a + pick(1, 20);
      const std::string saidFrom = "第" + std::string(l.code == std::string("zh") ? chineseSaid(a) : japaneseSaid(a));
      const std::string saidTo = l.code == std::string("zh") ? chineseSaid(b) : japaneseSaid(b);
      for (const char* mark : {"-", "～", "—"}) {
        v.push_back({"two", "第" + std::to_string(a) + counter + mark + "第" + std::to_string(b) + counter + "。",
                     saidFrom + counter + word + "第" + saidTo + counter + "。"});
      }
      v.push_back({"one", "第" + std::to_string(a) + "-" + std::to_string(b) + counter + "。",
                   saidFrom + word + saidTo + counter + "。"});
    }
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "最大心率=220-年龄": after an equals sign a number and a minus or a plus before a word are a
// formula's, however spaced and bracketed; a year before a word ("2019-至今") is no formula.
TEST(HanMarks, FormulasWithWords) {
  testing::CasePicker pick{61};
  struct Words {
    const char *equals, *minus, *plus, *open, *close;
  };
  for (const auto& [l, w, words] :
       {std::tuple{chinese(), Words{"等于", "减", "加", "(", ")"}, std::vector<std::string>{"年龄", "体重", "静息心率"}},
        std::tuple{japanese(), Words{"イコール", "ひく", "たす", "（", "）"}, std::vector<std::string>{"年齢", "体重", "安静時心拍数"}}}) {
    std::vector<testing::Variant> v;
    for (int i = 0; i < 30; ++i) {
      const int number = pick(1, 999);
      const bool minus = pick(0, 2) > 0, spaced = pick(0, 1) == 1, bracketed = pick(0, 1) == 1;
      const std::string sign = minus ? any(pick, std::vector<std::string>{"-", "−", "－"}) : any(pick, std::vector<std::string>{"+", "＋"});
      const std::string gap = spaced ? " " : "", word = any(pick, words);
      const std::string equals = any(pick, std::vector<std::string>{"=", "＝"});
      const std::string open = bracketed ? w.open : "", close = bracketed ? w.close : "";
      v.push_back({"formula", "最大心率" + equals + gap + open + std::to_string(number) + gap + sign + gap + word + close,
                   "最大心率" + std::string(w.equals) + open + l.said(number) + (minus ? w.minus : w.plus) + word + close});
    }
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "80元/2小时": the span an amount is counted per, with its own number (two is 两).
TEST(HanMarks, ChineseAmountPerNumberedSpan) {
  testing::CasePicker pick{47};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 40; ++i) {
    const int amount = pick(3, 999), count = pick(2, 60);
    const std::string span = any(pick, std::vector<std::string>{"小时", "天", "分钟", "周", "个月", "年", "人", "次"});
    const std::string said = count == 2 ? std::string("两") : chineseSaid(count);
    v.push_back({"per", "门票" + std::to_string(amount) + "元/" + std::to_string(count) + span + "。",
                 "门票" + chineseSaid(amount) + "元每" + said + span + "。"});
    v.push_back({"per", "$" + std::to_string(amount) + "/" + std::to_string(count) + span,
                 chineseSaid(amount) + "美元每" + said + span});
  }
  v.push_back({"stays", "门票80元/小时。", "门票八十元每小时。"});
  testing::expectVariants("zh", v, zh::normalize);
}

// "型号为10号": a number that 号 closes after a code's word is counted, neither a code's digits nor
// a day; "得2分": points scored are 两分, a clock's and money's 二分 stay.
TEST(HanMarks, ChineseCountedNumbersAfterTheirWords) {
  testing::CasePicker pick{53};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 30; ++i) {
    const std::string cue = any(pick, std::vector<std::string>{"型号", "电池型号为", "编号", "编号是", "货号："});
    const int number = pick(1, 999);
    for (const char* after : {"", "。", "，可用五天。"}) {
      v.push_back({"numbered", cue + std::to_string(number) + "号" + after, cue + chineseSaid(number) + "号" + after});
    }
  }
  for (const char* verb : {"得", "得了", "获", "拿下", "丢", "失", "扣了", "加", "减", "赢", "罚", "领先", "落后"}) {
    v.push_back({"points", std::string("附加踢") + verb + "2分。", std::string("附加踢") + verb + "两分。"});
  }
  v.push_back({"stays", "3点2分", "三点二分"});
  v.push_back({"stays", "5元3角2分", "五元三角二分"});
  v.push_back({"stays", "2分之1", "二分之一"});
  v.push_back({"stays", "型号为1000", "型号为一零零零"});
  testing::expectVariants("zh", v, zh::normalize);
}

// "(40%)", "10%(8%)", "40%,50%": a percent sign before another mark is said with its number.
TEST(HanMarks, PercentBeforeAMark) {
  testing::CasePicker pick{61};
  for (const auto& [l, percent] : {std::pair{chinese(), true}, std::pair{japanese(), false}}) {
    const auto said = [&, f = l.said](int v) { return percent ? "百分之" + f(v) : f(v) + "パーセント"; };
    std::vector<testing::Variant> v;
    for (int i = 0; i < 20; ++i) {
      const int a = pick(1, 100), b = pick(1, 100);
      const std::string x = std::to_string(a), y = std::to_string(b);
      v.push_back({"bracketed", "(" + x + "%)", "(" + said(a) + ")"});
      v.push_back({"bracketed", "(" + x + "%)" + l.after[0], "(" + said(a) + ")" + l.after[0]});
      v.push_back({"restated", x + "%(" + y + "%)", said(a) + "(" + said(b) + ")"});
      v.push_back({"listed", x + "%," + y + "%", said(a) + "," + said(b)});
      v.push_back({"closing", x + "%!", said(a) + "!"});
    }
    // A sign after a letter is kept as written.
    v.push_back({"stays", "a%(b)", "a%(b)"});
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "7'6"", "6′2″": feet and inches (a board's, a person's height), the inches left unsaid when
// none; a minute's two-digit seconds and an angle's minutes and seconds stay theirs.
TEST(HanMarks, FeetAndInches) {
  testing::CasePicker pick{59};
  for (const auto& [l, foot, inch] : {std::tuple{chinese(), "英尺", "英寸"}, std::tuple{japanese(), "フィート", "インチ"}}) {
    // A count of two alone is 两 before a Chinese unit.
    const auto count = [&, code = l.code, said = l.said](int v) {
      return v == 2 && code == std::string("zh") ? std::string("两") : said(v);
    };
    std::vector<testing::Variant> v;
    for (int i = 0; i < 30; ++i) {
      const int feet = i < 4 ? i + 1 : pick(1, 99), inches = i < 10 ? i : pick(0, 9);
      const std::string said = count(feet) + foot + (inches == 0 ? "" : count(inches) + inch);
      const std::string number = std::to_string(feet), part = std::to_string(inches);
      v.push_back({"ascii", l.before[static_cast<size_t>(i) % l.before.size()] + number + "'" + part + "\"" + l.after[0],
                   l.before[static_cast<size_t>(i) % l.before.size()] + said + l.after[0]});
      const std::string after = any(pick, l.after);
      v.push_back({"primes", number + "\u2032" + part + "\u2033" + after, said + after});
    }
    v.push_back({"span", "5'30\"", "五分三十秒"});
    v.push_back({"span", "3'10\"", "三分十秒"});
    v.push_back({"angle", "35°41'5\"N", "三十五度四十一分五秒N"});
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "4寸(4/10)", "3割（3/10）", "40%(2/5)": a proportion restated in brackets after it is a fraction;
// a bracketed pair after a count or a day stays a date.
TEST(HanMarks, JapaneseRestatedProportions) {
  testing::CasePicker pick{67};
  const auto fraction = [](int a, int b) { return japaneseSaid(b) + "分の" + japaneseSaid(a); };
  std::vector<testing::Variant> v;
  for (int i = 0; i < 20; ++i) {
    const int tenths = pick(1, 9), a = pick(1, 12), b = pick(a, 31);
    const std::string open = i % 2 == 0 ? "(" : "（", close = i % 2 == 0 ? ")" : "）";
    const std::string t = std::to_string(tenths), pair = std::to_string(a) + "/" + std::to_string(b);
    v.push_back({"pitch", "屋根の勾配は" + t + "寸" + open + t + "/10" + close + "です。",
                 "屋根の勾配は" + japaneseSaid(tenths) + "寸" + open + fraction(tenths, 10) + close + "です。"});
    v.push_back({"tenths", "全体の" + t + "割" + open + t + "/10" + close,
                 "全体の" + japaneseSaid(tenths) + "割" + open + fraction(tenths, 10) + close});
    v.push_back({"percent", t + "0%" + open + pair + close,
                 japaneseSaid(tenths * 10) + "パーセント" + open + fraction(a, b) + close});
    // A count, a day or an ordinal before brackets keeps their date.
    const std::string date = japaneseSaid(a) + "月" + japaneseSaid(b) + "日";
    v.push_back({"date", "第" + t + "回" + open + pair + close + "は休み",
                 "第" + japaneseSaid(tenths) + "回" + open + date + close + "は休み"});
    v.push_back({"date", t + "日目" + open + pair + close, japaneseSaid(tenths) + "日目" + open + date + close});
    v.push_back({"date", t + "人" + open + pair + close, japaneseSaid(tenths) + "人" + open + date + close});
  }
  v.push_back({"tenths", "3割5分（35/100）", "三割五分（百分の三十五）"});
  v.push_back({"pitch", "4.5寸(4.5/10)", "四点五寸(十分の四点五)"});
  testing::expectVariants("ja", v, ja::normalize);
}

// "L.O.13:30": a restaurant's last order; words that begin with the same letters stay words.
TEST(HanMarks, JapaneseLastOrder) {
  std::vector<testing::Variant> v;
  for (const char* open : {"", "(", "（", "、"}) {
    for (const char* mark : {"L.O.", "L.O"}) {
      v.push_back({"last order", std::string(open) + mark + "21:30", std::string(open) + "ラストオーダー二十一時三十分"});
    }
    v.push_back({"last order", std::string(open) + "L.O. 20:00", std::string(open) + "ラストオーダー 二十時"});
  }
  for (const char* word : {"LOVE", "LOL", "HELLO.", "XL.O.", "LO", "Lo.", "LOTS."}) {
    v.push_back({"stays", std::string("店名") + word, std::string("店名") + word});
  }
  testing::expectVariants("ja", v, ja::normalize);
}

// "5岁+3岁", "5歳+3歳": a plus between two ages adds them (two children); a plus after an age that
// no age follows is the age and up ("3岁+", "6か月+のお子様").
TEST(HanMarks, AgesAddedOrAndUp) {
  testing::CasePicker pick{71};
  for (const auto& [l, ages, add] :
       {std::tuple{chinese(), std::vector<std::string>{"岁", "周岁", "个月"}, "加"},
        std::tuple{japanese(), std::vector<std::string>{"歳", "才", "か月", "ヶ月"}, "プラス"}}) {
    const bool zh = l.code == std::string("zh");
    const auto count = [&, said = l.said](int v) { return v == 2 && zh ? std::string("两") : said(v); };
    std::vector<testing::Variant> v;
    for (int i = 0; i < 20; ++i) {
      const int a = i < 2 ? 2 : pick(1, 18), b = pick(1, 18);
      const std::string first = any(pick, ages), second = any(pick, ages);
      const std::string plus = i % 3 == 0 ? "＋" : i % 3 == 1 ? "+" : " + ";
      v.push_back({"sum", std::to_string(a) + first + plus + std::to_string(b) + second + l.after[0],
                   count(a) + first + add + count(b) + second + l.after[0]});
      v.push_back({"and up", std::to_string(a) + first + "+" + (zh ? "可用" : "向け"),
                   count(a) + first + "以上" + (zh ? "可用" : "向け")});
    }
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "1/2kg", "1 1/2 kg", "1½kg", "1 1/2杯": a fraction before a unit or a measure word is said as one,
// the denominator first; a pair no fraction is ("12/5kg", a wetsuit's "4/3mm") keeps its slash.
TEST(HanMarks, FractionsBeforeAUnit) {
  testing::CasePicker pick{73};
  for (const auto& [l, units, of, mixed] :
       {std::tuple{chinese(),
                   std::vector<std::pair<std::string, std::string>>{{"kg", "千克"}, {"mm", "毫米"}, {"L", "升"}},
                   "分之", "又"},
        std::tuple{japanese(),
                   std::vector<std::pair<std::string, std::string>>{
                       {"kg", "キログラム"}, {"mm", "ミリメートル"}, {"L", "リットル"}},
                   "分の", "と"}}) {
    const auto said = [&, f = l.said](int a, int b) { return f(b) + of + f(a); };
    std::vector<testing::Variant> v;
    for (int i = 0; i < 30; ++i) {
      const int b = any(pick, std::vector<int>{2, 3, 4, 5, 6, 8, 10, 12, 16}), a = pick(1, b - 1), whole = pick(1, 20);
      const auto& [unit, unitSaid] = any(pick, units);
      const std::string space = i % 2 == 0 ? "" : " ", f = std::to_string(a) + "/" + std::to_string(b);
      v.push_back({"fraction", "加" + f + space + unit + l.after[0], "加" + said(a, b) + unitSaid + l.after[0]});
      v.push_back({"mixed", std::to_string(whole) + " " + f + space + unit,
                   l.said(whole) + mixed + said(a, b) + unitSaid});
    }
    // Before a measure word written in Han too ("1 1/2杯", "2 1/2小时").
    const bool zh = l.code == std::string("zh");
    const std::vector<std::string> words =
        zh ? std::vector<std::string>{"杯", "英寸", "小时", "个"} : std::vector<std::string>{"杯", "時間", "個", "本"};
    for (const auto& word : words) {
      const int a = pick(1, 2), whole = pick(1, 20);
      v.push_back({"word", "加" + std::to_string(whole) + " " + std::to_string(a) + "/3" + word,
                   "加" + l.said(whole) + mixed + said(a, 3) + word});
    }
    v.push_back({"character", "1½kg", l.said(1) + mixed + said(1, 2) + units[0].second});
    v.push_back({"stays", "12/5kg", l.said(12) + "/" + l.said(5) + units[0].second});
    v.push_back({"stays", "4/3mm", l.said(4) + "/" + l.said(3) + units[1].second});
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "早上6:48，4人一组", "3.5，2人": a full-width or an ideographic comma between numbers is the
// sentence's mark, never a decimal mark; the clock or the number before it stays whole.
TEST(HanMarks, SentenceCommaAfterANumber) {
  testing::CasePicker pick{79};
  for (const auto& [l, parts, hour, minute] :
       {std::tuple{chinese(), std::vector<std::string>{"早上", "上午", "下午", "晚上"}, "点", "分"},
        std::tuple{japanese(), std::vector<std::string>{"午前", "午後", "朝", "夜"}, "時", "分"}}) {
    std::vector<testing::Variant> v;
    for (int i = 0; i < 20; ++i) {
      const int h = pick(1, 11), m = pick(10, 59), count = pick(3, 9), a = pick(1, 99), b = pick(1, 9), c = pick(3, 9);
      const std::string part = any(pick, parts), comma = i % 2 == 0 ? "，" : "、";
      v.push_back({"clock", part + std::to_string(h) + ":" + std::to_string(m) + comma + std::to_string(count) + "人",
                   part + (h == 2 && l.code == std::string("zh") ? "两" : l.said(h)) + hour + l.said(m) + minute +
                       comma + l.said(count) + "人"});
      v.push_back({"decimal", std::to_string(a) + "." + std::to_string(b) + comma + std::to_string(c) + "人",
                   l.said(a) + "点" + l.said(b) + comma + l.said(c) + "人"});
      v.push_back({"listed", std::to_string(a) + comma + std::to_string(c) + comma + std::to_string(b),
                   l.said(a) + comma + l.said(c) + comma + l.said(b)});
    }
    // A comma of the Latin kind between digits stays the number's grouping mark.
    v.push_back({"grouped", "1,500人", l.said(1500) + "人"});
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "以2.5-1.5获胜", "1.5-0.5で勝ち": a game of chess scores half points, joined by the score's word
// as whole goals are; a score after the word of a game's result too. A range of decimals before a
// unit stays a range.
TEST(HanMarks, HalfPointScoresAndResults) {
  testing::CasePicker pick{83};
  for (const auto& [l, results, cues, range] :
       {std::tuple{chinese(), std::vector<std::string>{"获胜", "战胜对手", "不敌对手"},
                   std::vector<std::string>{"比赛结果为", "最终结果", "比分为"}, "到"},
        std::tuple{japanese(), std::vector<std::string>{"で勝ち", "で勝利した", "で敗れた", "で引き分け"},
                   std::vector<std::string>{"結果は", "試合結果は", "スコアは"}, "から"}}) {
    const std::string link = l.code == std::string("zh") ? "以" : "";
    std::vector<testing::Variant> v;
    for (int i = 0; i < 20; ++i) {
      const int a = pick(0, 9), b = pick(0, 9), c = pick(0, 20), d = pick(0, 20);
      const std::string result = any(pick, results), cue = any(pick, cues);
      v.push_back({"half", link + std::to_string(a) + ".5-" + std::to_string(b) + ".5" + result,
                   link + goal(l, a) + "点五" + l.scoreWord + goal(l, b) + "点五" + result});
      v.push_back({"cue", cue + std::to_string(c) + "-" + std::to_string(d) + "。",
                   cue + goal(l, c) + l.scoreWord + goal(l, d) + "。"});
      v.push_back({"range", std::to_string(a + 1) + ".5-" + std::to_string(a + 3) + ".5" + "kg",
                   l.said(a + 1) + "点五" + range + l.said(a + 3) + "点五" +
                       (l.code == std::string("zh") ? "千克" : "キログラム")});
    }
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "估价1,200-1,500元", "1,200-1,500円": ends written with their thousands commas, whole or with
// decimals, are a range before a unit or a currency; one such number alone stays one.
TEST(HanMarks, RangesOfGroupedNumbers) {
  testing::CasePicker pick{89};
  for (const auto& [l, words, range] :
       {std::tuple{chinese(), std::vector<std::string>{"元", "美元", "人", "件"}, "到"},
        std::tuple{japanese(), std::vector<std::string>{"円", "人", "件", "ドル"}, "から"}}) {
    std::vector<testing::Variant> v;
    const auto written = [](int v) {
      const std::string low = std::to_string(v % 1000);
      return std::to_string(v / 1000) + "," + std::string(3 - low.size(), '0') + low;
    };
    for (int i = 0; i < 20; ++i) {
      const int a = pick(1000, 8999), b = pick(a + 1, 9999), f = pick(1, 9), g = pick(1, 9);
      const std::string word = any(pick, words), before = i % 2 == 0 ? "估价" : "";
      v.push_back({"whole", before + written(a) + "-" + written(b) + word + "。",
                   before + l.said(a) + range + l.said(b) + word + "。"});
      // Decimals after a thousands of three or more, as a 2 at the head is a cardinal's own.
      const int x = pick(3000, 9999), y = pick(x + 1, 9999);
      v.push_back({"decimal", written(x) + "." + std::to_string(f) + "-" + written(y) + "." + std::to_string(g) + word,
                   l.said(x) + "点" + l.said(f) + range + l.said(y) + "点" + l.said(g) + word});
    }
    v.push_back({"alone", written(4500) + words[0] + "。", l.said(4500) + words[0] + "。"});
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// "4471#", "*123#", "*#06#": keys pressed on a telephone, said key by key with no space between,
// the star and the number sign by the names a line's guidance gives them; a number without a key
// stays a number.
TEST(HanMarks, KeypadKeys) {
  testing::CasePicker pick{4471};
  for (const auto& [l, star, hash, places] :
       {std::tuple{chinese(), "星号", "井号",
                   std::vector<std::pair<std::string, std::string>>{
                       {"拨打", "查询话费。"}, {"请输入", "。"}, {"（", "）"}, {"", ""}}},
        std::tuple{japanese(), "米印", "シャープ",
                   std::vector<std::pair<std::string, std::string>>{
                       {"", "を押してください。"}, {"入館コードは", "です。"}, {"（", "）"}, {"", ""}}}}) {
    std::vector<testing::Variant> v;
    for (auto [written, said] : testing::keypadCases(pick, 24, l.digits, star, hash, places)) {
      std::erase(said, ' ');
      v.push_back({"keys", written, said});
    }
    const int n = pick(1000, 9999);
    v.push_back({"number", places[1].first + std::to_string(n) + places[1].second,
                 places[1].first + l.said(n) + places[1].second});
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// A plus between two words with spaces around it joins them as a glued one does (加, プラス), the
// spaces dropped; after an age it stays the age and up.
TEST(HanMarks, SpacedPlusBetweenWords) {
  for (const auto& [l, plus, pairs] : {std::tuple{chinese(), "加",
                                                  std::vector<std::pair<std::string, std::string>>{
                                                      {"门票", "午餐"}, {"剪发", "染发"}, {"机票", "酒店"}}},
                                       std::tuple{japanese(), "プラス",
                                                  std::vector<std::pair<std::string, std::string>>{
                                                      {"入場券", "昼食"}, {"カット", "カラー"}, {"宿泊", "朝食"}}}}) {
    std::vector<testing::Variant> v;
    for (const auto& [a, b] : pairs) {
      for (const char* spaces : {" ", "  "}) {
        v.push_back({"plus", a + spaces + "+" + spaces + b + "。", a + plus + b + "。"});
        v.push_back({"plus", a + "+" + spaces + b, a + plus + b});
      }
    }
    testing::expectVariants(l.code, v, l.normalize);
  }
}

// A range of sizes in letters, the smaller first, is said with the range's word whatever dash joins
// it; a Latin word's hyphen stays.
TEST(HanMarks, RangeOfSizesInLetters) {
  const std::vector<std::string> sizes = {"XS", "S", "M", "L", "XL", "XXL", "3XL"};
  const std::vector<std::string> dashes = {"-", "–", "—", "～", "〜", "~"};
  for (const auto& [code, normalize, word, before, after] :
       std::vector<std::tuple<const char*, std::string (*)(std::string_view), std::string, std::string, std::string>>{
           {"zh", zh::normalize, "到", "尺码", "，颜色多。"}, {"ja", ja::normalize, "から", "サイズは", "です。"}}) {
    std::vector<testing::Variant> v;
    for (size_t i = 0; i + 1 < sizes.size(); ++i) {
      for (size_t j = i + 1; j < sizes.size(); ++j) {
        if (sizes[i] == "XXL" && sizes[j] == "3XL") continue;  // one size
        const std::string& dash = dashes[(i + j) % dashes.size()];
        v.push_back(
            {"sizes", before + sizes[i] + dash + sizes[j] + after, before + sizes[i] + word + sizes[j] + after});
      }
    }
    v.push_back({"stays", "T-shirt", "T-shirt"});
    testing::expectVariants(code, v, normalize);
  }
}

}  // namespace han_marks_test
}  // namespace
}  // namespace normwright::grammar
