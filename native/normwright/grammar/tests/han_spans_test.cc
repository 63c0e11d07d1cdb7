// Spans of time written like a time of day, in Chinese and Japanese: every form a stopwatch
// writes, told by the words around it, beside the times of day, ratios and scores that stay.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/span_forms.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_spans_test {

// How a language says a span and a time of day, and the words of its text around them.
struct SpanLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::function<std::string(int)> said;  // a number as said
  std::function<std::string(int)> lead;  // the first number of a span, which counts (两小时)
  std::string hoursWord;                 // 小时, 時間
  std::string hoursMinutes;              // minutes after hours without seconds: 分钟, 分
  bool pointAfterSeconds;                // 四十二秒六, not 四十二点六秒
  std::string clockHour;                 // 点, 時
  std::vector<std::string> before;       // words a span follows, with any word joining them
  std::vector<std::pair<std::string, std::string>> after;  // text after a span, as written and said
  std::string hourUnit, minuteUnit;      // a unit of hours and one of minutes after the span
  std::pair<std::string, std::string> per;  // "/公里" and 每公里
  std::vector<std::string> work;         // overtime, leave: hours and minutes follow
  std::string rest;                      // a break: minutes of an hour follow ("0:45")
  std::string plus;                      // said for its sign
  std::string title;                     // a line's text after its timestamp
  std::string meeting, starts;           // "会议", "开始": a time of day between them
  std::string afternoon;                 // 下午: a time of day after it
  std::string dayHours;                  // the hours of a working day, read as times of day
  std::string ratioWord;                 // 比, 対
  std::vector<std::string> spanWords;    // any form of a span follows them (sport, media, calls, timers, tracks)
  std::vector<std::string> spanAfter;    // any form of a span stands before them ("持续", "かかる")
  std::string frameWord, zeroFrames;     // a timecode's frames: 帧, フレーム; 零, ゼロ
  std::string minus;                     // said for a minus sign
};

const std::vector<std::string> kDigitWords = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

std::string chineseNumber(int v) {
  std::string text = testing::spellOut("zh", "%spellout-numbering", v);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  return text;
}

SpanLanguage chinese() {
  return {"zh",
          zh::normalize,
          chineseNumber,
          [](int v) { return v == 2 ? std::string("两") : chineseNumber(v); },
          "小时",
          "分钟",
          false,
          "点",
          {"用时", "配速", "圈速", "时长", "通话", "成绩为", "耗时仅", "片长", "分段用时", "配速稳定在", "每组",
           "完赛时间：", "故障持续了", "整张专辑", "把定时器设为", "半马PB是", "个人最好成绩为", "目标是跑进"},
          {{"完赛。", "完赛。"}, {"的成绩夺冠", "的成绩夺冠"}, {"跑完全程", "跑完全程"}},
          "小时",
          " min",
          {"/公里", "每公里"},
          {"加班", "工时", "调休"},
          "午休",
          "加",
          " 听众问答",
          "会议",
          "开始",
          "下午",
          "营业时间",
          "比",
          {"用时",   "配速",       "圈速",       "成绩为",   "片长", "全长",   "通话时长", "时长约",
           "倒计时", "计时器设为", "专辑",       "第一首歌", "单曲", "视频",   "播客",     "节目",
           "持续了", "故障持续",   "停电持续了", "间歇",     "每组", "纪录是", "净成绩"},
          {"完赛", "的成绩", "的时长"},
          "帧",
          "零",
          "负"};
}

