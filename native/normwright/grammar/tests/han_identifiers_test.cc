// Numbers that name a thing, in Chinese and Japanese: codes after the word that names them, said
// as codes (digits one by one, capitals as written, a hyphen 杠 in Chinese, の between groups and
// silent after capitals in Japanese), beside the ranges, fractions and dates written with the same
// marks, which stay what they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_identifiers_test {

struct IdentifierLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::vector<std::string> digits;     // the digits as a code says them
  std::vector<std::string> cues;       // words that name a code, with any word joining them
  std::string rangeWord;               // 到, から
  std::string fraction;                // 分之, 分の
  std::string (*said)(int);            // a number as said
  std::string slash;                   // said for a code's slash
  std::string hyphen;                  // said for a code's hyphen
  std::string hyphenAfterCapitals;     // said for a hyphen right after capitals
  // Words after which capitals, a hyphen and three or four digits are a model's, said digit by
  // digit; in Chinese they are so after any word or none.
  std::vector<std::string> modelCues;
  bool modelsEverywhere;
};

std::string chineseSaid(int v) {
  std::string text = testing::spellOut("zh", "%spellout-numbering", v);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  return text;
}

std::string japaneseSaid(int v) { return testing::spellOut("ja", "%spellout-numbering", v); }

IdentifierLanguage chinese() {
  return {"zh",
          zh::normalize,
          {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
          {"保单号", "您的保单号为", "案号", "合同编号：", "运单号", "快递单号", "发票号码", "序列号", "批号", "工单号",
           "证书编号", "芯片编号", "贷款编号", "档案号"},
          "到",
          "分之",
          chineseSaid,
          "斜杠",
          "杠",
          "杠",
          {"型号", "型号为", "货号", "零件号：", "机型"},
          true};
}

IdentifierLanguage japanese() {
  return {"ja",
          ja::normalize,
          {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
          {"証券番号は", "契約番号", "追跡番号：", "事件番号", "伝票番号は", "製造番号", "シリアル番号", "チケット番号",
           "部品番号", "登録番号は", "製品番号"},
          "から",
          "分の",
          japaneseSaid,
          "スラッシュ",
          "の",
          "",
          {"型番", "型番は", "品番：", "型式", "製品番号", "部品番号"},
          false};
}

std::string letters(testing::CasePicker& pick, int least, int most) {
  std::string out;
  for (int i = pick(least, most); i > 0; --i) out += static_cast<char>('A' + pick(0, 25));
  return out;
}

std::string digitRun(testing::CasePicker& pick, int least, int most) {
  std::string out;
  for (int i = pick(least, most); i > 0; --i) out += static_cast<char>('0' + pick(0, 9));
  return out;
}

// A code as written, and as said: its digits by `digits`, everything else as written.
struct Code {
  std::string written, spoken;
};

Code code(const IdentifierLanguage& l, const std::string& written) {
  Code c{written, ""};
  char before = 0;
  for (const char ch : written) {
    c.spoken += ch >= '0' && ch <= '9' ? l.digits[static_cast<size_t>(ch - '0')]
                : ch == '/'            ? l.slash
                : ch == '-' && std::isupper(static_cast<unsigned char>(before)) ? l.hyphenAfterCapitals
                : ch == '-'                                                     ? l.hyphen
                                                                                : std::string(1, ch);
    before = ch;
  }
  return c;
}

// The shapes codes take: capitals joined to digit groups by hyphens, three or more hyphen groups,
// a parcel's spaced groups, a postal item's capitals around nine digits, a year and a sequence, a
// number and a year after a slash, digits alone.
std::string codeShape(testing::CasePicker& pick, int shape) {
  switch (shape) {
    case 0: return letters(pick, 1, 3) + "-" + digitRun(pick, 3, 5) + "-" + digitRun(pick, 2, 4);
    case 1: return digitRun(pick, 2, 4) + "-" + digitRun(pick, 2, 4) + "-" + digitRun(pick, 2, 4) + "-" + letters(pick, 1, 2);
    case 2: return "1Z " + digitRun(pick, 3, 3) + " " + letters(pick, 2, 2) + digitRun(pick, 1, 1) + " " + digitRun(pick, 2, 2) +
                   " " + digitRun(pick, 4, 4) + " " + digitRun(pick, 4, 4);
    case 3: return letters(pick, 2, 2) + digitRun(pick, 9, 9) + letters(pick, 2, 2);
    case 4: return std::to_string(pick(1990, 2030)) + "/0" + digitRun(pick, 3, 4);
    case 5: return std::to_string(pick(1, 999)) + "/" + std::to_string(pick(10, 29));
    default: return std::to_string(pick(1, 9)) + digitRun(pick, 5, 11);
  }
}

void checkIdentifiers(const IdentifierLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  const auto any = [&](const auto& list) { return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))]; };
  for (int i = 0; i < 30; ++i) {
    for (int shape = 0; shape < 7; ++shape) {
      const std::string cue = any(l.cues);
      const Code c = code(l, codeShape(pick, shape));
      v.push_back({"named", cue + c.written + "。", cue + c.spoken + "。"});
    }
    // Capitals and one group of five digits or more are a code ("予約番号はR-58213"), with its word
    // or without.
    const Code single = code(l, letters(pick, 1, 3) + "-" + digitRun(pick, 5, 8));
    const std::string singleCue = any(l.cues);
    v.push_back({"single group", singleCue + single.written + "、", singleCue + single.spoken + "、"});
    v.push_back({"single group", "见" + single.written + "。", "见" + single.spoken + "。"});
    // Capitals and one group of up to four digits are a name and its number, the hyphen unsaid;
    // a model's three or four digits are said one by one, as they are glued to its capitals.
    const int counted = pick(3000, 9999), model = pick(100, 9999), small = pick(1, 99);
    const std::string name = letters(pick, 1, 4), cue = any(l.cues), modelCue = any(l.modelCues);
    const bool modelAfterCue =
        l.modelsEverywhere ||
        std::any_of(l.modelCues.begin(), l.modelCues.end(), [&](const std::string& m) { return cue.starts_with(m); });
    v.push_back({"counted", cue + name + "-" + std::to_string(counted) + "。",
                 cue + name + (modelAfterCue ? code(l, std::to_string(counted)).spoken : l.said(counted)) + "。"});
    v.push_back({"model", modelCue + name + "-" + std::to_string(model) + "，",
                 modelCue + name + code(l, std::to_string(model)).spoken + "，"});
    const std::string these = l.modelsEverywhere ? "这台" : "この";
    v.push_back({"model", these + name + "-" + std::to_string(model) + "，",
                 these + name + (l.modelsEverywhere ? code(l, std::to_string(model)).spoken : l.said(model)) + "，"});
    // One or two digits are a number wherever they stand ("F-16").
    v.push_back(
        {"stays", modelCue + name + "-" + std::to_string(small) + "，", modelCue + name + l.said(small) + "，"});
    // Without a word, capitals glued to digits and hyphened to more digits are a code ("B2-156",
    // "BX20240611-07"), no range.
    const Code glued = code(l, letters(pick, 1, 1) + digitRun(pick, 1, 8) + "-" + digitRun(pick, 1, 4));
    v.push_back({"glued", "车位" + glued.written + "，", "车位" + glued.spoken + "，"});
    v.push_back({"glued", glued.written + "。", glued.spoken + "。"});
    // Capitals and digits glued in three runs, one of three digits or more, are a serial with a
    // word or without: every digit said, no unit or number read inside ("5CG1234XYZ", "3M8812").
    const Code serial =
        code(l, i % 2 ? digitRun(pick, 1, 2) + letters(pick, 1, 3) + digitRun(pick, 3, 5) + letters(pick, 0, 3)
                      : letters(pick, 1, 3) + digitRun(pick, 3, 5) + letters(pick, 1, 3));
    v.push_back({"serial", "见" + serial.written + "。", "见" + serial.spoken + "。"});
    v.push_back({"serial", cue + serial.written + "。", cue + serial.spoken + "。"});
    // Without a word, a year and a sequence with its leading zero is a code too.
    const Code sequence = code(l, codeShape(pick, 4));
    v.push_back({"sequence", "见" + sequence.written + "。", "见" + sequence.spoken + "。"});
    // What stays: a range, a fraction and a full date written with the same marks.
    const int a = pick(1, 50), b = a + pick(1, 50);
    v.push_back({"stays", "约" + std::to_string(a) + "-" + std::to_string(b) + "。",
                 "约" + l.said(a) + l.rangeWord + l.said(b) + "。"});
    const int num = pick(1, 8), den = num + pick(1, 9);
    v.push_back({"stays", "约" + std::to_string(num) + "/" + std::to_string(den) + "。",
                 "约" + l.said(den) + l.fraction + l.said(num) + "。"});
  }
  // An aircraft's model after its maker, its series after a hyphen: the model digit by digit, the
  // series a number, no range ("波音737-800" 七三七八百); without a maker it stays a range.
  for (int i = 0; i < 12; ++i) {
    const std::string maker = l.modelsEverywhere ? (i % 2 ? "波音" : "空客") : (i % 2 ? "ボーイング" : "エアバス");
    const std::string model = (i % 3 ? "" : "A") + std::to_string(pick(100, 999));
    const int series = i % 2 ? pick(1, 9) * 100 : pick(1, 999);
    v.push_back({"aircraft", maker + model + "-" + std::to_string(series) + "。",
                 maker + code(l, model).spoken + l.said(series) + "。"});
  }
  v.push_back({"stays", "约737-800。", "约" + l.said(737) + l.rangeWord + l.said(800) + "。"});
  // Volts and amperes glued, and a formula's small counts, are no serial.
  const bool zh = l.modelsEverywhere;
  v.push_back({"stays", "输出354V49A。", zh ? "输出三百五十四伏四十九安。" : "输出三百五十四ボルト四十九アンペア。"});
  v.push_back({"stays", "C2H5OH。", zh ? "C二H五OH。" : "C2H5OH。"});
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanIdentifiers, ChineseCodesAfterTheirWords) { checkIdentifiers(chinese(), 91); }

