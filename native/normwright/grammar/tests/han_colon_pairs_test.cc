// Numbers joined by a colon in Chinese and Japanese, read by what they are: a ratio where its
// shape or a word of proportion says so, a span after a step that is timed or before a verb of
// lasting, and a time of day everywhere else.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_colon_pairs_test {

struct ColonLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::function<std::string(int)> said;  // a number as said
  std::function<std::string(int)> lead;  // a span's first number, which counts (两分)
  std::string ratio;                     // 比, 対
  std::string point;                     // 点
  std::string hoursWord, hoursMinutes;   // 小时 and 分钟, 時間 and 分
  std::string clockHour;                 // 点, 時
  std::vector<std::string> ratioBefore;  // a ratio follows them, with any word joining them
  std::vector<std::string> ratioAfter;   // a ratio stands before them
  std::vector<std::string> steps;        // a timed step: minutes and seconds follow
  std::vector<std::string> shown;        // a programme or a print: hours and minutes follow
  std::vector<std::string> lasting;      // a verb of lasting after the span
  std::string numbered;                  // a track, its number and a link before the span
  std::string link;                      // は, 为
  std::string hourUnit;                  // 小时, 時間
  std::vector<std::pair<std::string, std::string>> clocks;  // words around a time of day that stays
};

std::string chineseNumber(int v) {
  std::string text = testing::spellOut("zh", "%spellout-numbering", v);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  return text;
}

ColonLanguage chinese() {
  return {"zh", zh::normalize, chineseNumber, [](int v) { return v == 2 ? std::string("两") : chineseNumber(v); },
          "比", "点", "小时", "分钟", "点",
          {"粉水比", "粉水比为", "水灰比是", "宽高比", "长宽比约", "信噪比为", "混合比", "比例", "比例为", "比例尺",
           "配比约为", "赔率"},
          {"的比例", "的比例调配", "混合", "稀释", "兑水", "的配比"},
          {"萃取时间约为", "萃取", "冲泡时间", "闷蒸", "浸泡时长为", "加热", "演奏时长"},
          {"程序时长为", "剩余时间", "打印时间：", "预计打印时间"},
          {},
          "曲目", "为", "小时",
          {{"会议", "开始"}, {"他比", "晚到"}, {"下午", "见"}, {"于", "接警"}, {"每天", "开门"}}};
}