SpanLanguage japanese() {
  const auto said = [](int v) { return testing::spellOut("ja", "%spellout-numbering", v); };
  return {"ja",
          ja::normalize,
          said,
          said,
          "時間",
          "分",
          true,
          "時",
          {"タイム", "ペース", "ラップ", "通過は", "再生時間", "通話時間", "記録は", "所要時間は", "キロ",
           "自己ベストは約", "タイマーを", "PBは", "目標タイムは"},
          {{"サークル。", "サークル。"},
           {"で完走した。", "で完走した。"},
           {"ごとに出発", "ごとに出発"},
           {"続き、", "続き、"}},
          "時間",
          " min",
          {"/km", "毎キロメートル"},
          {"残業", "代休があと", "実働"},
          "休憩は",
          "プラス",
          " リスナーからの質問",
          "会議は",
          "開始",
          "午後",
          "コアタイムは",
          "対",
          {"タイム", "ペース", "ラップ", "記録は", "再生時間は", "通話時間", "所要時間は", "タイマーを", "曲目は",
           "アルバム全体では", "動画は", "番組は", "インターバル", "レスト", "区間", "自己ベストは", "経過時間"},
          {"で完走", "続いた", "かかった", "経過"},
          "フレーム",
          "ゼロ",
          "マイナス"};
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// The written forms of one span and how it is said.
struct Span {
  std::string written, spoken;
};

std::string seconds(const SpanLanguage& l, int s) { return s == 0 ? "" : l.said(s) + "秒"; }

std::string minutesSaid(const SpanLanguage& l, int m) { return m == 0 ? "" : l.said(m) + "分"; }

// "5:30", "05:30", "47:30", with a fraction "1:42.6" (or "13:05,62" where `comma`).
Span minutesAndSeconds(const SpanLanguage& l, testing::CasePicker& pick, bool comma) {
  const int m = pick(0, 99), s = pick(m == 0 ? 1 : 0, 59);
  const std::string lead = m < 10 && pick(0, 1) ? two(m) : std::to_string(m);
  Span span{lead + ":" + two(s), (m == 0 ? "" : l.lead(m) + "分") + seconds(l, s)};
  if (pick(0, 2) == 0) {
    std::string fraction;
    for (int i = pick(1, 2); i > 0; --i) fraction += static_cast<char>('0' + pick(0, 9));
    span.written += (comma && pick(0, 1) ? "," : ".") + fraction;
    const std::string digits = testing::digitsSaid(fraction, kDigitWords);
    span.spoken = (m == 0 ? "" : l.lead(m) + "分") +
                  (l.pointAfterSeconds ? l.said(s) + "秒" + digits : (s == 0 ? "零" : l.said(s)) + "点" + digits + "秒");
    if (l.pointAfterSeconds && s == 0) span.spoken = (m == 0 ? "" : l.lead(m) + "分") + "零秒" + digits;
  }
  return span;
}

// "2:15:08", "01:03:10": the hours below `most`, zero hours unsaid.
Span hoursMinutesSeconds(const SpanLanguage& l, testing::CasePicker& pick, int most) {
  const int h = pick(0, most), m = pick(1, 59), s = pick(0, 59);
  const std::string hours = h < 10 && pick(0, 1) ? two(h) : std::to_string(h);
  return {hours + ":" + two(m) + ":" + two(s), (h == 0 ? "" : l.lead(h) + l.hoursWord) + minutesSaid(l, m) + seconds(l, s)};
}

// "2:15": hours and minutes.
Span hoursAndMinutes(const SpanLanguage& l, testing::CasePicker& pick) {
  const int h = pick(1, 12), m = pick(1, 59);
  return {std::to_string(h) + ":" + two(m), l.lead(h) + l.hoursWord + l.said(m) + l.hoursMinutes};
}

// "5'30"", "52'14", "5′30″".
Span primes(const SpanLanguage& l, testing::CasePicker& pick) {
  const int m = pick(1, 59), s = pick(1, 59);
  static const std::vector<std::pair<std::string, std::string>> marks = {{"'", "\""}, {"'", ""}, {"′", "″"}, {"'", "''"}};
  const auto& [prime, second] = marks[static_cast<size_t>(pick(0, 3))];
  return {std::to_string(m) + prime + two(s) + second, l.lead(m) + "分" + l.said(s) + "秒"};
}

std::string clock(const SpanLanguage& l, int h, int m, int s = 0) {
  const std::string hour = l.code == std::string("zh") && h == 2 ? "两" : l.said(h);
  return hour + l.clockHour + l.said(m) + "分" + seconds(l, s);
}

void checkSpans(const SpanLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  const auto any = [&](const auto& list) { return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))]; };
  for (int i = 0; i < 40; ++i) {
    // After a word of sport, media or work, in every form and with text on either side.
    for (const Span& span : {minutesAndSeconds(l, pick, true), hoursMinutesSeconds(l, pick, 23), primes(l, pick)}) {
      const std::string word = any(l.before);
      v.push_back({"before", word + span.written, word + span.spoken});
      v.push_back({"before", "今天" + word + span.written + "。", "今天" + word + span.spoken + "。"});
    }
    // Before the end of a race, a swim's cycle or a unit, and per a distance.
    const Span span = minutesAndSeconds(l, pick, false), hours = hoursMinutesSeconds(l, pick, 9);
    const auto& [after, afterSaid] = any(l.after);
    v.push_back({"after", span.written + after, span.spoken + afterSaid});
    v.push_back({"after", hours.written + after, hours.spoken + afterSaid});
    v.push_back({"per", span.written + l.per.first, span.spoken + l.per.second});
    const Span worked = hoursAndMinutes(l, pick), short_ = minutesAndSeconds(l, pick, false);
    v.push_back({"unit", worked.written + l.hourUnit, worked.spoken});
    v.push_back({"unit", short_.written + l.minuteUnit, short_.spoken});
    const std::string work = any(l.work);
    v.push_back({"work", work + worked.written, work + worked.spoken});
    v.push_back({"work", work + "+" + worked.written, work + l.plus + worked.spoken});
    const int breakMinutes = pick(1, 59);
    v.push_back({"break", l.rest + "0:" + two(breakMinutes) + "。", l.rest + l.said(breakMinutes) + l.hoursMinutes + "。"});
    // A recording's place: in brackets, or at a line's start before the line's text.
    const Span place = hoursMinutesSeconds(l, pick, 9);
    v.push_back({"place", "[" + place.written + "]" + l.title, "[" + place.spoken + "]" + l.title});
    v.push_back({"place", "(" + place.written + ")" + l.title, "(" + place.spoken + ")" + l.title});
    v.push_back({"place", place.written + l.title, place.spoken + l.title});
    v.push_back({"place", "1\n" + place.written + l.title, l.said(1) + "\n" + place.spoken + l.title});
    // Where no word tells a span, a time of day stays one: after its words, alone, at a line's
    // start with hours a clock has past ten, and a ratio or a score stays one.
    const int h = pick(10, 23), m = pick(1, 59), s = pick(1, 59), small = pick(1, 11);
    const std::string hm = std::to_string(h) + ":" + two(m), hms = hm + ":" + two(s);
    v.push_back({"clock", l.meeting + hm + l.starts, l.meeting + clock(l, h, m) + l.starts});
    v.push_back({"clock", l.afternoon + std::to_string(small) + ":" + two(m), l.afternoon + clock(l, small, m)});
    v.push_back({"clock", hms + l.title, clock(l, h, m, s) + l.title});
    v.push_back({"clock", l.rest + hm + l.starts, l.rest + clock(l, h, m) + l.starts});
    const int early = pick(1, 9);
    v.push_back({"clock", two(early) + ":" + two(m) + ":" + two(s), clock(l, early, m, s)});
    // In running text the same digits and the space after them are a time of day.
    v.push_back({"clock", l.meeting + " " + std::to_string(early) + ":" + two(m) + ":" + two(s) + l.title,
                 l.meeting + " " + clock(l, early, m, s) + l.title});
    v.push_back({"clock", l.meeting + " " + two(early) + ":" + two(m) + ":" + two(s) + l.title,
                 l.meeting + " " + clock(l, early, m, s) + l.title});
    v.push_back({"clock", l.meeting + std::to_string(small) + ":" + two(m), l.meeting + clock(l, small, m)});
    const int from = pick(7, 11), to = pick(13, 19);
    v.push_back({"clock", l.dayHours + std::to_string(from) + ":00~" + std::to_string(to) + ":" + two(m),
                 l.dayHours + l.said(from) + l.clockHour + (l.code == std::string("zh") ? "到" : "から") + clock(l, to, m)});
    const int a = pick(1, 20), b = pick(1, 9);
    v.push_back({"ratio", std::to_string(a) + ":" + std::to_string(b), l.said(a) + l.ratioWord + l.said(b)});
  }
  testing::expectVariants(l.code, v, l.normalize);
}