TEST(HanIdentifiers, JapaneseCodesAfterTheirWords) { checkIdentifiers(japanese(), 93); }

// A serial's word written with No. or as S/N names a code as シリアル番号 does: the word as it is
// read, the code digit by digit; counts and prices after other words stay numbers.
TEST(HanIdentifiers, JapaneseSerialWordsWithNoAndSlash) {
  const IdentifierLanguage l = japanese();
  testing::CasePicker pick{97};
  const std::vector<std::pair<std::string, std::string>> words = {{"シリアルNo.", "シリアルナンバー"},
                                                                  {"シリアルNo", "シリアルナンバー"},
                                                                  {"シリアルNO.", "シリアルナンバー"},
                                                                  {"製造No.", "製造ナンバー"},
                                                                  {"S/N", "エスエヌ"}};
  const std::vector<std::string> links = {"", "は", "：", ": ", "は "};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 40; ++i) {
    const auto& [written, said] = words[static_cast<size_t>(i) % words.size()];
    const std::string& link = links[static_cast<size_t>(pick(0, static_cast<int>(links.size()) - 1))];
    const Code serial = code(l, i % 3 ? std::to_string(pick(1, 9)) + digitRun(pick, 4, 11) : codeShape(pick, i % 7));
    v.push_back({"serial", written + link + serial.written + "です。", said + link + serial.spoken + "です。"});
    v.push_back(
        {"serial", "本体の" + written + link + serial.written + "、", "本体の" + said + link + serial.spoken + "、"});
    const int count = pick(10000, 999999);
    v.push_back({"stays", "価格は" + std::to_string(count) + "円です", "価格は" + l.said(count) + "円です"});
    v.push_back({"stays", "参加者は" + std::to_string(count) + "人", "参加者は" + l.said(count) + "人"});
  }
  testing::expectVariants(l.code, v, l.normalize);
}

}  // namespace han_identifiers_test
}  // namespace
}  // namespace normwright::grammar