ColonLanguage japanese() {
  const auto said = [](int v) { return testing::spellOut("ja", "%spellout-numbering", v); };
  return {"ja", ja::normalize, said, said, "対", "点", "時間", "分", "時",
          {"比率は", "割合は", "配合比", "混合比は", "縮尺", "縮尺は", "比は約", "オッズは", "アスペクト比"},
          {"の割合", "で混ぜる", "で混ぜて", "で希釈した", "に薄める", "の縮尺"},
          {"抽出時間は", "抽出", "蒸らしは", "加熱時間", "演奏時間は", "第一楽章は"},
          {"残り時間は", "造形時間の見積もりは", "印刷時間は", "プリント時間"},
          {"かかる", "かかった", "かかります", "かかって", "を要する"},
          "トラック", "は", "時間",
          {{"会議は", "開始"}, {"", "発の電車"}, {"午後", "に集合"}, {"受付は", "まで"}}};
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A side of a ratio with a fraction: "2.5" said 二点五.
struct Side {
  std::string written, spoken;
};

Side decimal(const ColonLanguage& l, testing::CasePicker& pick, int most) {
  const int whole = pick(0, most), tenth = pick(1, 9);
  return {std::to_string(whole) + "." + std::to_string(tenth), (whole == 0 ? "零" : l.said(whole)) + l.point + l.said(tenth)};
}

// A ratio that no clock or stopwatch writes: its second number of one digit, of sixty and up or of
// three digits and more, a fraction, a spaced colon, three numbers.
Side ratioByShape(const ColonLanguage& l, testing::CasePicker& pick) {
  const int a = pick(1, 99);
  const auto joined = [&](const std::string& written, const std::string& second, const std::string& spokenSecond) {
    return Side{std::to_string(a) + written + second, l.said(a) + l.ratio + spokenSecond};
  };
  switch (pick(0, 6)) {
    case 0: {
      const int b = pick(0, 9);
      return joined(":", std::to_string(b), l.said(b));
    }
    case 1: {
      const int b = pick(60, 99);
      return joined(":", std::to_string(b), l.said(b));
    }
    case 2: {
      const int b = pick(100, 99999);
      return joined(":", std::to_string(b), l.said(b));
    }
    case 3: {
      const Side b = decimal(l, pick, 9);
      return joined(":", b.written, b.spoken);
    }
    case 4: {
      const int b = pick(1, 999);
      return joined(" : ", std::to_string(b), l.said(b));
    }
    case 5: {
      const Side first = decimal(l, pick, 9);
      const int b = pick(1, 20);
      return {first.written + ":" + std::to_string(b), first.spoken + l.ratio + l.said(b)};
    }
    default: {
      const int b = pick(1, 9), c = pick(1, 9);
      return joined(":", std::to_string(b) + ":" + std::to_string(c), l.said(b) + l.ratio + l.said(c));
    }
  }
}

std::string clockSaid(const ColonLanguage& l, int h, int m) {
  const std::string hour = l.code == std::string("zh") && h == 2 ? "两" : h == 0 ? "零" : l.said(h);
  return hour + l.clockHour + (m == 0 ? "" : l.said(m) + "分");
}

void checkColonPairs(const ColonLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  const auto any = [&](const auto& list) { return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))]; };
  for (int i = 0; i < 40; ++i) {
    // A ratio by its shape alone, mid-sentence, and any ratio after or before a word of proportion,
    // minutes and all ("1:15", "1:50").
    const Side shaped = ratioByShape(l, pick);
    v.push_back({"shape", "今天" + shaped.written + "。", "今天" + shaped.spoken + "。"});
    const int a = pick(1, 9), b = pick(10, 59);
    const std::string pair = std::to_string(a) + ":" + std::to_string(b), pairSaid = l.said(a) + l.ratio + l.said(b);
    const std::string before = any(l.ratioBefore), after = any(l.ratioAfter);
    v.push_back({"word", before + pair + "。", before + pairSaid + "。"});
    v.push_back({"word", before + shaped.written, before + shaped.spoken});
    v.push_back({"word", "按" + pair + after, "按" + pairSaid + after});
    // A timed step: minutes and seconds, a zero minute unsaid; hours and minutes after a programme
    // or a print, and after a step with an hour unit.
    const int m = pick(1, 59), s = pick(1, 59), h = pick(1, 12);
    const std::string ms = std::to_string(m) + ":" + two(s), msSaid = l.lead(m) + "分" + l.said(s) + "秒";
    const std::string step = any(l.steps);
    v.push_back({"step", step + ms + "。", step + msSaid + "。"});
    v.push_back({"step", step + "0:" + two(s) + "。", step + l.said(s) + "秒。"});
    const std::string hm = std::to_string(h) + ":" + two(m), hmSaid = l.lead(h) + l.hoursWord + l.said(m) + l.hoursMinutes;
    v.push_back({"unit", step + hm + l.hourUnit + "。", step + hmSaid + "。"});
    const std::string shown = any(l.shown);
    v.push_back({"shown", shown + hm + "。", shown + hmSaid + "。"});
    v.push_back({"shown", shown + hm + ":" + two(s) + "。",
                 shown + l.lead(h) + l.hoursWord + l.said(m) + "分" + l.said(s) + "秒。"});
    // A track's number before its length; a verb of lasting after a span, in its inflections.
    const int track = pick(1, 20);
    v.push_back({"track", l.numbered + std::to_string(track) + l.link + ms + "。",
                 l.numbered + l.said(track) + l.link + msSaid + "。"});
    if (!l.lasting.empty()) {
      const std::string lasting = any(l.lasting);
      v.push_back({"lasting", "第一楽章が" + ms + lasting, "第一楽章が" + msSaid + lasting});
    }
    // A time of day stays one where nothing says otherwise.
    const auto& [open, close] = any(l.clocks);
    const int hour = pick(0, 23), minute = pick(0, 59);
    v.push_back({"clock", open + std::to_string(hour) + ":" + two(minute) + close, open + clockSaid(l, hour, minute) + close});
  }
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanColonPairs, ChineseRatiosSpansAndTheTimesThatStay) { checkColonPairs(chinese(), 141); }

TEST(HanColonPairs, JapaneseRatiosSpansAndTheTimesThatStay) { checkColonPairs(japanese(), 143); }

}  // namespace han_colon_pairs_test
}  // namespace
}  // namespace normwright::grammar