// How a span of the shared table is said: zero fields unsaid, the first number counted (两分),
// the fraction's digits after the seconds (ja) or the point (zh), a timecode's frames always.
std::string spoken(const SpanLanguage& l, const testing::SpanForm& f) {
  using testing::SpanShape;
  const std::string hours = f.hours == 0 ? "" : l.lead(f.hours) + l.hoursWord;
  const auto fraction = [&] {
    const std::string digits = testing::digitsSaid(f.fraction, kDigitWords);
    return l.pointAfterSeconds ? l.said(f.seconds) + "秒" + digits : l.said(f.seconds) + "点" + digits + "秒";
  };
  switch (f.shape) {
    case SpanShape::MinSec:
    case SpanShape::Primes:
      return (f.minutes == 0 ? "" : l.lead(f.minutes) + "分") + seconds(l, f.seconds);
    case SpanShape::HourMin:
      return hours + (f.minutes == 0 ? "" : l.said(f.minutes) + l.hoursMinutes);
    case SpanShape::HourMinSec:
      return hours + minutesSaid(l, f.minutes) + seconds(l, f.seconds);
    case SpanShape::MinSecFraction:
      return (f.minutes == 0 ? "" : l.lead(f.minutes) + "分") + fraction();
    case SpanShape::HourMinSecFraction:
      return hours + minutesSaid(l, f.minutes) + fraction();
    case SpanShape::Timecode:
      return hours + minutesSaid(l, f.minutes) + seconds(l, f.seconds) +
             (f.frames == 0 ? l.zeroFrames : l.said(f.frames)) + l.frameWord;
  }
  return "";
}

// Every form of the shared table in every place, after every kind of word that tells a span and
// before the words that end one; hours and minutes after words of hours worked and before an hour
// unit; a sign before a span; a timecode with no word at all.
void checkSpanTable(const SpanLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  const auto any = [&](const auto& list) { return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))]; };
  for (const testing::SpanForm& f : testing::spanForms(pick, ".", 8)) {
    const std::string said = spoken(l, f);
    if (said.empty()) continue;
    for (const testing::SpanPlace& p : testing::spanPlaces()) {
      // White space at a text's end is trimmed: a word follows a space.
      const std::string next = p.close == " " ? "下一项" : "";
      const std::string place = p.open + f.written + p.close + next, placeSaid = p.open + said + p.close + next;
      if (f.shape == testing::SpanShape::HourMin) {
        const std::string work = any(l.work);
        v.push_back({"worked", "今天" + work + place + "。", "今天" + work + placeSaid + "。"});
        if (p.open.empty()) v.push_back({"worked", f.written + l.hourUnit + p.close + next, said + p.close + next});
        continue;
      }
      const std::string word = any(l.spanWords);
      v.push_back({"table", word + place, word + placeSaid});
      if (p.open.empty()) {
        const std::string after = any(l.spanAfter);
        v.push_back({"table", "今天" + f.written + after + p.close + next, "今天" + said + after + p.close + next});
      }
      if (f.shape == testing::SpanShape::Timecode) v.push_back({"timecode", "在" + place, "在" + placeSaid});
    }
    if (f.shape == testing::SpanShape::MinSec) {
      const bool ahead = pick(0, 1) == 1;
      const std::string mark = ahead ? "+" : pick(0, 1) ? "-" : "\xE2\x88\x92";
      v.push_back({"sign", "差距" + mark + f.written + "。", "差距" + (ahead ? l.plus : l.minus) + said + "。"});
    }
  }
  testing::expectVariants(l.code, v, l.normalize);
}

// A record's side (A面 to H面, 第2面) or a track (第3曲, トラック3) names the span after it, a colon
// between; a time of day after other words, a word ending in 面 among them, stays one.
void checkSidesAndTracks(const SpanLanguage& l, const std::vector<std::string>& tracks, const std::string& comma,
                         uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  const auto span = [&] {
    const int m = pick(0, 59), s = pick(m == 0 ? 1 : 0, 59);
    return Span{std::to_string(m) + ":" + two(s), (m == 0 ? "" : l.lead(m) + "分") + seconds(l, s)};
  };
  for (char side = 'A'; side <= 'H'; ++side) {
    const Span a = span(), b = span();
    const std::string first = std::string(1, side) + "面", next = std::string(1, static_cast<char>(side + 1)) + "面";
    for (const std::string colon : {"：", ":"}) {
      v.push_back({"side", first + colon + a.written + comma + (side < 'H' ? next : first) + colon + b.written + "。",
                   first + colon + a.spoken + comma + (side < 'H' ? next : first) + colon + b.spoken + "。"});
    }
  }
  for (int i = 0; i < 12; ++i) {
    const int n = pick(1, 20);
    const Span a = span();
    for (const std::string& counter : {std::string("面"), std::string("曲")}) {
      v.push_back({"numbered", "第" + std::to_string(n) + counter + "：" + a.written,
                   "第" + l.said(n) + counter + "：" + a.spoken});
    }
    for (const std::string& track : tracks) {
      v.push_back({"numbered", track + std::to_string(n) + "：" + a.written, track + l.said(n) + "：" + a.spoken});
    }
    const int h = pick(0, 23), m = pick(1, 59);
    for (const std::string& word : {l.meeting + "：", std::string("正面："), std::string("画面：")}) {
      v.push_back({"clock", word + std::to_string(h) + ":" + two(m), word + clock(l, h, m)});
    }
  }
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanSpans, ChineseSidesAndTracks) { checkSidesAndTracks(chinese(), {"曲目", "音轨"}, "，", 91); }

TEST(HanSpans, JapaneseSidesAndTracks) { checkSidesAndTracks(japanese(), {"トラック", "曲目"}, "、", 93); }

TEST(HanSpans, ChineseEveryFormInEveryPlace) { checkSpanTable(chinese(), 81); }

TEST(HanSpans, JapaneseEveryFormInEveryPlace) { checkSpanTable(japanese(), 83); }

TEST(HanSpans, ChineseSpansAndTheTimesThatStay) { checkSpans(chinese(), 71); }

TEST(HanSpans, JapaneseSpansAndTheTimesThatStay) { checkSpans(japanese(), 73); }

}  // namespace han_spans_test
}  // namespace
}  // namespace normwright::grammar
