// Japanese grammars. Numbers in groups of four (万, 億, 兆) with a silent one before 十, 百 and
// 千 ("千二", but "一千万"); years as numbers ("二千二十一年"); times as "三時十五分"; fractions
// as "二分の一" with "と" before the fraction of a mixed number; currencies and units said after
// the amount in katakana or kanji.

#include <array>

#include "normwright/grammar/compiler/han_common.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;
using han::kDigits;
using han::Numbers;

// One group of four digits. `beforeScale`: "一千万" keeps the one that "千" alone drops.
std::string group(uint64_t v, bool beforeScale) {
  static const std::array<const char*, 4> kUnits = {"千", "百", "十", ""};
  const std::array<uint64_t, 4> d = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
  std::string out;
  for (size_t i = 0; i < 4; ++i) {
    if (d[i] == 0) continue;
    const bool silentOne = d[i] == 1 && i < 3 && !(i == 0 && beforeScale);
    if (!silentOne) out += kDigits[d[i]];
    out += kUnits[i];
  }
  return out;
}

std::string said(uint64_t v) { return v == 0 ? "零" : group(v, false); }

NumberSystem numberSystem() {
  static const std::array<const char*, 4> kScales = {"", "万", "億", "兆"};
  NumberSystem s;
  s.groupDigits = {4, 4, 4, 4};
  s.top = [](uint64_t v, int level) { return group(v, level > 0) + kScales[static_cast<size_t>(level)]; };
  s.lower = [](uint64_t v, int level) -> std::string {
    return v == 0 ? "" : group(v, level > 0) + kScales[static_cast<size_t>(level)];
  };
  return s;
}

const Numbers& numbers() {
  static const Numbers n = han::numbers(numberSystem());
  return n;
}

Rule minus() { return han::sign("マイナス"); }

// "+5%", "+3℃": a number's sign either way.
Rule eitherSign() { return minus() | han::plusSign("プラス"); }

Rule quantityWord() { return han::quantityWord({"万", "億", "兆", "千万", "百万"}); }

// --- cardinal, ordinal, decimal, fraction ----------------------------------------------------

// "1000万": 一千万, as in 10000000; the scale word is part of the number (and taken before the
// word it begins, "1000万円"); "1万2000": 一万二千.
Rule scaledNumber() {
  static const Rule rule = [] {
    // The scale word stands for its zeros, which the number's own reading says: no map of its own
    // for every group before it.
    const Rule zeros = cross("万", "0000") | cross("億", "00000000") | cross("兆", "000000000000");
    const Rule scaledGroup = compose(nonZeroDigit() + repeat(digit(), 0, 3) + zeros, numbers().positive);
    return optimize(scaledGroup | han::scaleWordsBetweenGroups(numbers(), "万", "億"));
  }();
  return rule;
}

Rule cardinalClass(const Numbers& n) {
  const Rule scaledGroup = scaledNumber();
  // "#8812": a number sign before a number is 番 after it.
  const Rule numberSign = erase("#") + n.positive + insert("番");
  return han::cardinalClass(n, eitherSign(), scaledGroup, (optional(minus()) + cross("√", "ルート") + n.cardinal) | numberSign);
}

// "第5": 第五; "1002番目": 千二番目.
Rule ordinalClass(const Numbers& n) {
  return classToken("ordinal", erase("第") + field("integer", n.cardinal), false) |
         classToken("ordinal", field("integer", n.cardinal) + insert(" ") + field("morphosyntactic_features", accept("番目")), true);
}

// "1/2": 二分の一; "1 1/2", "1½": 一と二分の一 ("1荷1/2" as written, 一荷二分の一); "√1/4": 四分のルート一.
// After a word of about or of a score a pair of two digits is a fraction ("評価は13/15").
Rule fractionClass(const Numbers& n) {
  return han::fractionClass(n, minus(), "荷", "と", optional(cross("√", "ルート")),
                            {"約", "評価は", "得点は", "点数は", "スコアは"});
}

// "50%": 五十パーセント.
Rule percentOf(const Rule& amount) {
  // "12% vol.", "4.5%vol": alcohol by volume, the letters unsaid.
  const Rule vol = erase(optional(accept(" ")) + (accept("vol") | accept("Vol") | accept("VOL")) + optional(accept(".")));
  return classToken("measure", field("quantity", amount) + insert(" ") + field("units", cross("%", "パーセント") + optional(vol)), true);
}

Rule buildPercentClass(const Numbers& n) { return percentOf(optional(eitherSign()) + han::amount(n)); }

// Built once: the range reads it too. `n` is the language's one set of numbers.
Rule percentClass(const Numbers& n) {
  static const Rule rule = buildPercentClass(n);
  return rule;
}

// --- date ----------------------------------------------------------------------------------

Rule buildDateClass(const Numbers& n) {
  // 2021年06月, 06月05日: months and days written with a leading zero.
  const auto [month, day, padded, numeric] =
      han::dateParts(said, accept("日"), compose(repeat(digit(), 4, 4), n.positive));
  const Rule sp = insert(" ");
  const Rule written = (field("year", n.positive + accept("年")) + sp + month + optional(sp + day)) | (month + sp + day) |
                       padded;
  return optimize(classToken("date", written | numeric, true));
}

// Built once: the range reads it too. `n` is the language's one set of numbers.
Rule dateClass(const Numbers& n) {
  static const Rule rule = buildDateClass(n);
  return rule;
}

// "4/1": 四月一日.
Rule slashMonthDay() {
  return numberMap(1, 12, 0, said) + cross("/", "月") + numberMap(1, 31, 0, said) + insert("日");
}

// "(土)": 土曜日, "(月・祝)": 月曜日祝日, "(火〜土)": 火曜日から土曜日: the days in brackets
// after a date are said whole, without the brackets.
Rule weekdayClass() {
  Pairs days;
  for (const char* d : {"月", "火", "水", "木", "金", "土", "日"}) {
    const std::string day = after(d, "曜日");
    for (const std::string& written : {std::string(d), after(d, "曜"), day}) days.emplace_back(written, day);
  }
  for (const auto& [written, said] : Pairs{{"祝", "祝日"}, {"祝日", "祝日"}, {"休", "休日"}, {"休日", "休日"}, {"祭", "祭日"},
                                           {"土日", "土曜日日曜日"}, {"土日祝", "土曜日日曜日祝日"}}) {
    days.emplace_back(written, said);
  }
  const Rule day = stringMap(days);
  const Rule joint = erase(unionOf({accept("・"), accept("、"), accept(","), accept("，"), accept("/")})) |
                     (erase(han::rangeMarks() | accept("-")) + insert("から"));
  const Rule open = erase(accept("(") | accept("（")), close = erase(accept(")") | accept("）"));
  // With the 日 before it when no date took that: "11日(木)と" is then no word of its own.
  // "4/1(土)": a month and day written with a slash are a date when the day follows.
  const Rule slashDate = slashMonthDay();
  return nameToken(optional(accept("日") | slashDate) + open + day + star(joint + day) + close);
}

// "12/29〜1/3": months and days written with a slash are dates when a range joins them. Priced
// like the range token it holds, which would otherwise join two fractions.
Rule slashRangeClass() {
  return nameToken(slashMonthDay() + erase(han::rangeMarks()) + insert("から") + slashMonthDay());
}

// --- time ----------------------------------------------------------------------------------

han::Clock clock() {
  han::Clock clock;
  clock.said = said;
  clock.hour = said;
  clock.hourWord = "時";
  clock.writtenHourMark = accept("時");
  clock.morning = "午前";
  clock.afternoon = "午後";
  clock.durationHours = "時間";
  clock.durationMinutes = "分";
  clock.pointAfterSeconds = true;
  clock.frameWord = "フレーム";
  clock.zeroFrames = "ゼロ";
  return clock;
}

// A lap, a pace, a runtime or a call is a span ("タイム2:15:08": 二時間十五分八秒), overtime hours
// and minutes ("残業+2:15"); a span before a swim's cycle or the end of a race ("1:50サークル",
// "2:15:08で完走"), per a distance ("5:30/km") and before a unit of hours or minutes ("7:30 h").
Rule spanClass() {
  han::SpanWords words;
  words.before = {"タイム",     "ペース", "平均ペース",   "ラップ",     "スプリット", "通過",     "記録",
                  "自己ベスト", "ベスト", "PB",           "目標タイム", "所要時間",   "再生時間", "収録時間",
                  "総再生時間", "長さ",   "通話時間",     "通話",       "経過時間",   "タイマー", "区間",
                  "キロ",       "尺",     "インターバル", "レスト",     "曲目",       "曲",       "アルバム",
                  "動画",       "映画",   "番組",         "エピソード"};
  // Brewing, cooking and a piece played take minutes and seconds ("抽出時間は2:30",
  // "蒸らしは0:30"), with or without the word of time after the step.
  for (const char* step : {"抽出", "蒸らし", "浸漬", "加熱", "ゆで", "茹で", "予熱", "演奏", "楽章"}) {
    for (const char* time : {"", "時間"}) words.before.push_back(std::string(step) + time);
  }
  words.numbered = {"トラック", "曲目", "チャプター"};
  // A record's side or a track names the span after it ("A面：21:34", "第3曲").
  for (const char* side : {"A", "B", "C", "D", "E", "F", "G", "H"}) words.before.push_back(std::string(side) + "面");
  words.numberedBetween = {"面", "曲"};
  words.links = {"は", "が", "を", "も", "の", "で", "には", "約", "は約", "が約", "わずか", "平均", "あと", "があと", "はあと",
                 "では", "全体では", "全体で", "なら", "は合計", "合計", "の合計", "の見積もりは", "の目安は", "は目安",
                 "の予想は"};
  // A walk down or up a mountain takes hours ("下山には3:15かかりました").
  words.hoursBefore = {"下山", "登山", "山行", "縦走", "残業", "残業時間", "時間外", "実働", "睡眠", "睡眠時間", "代休", "振休", "有休", "有給",
                       "ブロックタイム", "飛行時間", "フライト時間", "フライトタイム", "移動時間", "乗車時間", "運転時間",
                       // A print or an appliance's programme takes hours, and so does the time a
                       // display shows left ("造形時間は6:15:30", "残り時間は1:45").
                       "造形時間", "印刷時間", "プリント時間", "残り時間"};
  // A charge or a programme of "0:45" takes minutes of an hour too.
  words.breaks = {"休憩", "休憩時間", "昼休み", "休み", "充電", "急速充電", "コース", "残り"};
  words.after = {"サークル", "サイクル", "回し", "ごと", "おき", "毎", "で完走", "で完泳", "で走破", "でゴール", "で優勝",
                 "でフィニッシュ", "のタイム", "の好タイム", "の自己ベスト", "の記録", "ペース", "のペース", "続き",
                 "続いた", "続く", "かかった", "かかり", "かかる", "かかって", "かからず", "を要し", "を要する", "経過",
                 // Held or passed: "2:30キープ", "2:08:40で通過".
                 "キープ", "維持", "持続", "で通過", "を維持"};
  words.hourUnits = {"h", "hr", "時間"};
  words.minuteUnits = {"min", "分間"};
  // Said as a unit's "per" is ("km/h": キロメートル毎時).
  words.per = {{"km", "毎キロメートル"}, {"キロ", "毎キロ"}, {"mi", "毎マイル"}, {"100m", "毎百メートル"}};
  // The hours a day's work keeps ("コアタイムは10:00〜15:00") are times of day: the word is read
  // whole, cheaper than the word of a race inside it.
  Rule hoursOfDay = Rule();
  for (const char* w : {"コアタイム", "フレックスタイム", "フレキシブルタイム", "ランチタイム", "ティータイム", "タイムセール"}) {
    hoursOfDay = hoursOfDay | accept(w);
  }
  return han::spans(clock(), words, eitherSign()) | weighted(nameToken(hoursOfDay), -8);
}

Rule buildTimeClass() { return han::timeClass(clock()); }

// Built once: the range reads it too.
Rule timeClass() {
  static const Rule rule = buildTimeClass();
  return rule;
}

// --- money ---------------------------------------------------------------------------------

const std::vector<han::Currency>& currencies() {
  static const std::vector<han::Currency> table = {
      {{"¥", "￥", "JPY"}, {"JPY"}, "円"},
      {{"$", "US$", "USD"}, {"USD"}, "ドル"},
      {{"€", "EUR"}, {"EUR"}, "ユーロ"},
      {{"£", "GBP"}, {"GBP"}, "ポンド"},
      {{"₩", "KRW"}, {"KRW"}, "ウォン"},
      {{"CNY", "RMB"}, {"CNY", "RMB"}, "元"},
      {{"HK$", "HKD"}, {"HKD"}, "香港ドル"},
      {{"A$", "AUD"}, {"AUD"}, "豪ドル"},
      {{"C$", "CAD"}, {"CAD"}, "カナダドル"},
      {{"₹", "INR"}, {"INR"}, "ルピー"},
      {{"CHF"}, {"CHF"}, "スイスフラン"},
  };
  return table;
}

Rule moneyClass(const Numbers& n) { return han::moneyClass(n, eitherSign(), quantityWord(), currencies()); }

// "¥1,000-": a hyphen after a price that no amount follows closes it, unsaid (the range below reads
// one an amount follows).
Rule flatPrice() { return erase(accept("-") | accept("\xEF\xBC\x8D") | accept("\xE2\x80\x90")); }

// "¥100-200", "$5-10": a range of money written with its sign before the first amount only, the
// currency said once after both; "¥1,000〜2,000" with a wave dash too (the range mark's own token
// left the second amount without its currency).
Rule moneyRangeClass(const Numbers& n) {
  std::vector<Rule> signs;
  for (const auto& c : currencies()) {
    for (const auto& b : c.before) signs.push_back(erase(b) + field("currency_maj", insert(c.spoken)));
  }
  // Up to four digits, with or without a comma: small, so that the rule costs little to build.
  const Rule shape = (nonZeroDigit() + repeat(digit(), 0, 3)) | (nonZeroDigit() + accept(",") + repeat(digit(), 3, 3));
  const Rule end = optimize(compose(shape, n.positive)) + optional(quantityWord());
  const Rule dash = erase(han::asciiSpaces() + han::rangeDash() + han::asciiSpaces());
  // "¥1,000-2,000円": the currency's word written after the range too is said once.
  std::vector<Rule> words;
  for (const auto& c : currencies()) words.push_back(accept(c.spoken));
  const Rule range = end + dash + insert("から") + end + erase(optional(han::asciiSpaces() + unionOf(words)));
  return classToken("money", unionOf(signs) + insert(" ") + field("integer_part", optimize(range)), false);
}

// --- measure -------------------------------------------------------------------------------

const han::UnitTable& units() {
  static const std::string sq = "\xC2\xB2", cube = "\xC2\xB3", deg = "\xC2\xB0", micro = "\xCE\xBC", micro2 = "\xC2\xB5";
  static const han::UnitTable table = {
      {{"mm"}, "ミリメートル"}, {{"cm"}, "センチメートル"}, {{"m"}, "メートル"}, {{"km"}, "キロメートル"},
      {{"nm"}, "ナノメートル"}, {{micro + "m", micro2 + "m"}, "マイクロメートル"},
      {{"mg"}, "ミリグラム"}, {{"g"}, "グラム"}, {{"kg"}, "キログラム"}, {{"t"}, "トン"},
      {{"ml", "mL"}, "ミリリットル"}, {{"l", "L"}, "リットル"}, {{"dl", "dL"}, "デシリットル"}, {{"cc"}, "シーシー"},
      // A paper's weight, grams per square metre.
      {{"gsm"}, "グラム毎平方メートル"},
      // A laboratory's activities and small amounts per volume.
      {{"U/L"}, "単位毎リットル"}, {{"U/mL"}, "単位毎ミリリットル"}, {{"mIU/mL"}, "ミリ国際単位毎ミリリットル"},
      {{"mEq/L"}, "ミリ当量毎リットル"}, {{"pg"}, "ピコグラム"}, {{micro + "mol", micro2 + "mol", "umol"}, "マイクロモル"},
      {{"m" + sq, "m2"}, "平方メートル"}, {{"km" + sq, "km2"}, "平方キロメートル"},
      {{"cm" + sq, "cm2"}, "平方センチメートル"}, {{"m" + cube, "m3"}, "立方メートル"},
      {{"cm" + cube, "cm3"}, "立方センチメートル"}, {{"ha"}, "ヘクタール"},
      {han::squareInLetters("mm"), "平方ミリメートル"}, {han::squareInLetters("cm"), "平方センチメートル"},
      {han::squareInLetters("m"), "平方メートル"}, {han::squareInLetters("km"), "平方キロメートル"},
      {han::squareInLetters("ft"), "平方フィート"}, {han::cubeInLetters("m"), "立方メートル"},
      {han::cubeInLetters("cm"), "立方センチメートル"}, {han::cubeInLetters("ft"), "立方フィート"},
      {{"h", "hr"}, "時間"}, {{"min"}, "分"}, {{"s", "sec"}, "秒"}, {{"ms"}, "ミリ秒"},
      {{"km/h"}, "キロメートル毎時"}, {{"m/s"}, "メートル毎秒"},
      {{deg + "C", "℃"}, "度"}, {{deg + "F", "℉"}, "華氏度"}, {{deg}, "度"},
      {{"mi"}, "マイル"}, {{"ft"}, "フィート"}, {{"yd"}, "ヤード"}, {{"lb", "lbs"}, "ポンド"}, {{"oz"}, "オンス"},
      {{"V"}, "ボルト"}, {{"W"}, "ワット"}, {{"kW"}, "キロワット"}, {{"kWh"}, "キロワット時"}, {{"MW"}, "メガワット"}, {{"GW"}, "ギガワット"}, {{"TWh"}, "テラワット時"}, {{"kWp"}, "キロワットピーク"},
      {{micro + "F", micro2 + "F"}, "マイクロファラッド"}, {{"nF"}, "ナノファラッド"}, {{"pF"}, "ピコファラッド"},
      {{"mH"}, "ミリヘンリー"}, {{micro + "H", micro2 + "H"}, "マイクロヘンリー"}, {{"mT"}, "ミリテスラ"},
      {{micro + "g", micro2 + "g"}, "マイクログラム"}, {{"mA"}, "ミリアンペア"}, {{"mAh"}, "ミリアンペア時"}, {{"A"}, "アンペア"}, {{"Ah"}, "アンペア時"},
      {{micro + "l", micro2 + "l", micro + "L", micro2 + "L"}, "マイクロリットル"}, {{"km/s"}, "キロメートル毎秒"},
      {{"Hz"}, "ヘルツ"}, {{"kHz"}, "キロヘルツ"}, {{"MHz"}, "メガヘルツ"}, {{"GHz"}, "ギガヘルツ"},
      {{"KB", "kB"}, "キロバイト"}, {{"MB"}, "メガバイト"}, {{"GB"}, "ギガバイト"}, {{"TB"}, "テラバイト"},
      {{"kbps"}, "キロビット毎秒"}, {{"Mbps"}, "メガビット毎秒"}, {{"Gbps"}, "ギガビット毎秒"},
      {{"kcal"}, "キロカロリー"}, {{"cal"}, "カロリー"}, {{"hPa"}, "ヘクトパスカル"}, {{"dB"}, "デシベル"},
      {{"Pa"}, "パスカル"}, {{"kPa"}, "キロパスカル"}, {{"MPa"}, "メガパスカル"}, {{"bit"}, "ビット"},
      {{"mW"}, "ミリワット"}, {{"mol"}, "モル"}, {{"mmol"}, "ミリモル"}, {{"mol/L", "mol/l"}, "モル毎リットル"},
      {{"ch"}, "チャンネル"}, {{"‰"}, "パーミル"}, {{"fps"}, "フレーム毎秒"},
      {{"\xCE\xBCS/cm", "\xC2\xB5S/cm", "uS/cm"}, "マイクロジーメンス毎センチメートル"}, {{"mS/cm"}, "ミリジーメンス毎センチメートル"},
      {{"bpm"}, "ビーピーエム"}, {{"PS", "ps"}, "馬力"}, {{"mmHg"}, "ミリメートル水銀柱"}, {{"mmol/L", "mmol/l"}, "ミリモル毎リットル"},
      {{"mg/dL", "mg/dl"}, "ミリグラム毎デシリットル"}, {{"ng/mL", "ng/ml"}, "ナノグラム毎ミリリットル"}, {{"km/L"}, "キロメートル毎リットル"},
      {{"N\xC2\xB7m", "Nm"}, "ニュートンメートル"}, {{"Wh"}, "ワット時"}, {{"bar"}, "バール"},
      {{"k\xCE\xA9", "k\xE2\x84\xA6"}, "キロオーム"}, {{"M\xCE\xA9", "M\xE2\x84\xA6"}, "メガオーム"}, {{"m\xCE\xA9", "m\xE2\x84\xA6"}, "ミリオーム"}, {{"\xCE\xA9", "\xE2\x84\xA6"}, "オーム"},
      // A machine's feed and its spindle's turns; a bitcoin's amount.
      {{"mm/min"}, "ミリメートル毎分"}, {{"rpm", "r/min"}, "回転毎分"}, {{"BTC"}, "ビットコイン"},
      // A type's size in points; a gem's weight in carats.
      {{"pt"}, "ポイント"}, {{"ct"}, "カラット"}, {{"kN"}, "キロニュートン"},
      // Units every technical register writes: energy, light, pressure, small voltages, currents
      // and times, dose, parts per million, a screen's pixels.
      {{"kV"}, "キロボルト"}, {{"kJ"}, "キロジュール"}, {{"MJ"}, "メガジュール"}, {{"lm"}, "ルーメン"}, {{"lx"}, "ルクス"},
      {{"GPa"}, "ギガパスカル"}, {{"mbar"}, "ミリバール"}, {{"psi"}, "ピーエスアイ"}, {{"mV"}, "ミリボルト"},
      {{micro + "A", micro2 + "A"}, "マイクロアンペア"}, {{micro + "s", micro2 + "s"}, "マイクロ秒"}, {{"ns"}, "ナノ秒"},
      {{"MWh"}, "メガワット時"}, {{"GWh"}, "ギガワット時"}, {{"dBm"}, "デシベルミリワット"}, {{"HP", "hp"}, "馬力"},
      {{"mSv"}, "ミリシーベルト"}, {{micro + "Sv", micro2 + "Sv"}, "マイクロシーベルト"}, {{"Bq"}, "ベクレル"},
      // A supplement's doses: international units and micrograms written "mcg".
      {{"IU"}, "国際単位"}, {{"mcg"}, "マイクログラム"},
      {{"ppm"}, "ピーピーエム"}, {{"ppb"}, "ピーピービー"}, {{"nmi"}, "海里"}, {{"px"}, "ピクセル"}, {{"VA"}, "ボルトアンペア"}, {{"kVA"}, "キロボルトアンペア"}, {{"MVA"}, "メガボルトアンペア"},
  };
  return table;
}

Rule buildMeasureClass(const Numbers& n) { return han::measureClass(n, eitherSign(), units()); }

// "1万km", "8万2,000km", "1,500万km": an amount with a scale word before a unit; a class of its own,
// so that the ranges and products, which read measures, do not grow with it.
Rule scaledMeasureClass(const Numbers& n) {
  return han::measureClass(n, minus(), units(),
                           optimize(((han::smallAmount(n) | han::groupedFourDigits(n)) + quantityWord()) |
                                    han::scaleWordsBetweenGroups(n, "万", "億")));
}

// "10mg/ml", "0.1mg/kg": a unit's symbol after a measure's slash, said after 毎.
// "98dB/mW", "0.1mol/L": any unit of the table after it too, but time, which is said as a time.
Rule perUnitAfter() {
  // "2mg/d": a dose per day, its letter a day only after the slash.
  Pairs symbols = {{"h", "時"}, {"min", "分"}, {"s", "秒"}, {"ℓ", "リットル"}, {"d", "日"}};
  for (const auto& [written, spoken] : units()) {
    const std::string said = spoken;
    if (said == "時間" || said == "分" || said == "秒" || said == "度" || said == "華氏度") continue;
    for (const auto& w : written) {
      if (w.find('/') == std::string::npos && w != "‰") symbols.emplace_back(w, said);
    }
  }
  // "100g/m²/日": a second slash before a span is 毎 too.
  const Rule span = stringMap({{"日", "日"}, {"週", "週"}, {"月", "月"}, {"年", "年"}, {"時間", "時間"}, {"h", "時"}});
  return optional(insert(" ") + (nameToken(cross("/", "毎") + stringMap(symbols) + optional(cross("/", "毎") + span)) |
                                 nameToken(han::perProduct(units(), "毎", "ケルビン"))));
}

Rule smallMeasure(const Numbers& n);

// "月-金", "月曜-金曜": an earlier day, a hyphen and a later one, as opening hours write them. A bare
// 月 after digits is a month ("5月-金"): it starts a span only after a word or a mark, which the
// span's token copies.
Rule kanaOrHan();
Rule weekdaySpanClass() {
  const std::vector<std::string> days = {"月", "火", "水", "木", "金", "土", "日"};
  Rule spans = Rule(), fromMonday = Rule();
  const auto day = [](const std::string& d) { return cross(d, d + "曜日") | cross(d + "曜", d + "曜日") | accept(d + "曜日"); };
  for (size_t i = 0; i < days.size(); ++i) {
    for (size_t j = i + 1; j < days.size(); ++j) {
      const Rule later = cross("-", "から") + day(days[j]);
      if (i == 0) {
        spans = spans | ((cross("月曜", "月曜日") | accept("月曜日")) + later);
        fromMonday = fromMonday | (cross("月", "月曜日") + later);
      } else {
        spans = spans | (day(days[i]) + later);
      }
    }
  }
  const Rule before = kanaOrHan() | accept("（") | accept("(") | accept("：") | accept(":") | accept(" ") | accept("、");
  // The words before the span in the same run are its token's.
  return nameToken(star(kanaOrHan()) + optimize(spans | (before + fromMonday)));
}

// "搭乗口12A", "座席23C", "出口A": after a word of a place a number with a capital is its label,
// the capital as written (an A there is no ampere).
Rule placeLabelClass(const Numbers& n) {
  Rule place = Rule();
  for (const char* w : {"搭乗口", "ゲート", "座席", "座席番号", "席", "出口", "入口", "乗り場", "ホーム", "番線", "号車", "号室",
                        "病棟", "区画", "ブース", "教室", "棟", "エリア", "ターミナル", "ロッカー"}) {
    place = place | accept(w);
  }
  const Rule link = optional(accept("は") | accept("：") | accept(":") | accept(" "));
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.positive);
  return classToken("cardinal", field("integer", optimize(place + link + number + byteRange('A', 'Z'))), false);
}

// "<5ms", ">3kg": less than the amount after the sign is 未満 after it, more than it 超.
Rule lessOrMoreClass(const Numbers& n) {
  const Rule amount = smallMeasure(n) | classToken("cardinal", field("integer", han::smallAmount(n)), false);
  return (erase("<") + amount + insert(" ") + nameToken(insert("未満"))) |
         (erase(">") + amount + insert(" ") + nameToken(insert("超")));
}

// "384kHz/32bit", "100W/8Ω": two figures a slash only separates; "10mg/5ml": so much per so much.
Rule measurePairClass(const Numbers& n) {
  return han::measurePair(han::smallAmount(n), units(),
                          {"ミリグラム", "グラム", "キログラム", "トン", "ミリリットル", "リットル", "マイクロリットル", "シーシー",
                           "平方メートル", "平方センチメートル", "立方メートル", "立方センチメートル", "時間", "分",
                           "秒", "ミリ秒"},
                          "毎");
}

// A measure of at most four whole digits, as the ends of a product have it: small, so that the
// rule costs little to build.
Rule smallMeasure(const Numbers& n) { return han::measureClass(n, minus(), units(), han::smallAmount(n)); }

// Built once: the range reads it too. `n` is the language's one set of numbers.
Rule measureClass(const Numbers& n) {
  static const Rule rule = buildMeasureClass(n);
  return rule;
}

// --- telephone -----------------------------------------------------------------------------

// Telephone numbers digit by digit, zero as ゼロ, の between the groups as they are said:
// "03-1234-5678" ゼロ三の一二三四の五六七八, "090-1234-5678", "0120-123-456", "(03) 1234-5678",
// "+81 3-1234-5678" プラス八一の三の...
Rule telephoneClass() {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  const Rule digitsSaid = spellDigits(words, "");
  const auto run = [&](int from, int to) { return compose(repeat(digit(), from, to), digitsSaid); };
  const Rule no = erase(accept("-") | accept(" ") | accept("\xEF\xBC\x8D") | accept("\xE2\x88\x92")) + insert("の");
  const Rule open = erase(accept("(") | accept("（"));
  const Rule close = erase(accept(")") | accept("）")) + erase(star(accept(" "))) + insert("の");
  // A leading zero, the area or service code, then the exchange and the line.
  const Rule area = compose(accept("0") + repeat(digit(), 1, 4), digitsSaid);
  const Rule rest = run(1, 4) + no + run(3, 4);
  // "03(1234)5678": the exchange in parentheses; "0120-123456", "03-12345678": the exchange and the
  // line run on after the area code.
  const Rule bracketed = area + erase(accept("(") | accept("（")) + insert("の") + run(1, 4) + erase(accept(")") | accept("）")) +
                         insert("の") + run(4, 4);
  const Rule national = (((area + no) | (open + area + close)) + rest) | bracketed | (area + no + run(6, 8));
  const Rule abroad = field("country_code", cross("+", "プラス") + run(1, 3)) + insert(" ") +
                      field("number_part", erase(plus(accept(" ") | accept("-"))) + insert("の") +
                                               compose(nonZeroDigit() + repeat(digit(), 0, 3), digitsSaid) + no + rest);
  return classToken("telephone", optimize(field("number_part", national) | abroad), true);
}

// "12-34" after a word of a number: its groups, digit by digit, joined by の.
Rule numberParts() {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  const Rule digitsSaid = spellDigits(words, "");
  return compose(repeat(digit(), 1, 6), digitsSaid) + plus(cross("-", "の") + compose(repeat(digit(), 1, 6), digitsSaid));
}

// "No.12-34": the same after a number's sign, said ナンバー; priced as the sign alone, which it
// reads with more.
Rule numberSignPartsClass() {
  const Rule sign = cross("No.", "ナンバー") | cross("NO.", "ナンバー") | cross("no.", "ナンバー");
  return classToken("cardinal", field("integer", optimize(sign + optional(accept(" ")) + numberParts())), false);
}

// "丸の内1-9-1": three numbers or more joined by dashes are an address's parts, said with の (a
// range has two); "末尾4417", "内線2045", "注文番号は20231105": digits named as a card's end, an
// extension, an order or a code are said one by one. The word before is part of the token.
Rule namedNumberClass(const Numbers& n) {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  const Rule digitsSaid = spellDigits(words, "");
  const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive);
  const Rule dash = cross("-", "の") | cross("\xEF\xBC\x8D", "の") | cross("\xE2\x88\x92", "の");
  // An address starts with its district's number, never four digits: "2025-12-31" is a date.
  const Rule address = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.positive) + dash + part + plus(dash + part);
  Rule cue = Rule();
  for (const char* w : {"末尾", "下4桁", "下四桁", "内線", "暗証番号", "認証コード", "確認コード", "会員番号", "注文番号",
                        "予約番号", "受付番号", "伝票番号", "管理番号", "お客様番号", "問い合わせ番号", "追跡番号",
                        "会議ID", "会議 ID", "ミーティングID", "ミーティング ID", "会議番号", "郵便番号", "口座番号",
                        // Digits alone after an article's word: the groups joined by の.
                        "品番", "商品番号", "型番", "SKU"}) {
    cue = cue | accept(w);
  }
  // "〒100-0001": the postal mark is said as the word it stands for, once ("郵便番号は〒...").
  cue = cue | cross("〒", "郵便番号") | (accept("郵便番号") + optional(accept("は")) + erase("〒"));
  // "注文番号#2024-118734": a number sign after the word is the word's, unsaid.
  const Rule linking = optional(accept("は") | accept("が") | accept("：") | accept(":")) + optional(erase("#"));
  // "会議ID：987 654 321", "〒100-0001": groups a space or a hyphen apart, の between them.
  const Rule groupMark = erase(accept(" ") | accept("-")) + insert("の");
  // "内線-12": the hyphen after the extension's word stands for the line's number, no minus.
  const Rule extension = accept("内線") + erase(accept("-") | accept("\xEF\xBC\x8D")) + compose(repeat(digit(), 1, 6), digitsSaid);
  const Rule named = (cue + linking + compose(repeat(digit(), 2, 12), digitsSaid) +
                      star(groupMark + compose(repeat(digit(), 2, 6), digitsSaid))) |
                     extension;
  // "部屋番号は12-34": after any word of a number, groups joined by hyphens are its parts, no range (a
  // number alone there may be counted: "背番号10").
  const Rule numbered = accept("番号") + linking + numberParts();

  // "3-1で勝った", "スコアは2-0": a dash between the goals of a game told by the result after it
  // or the score named before it is 対, not a range.
  // "1.5-0.5で勝ち": a game of chess scores half points.
  const Rule goals = compose(digit() | (nonZeroDigit() + digit()), n.cardinal) + optional(cross(".5", "点五"));
  // "27:24で勝利": a colon too, though the pair could be minutes and seconds.
  const Rule byDash = goals + (cross("-", "対") | cross("\xE2\x80\x93", "対")) + goals;
  const Rule dashed = byDash | (goals + (cross(":", "対") | cross("\xEF\xBC\x9A", "対")) + goals);
  Rule result = Rule();
  // "4-6で落とした": a set lost; "2-1で逃げ切った".
  for (const char* w : {"勝", "負", "敗", "引き分", "リード", "逆転", "快勝", "完勝", "圧勝", "惜敗", "下", "破",
                        "落と", "制", "逃げ切", "追いつ"}) {
    result = result | accept(w);
  }
  // "1-0で折り返した", "3-1で終了": a half or a game ended. Only a dash tells it: after a colon it is
  // the time it ended at ("14:35で終了").
  const Rule ended = accept("終") | accept("折り返");
  Rule scoreCue = Rule();
  // "セットカウント2-1", "ゲームカウントは6-4": the sets or games won, counted.
  for (const char* score : {"スコア", "セットカウント", "ゲームカウント"}) {
    for (const char* link : {"", "は", "が", "：", ":"}) scoreCue = scoreCue | accept(std::string(score) + link);
  }
  // "結果は4-1。": after a result's word, a score where the sentence's mark closes it; a range may
  // count something there ("結果は3-5日後").
  Rule resultCue = Rule();
  for (const char* score : {"結果", "最終結果", "試合結果"}) {
    for (const char* link : {"は", "が", "：", ":"}) resultCue = resultCue | accept(std::string(score) + link);
  }
  // "10-9と競り勝った": the result after と too.
  // "6-4、3-6、7-6で勝利": every set of a match listed before its result, or after a
  // score's word.
  const Rule games = han::listedGames(dashed);
  // "6-3、6-4のストレート勝ち": a match won in straight sets.
  const Rule link = accept("で") | accept("と") | accept("のストレート");
  // "3-1でホームチームが勝ちました", "2-0で日本が制した": the side that won or lost may stand
  // between the score and its result, named in katakana or in a few Han ("ブラジル", "日本代表";
  // each Han character more costs much). Only after a dash: after a colon it is a time ("10:30で電車を下りた").
  const Rule katakana = accept("\xE3") + ((accept("\x82") + byteRange(0xA1, 0xBF)) | (accept("\x83") + byteRange(0x80, 0xBC)));
  const Rule hanChar = byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF);
  const Rule side = accept("で") + (repeat(katakana, 1, 8) | repeat(hanChar, 1, 4)) + (accept("が") | accept("を"));
  // "3-1の勝利", "1-2の敗戦": the result named after the score.
  Rule outcome = Rule();
  for (const char* w : {"勝利", "勝ち", "敗戦", "負け", "敗北", "引き分け", "逆転勝ち", "快勝", "完勝", "圧勝", "惜敗"}) {
    outcome = outcome | accept(w);
  }
  const Rule game = (games + link + optional(accept("競り") | accept("ストレート")) + result) |
                    (han::listedGames(byDash) + link + ended) | (byDash + side + (result | ended)) |
                    (games + accept("の") + outcome) | (scoreCue + games) |
                    (resultCue + games + (han::closingMark() | accept("でした") | accept("だった") | accept("です")));
  // "60/40": shares of a hundred are a split, not a fraction.
  Pairs splits;
  for (uint64_t a = 10; a <= 90; ++a) {
    splits.emplace_back(std::to_string(a) + "/" + std::to_string(100 - a), said(a) + "対" + said(100 - a));
  }
  const Rule shares = stringMap(splits);
  return classToken("cardinal", field("integer", optimize(address | named | numbered | game | shares)), false);
}

// "ISBN 978-4-00-310101-8", "普通 1234567": a book's number and a bank account's seven digits after
// its kind, digit by digit, the hyphens silent; "千代田1-1": a number joined to itself is no range
// but the block and the house of an address. A class of its own: small beside the other named
// numbers, which it would multiply.
Rule bookAndAccountClass() {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  const Rule digitsSaid = spellDigits(words, "");
  const Rule isbn = accept("ISBN") + optional(accept(" ") | accept(":") | accept("：") | accept("は")) + star(accept(" ")) +
                    compose(digit() + star(digit() | erase("-")) + digit(), digitsSaid) + optional(erase("-") + accept("X"));
  const Rule account = (accept("普通") | accept("当座") | accept("普通預金") | accept("当座預金")) +
                       optional(accept(" ") | accept("　")) + compose(repeat(digit(), 7, 7), digitsSaid);
  Pairs blocks;
  for (uint64_t a = 1; a <= 30; ++a) blocks.emplace_back(std::to_string(a) + "-" + std::to_string(a), said(a) + "の" + said(a));
  return classToken("cardinal", field("integer", optimize(isbn | account | stringMap(blocks))), false);
}

// "5-10分", "12–15ページ": numbers joined by a dash or an en dash, said with から.
Rule rangeClass(const Numbers& n) {
  // "0-100km/h": a range may start at zero.
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive) | cross("0", "ゼロ");
  const Rule small = classToken("cardinal", field("integer", number), false);
  // "7月7日-7月8日", "3月5日-8日", "5月-6月": a date to a date or to a day of the same month, a
  // month to a month.
  const Rule day = classToken("date", field("day", numberMap(1, 31, 0, said) + accept("日")), true);
  const Rule month = classToken("date", field("month", numberMap(1, 12, 0, said) + accept("月")), true);
  const Rule date = dateClass(n) | month;
  // "2.5-3kg", "1.5万-2万円": decimals at either end; "5%-8%".
  const Rule decimal = han::rangeDecimal(n, quantityWord());
  // "15000-20000円": whole numbers of five to eight digits at both ends.
  const Rule large = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 4, 7), n.positive)), false);
  // "1,000円-2,000円", "3人-5人": an amount and its counter at both ends (the hyphen after a word is
  // no minus).
  Rule counter = Rule();
  for (const char* w : {"円", "万円", "千円", "億円", "ドル", "ユーロ", "人", "名", "個", "回", "本", "枚", "台", "歳", "才",
                        "点", "件", "泊", "か月", "ヶ月", "週間", "時間", "分", "秒", "倍", "匹", "頭", "杯", "冊", "部",
                        "社", "軒", "階", "位", "票", "粒", "錠", "袋", "箱", "行", "ページ", "席", "か所", "ヶ所", "株", "年", "日"}) {
    counter = counter | accept(w);
  }
  const Rule grouped = nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 3, 3);
  const Rule counted = (classToken("cardinal", field("integer", compose(grouped, n.positive)), false) | small | decimal) +
                       insert(" ") + nameToken(counter);
  const Rule scaled = classToken("cardinal", field("integer", optimize(han::smallAmount(n) + quantityWord())), false);
  return han::rangeOf(small | decimal, small | decimal | measureClass(n) | percentClass(n), "から") |
         han::rangeOf(counted, counted, "から", true) |
         // "1万-2万円", "2.5kg-3kg": scaled amounts and measures at both ends.
         han::rangeOf(scaled, scaled + optional(insert(" ") + nameToken(counter)), "から") |
         // "3-5万", "1.5～2億": the scale written once, after the second end; "5000-12000円": from
         // four digits to five or more before a counter.
         han::rangeOf(small | decimal, scaled + optional(insert(" ") + nameToken(counter)), "から", true) |
         han::rangeOf(small, large + insert(" ") + nameToken(counter), "から", true) |
         han::rangeOf(smallMeasure(n), smallMeasure(n), "から") |
         // "第3-5章": from an ordinal to a number.
         han::rangeOf(classToken("ordinal", erase("第") + field("integer", number), false), small, "から") |
         han::rangeOf(large, large, "から") |
         // "1,200-1,500円": numbers with their thousands commas.
         han::rangeOf(han::groupedRangeEnd(n), han::groupedRangeEnd(n) + optional(insert(" ") + nameToken(counter)),
                      "から") |
         han::rangeOf(percentOf(han::smallAmount(n)), percentClass(n), "から") |
         // "18:00-翌2:00", "10:00-夜8:00": the day or the part of it the end falls in is said before it.
         han::rangeOf(timeClass(), optional(nameToken(repeat(kanaOrHan(), 1, 3)) + insert(" ")) + timeClass(), "から") |
         han::rangeOf(date, date | day, "から");
}

// "ABC-2025-0042": capitals and groups of digits joined by hyphens are a code, the digits said one
// by one (zero as ゼロ, as in the numbers dialled), the hyphen after the capitals silent and those
// between groups の, as a number dialled is read (a hyphen left is said as a minus or stumbled
// over); "abc12345": letters with four digits or more glued to them.
Rule codeClass() {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  const Rule digitsSaid = spellDigits(words, "");
  const Rule capitals = repeat(byteRange('A', 'Z'), 1, 4);
  // "A-20931": one group of five digits or more is a code's too ("PROJ-2291" is a name and its number).
  const Rule groups = (capitals + erase("-") + compose(repeat(digit(), 1, 6), digitsSaid) +
                       plus(cross("-", "の") + compose(repeat(digit(), 1, 6), digitsSaid))) |
                      (capitals + erase("-") + compose(repeat(digit(), 5, 12), digitsSaid));
  const Rule lower = repeat(byteRange('a', 'z'), 1, 8) + compose(repeat(digit(), 4, 12), digitsSaid);
  // "STM32F103C8T6", "a9f3e21": letters and digits taking turns twice or more, a part's or a
  // commit's name, each digit said.
  const Rule letters = repeat(byteRange('A', 'Z'), 1, 4) | repeat(byteRange('a', 'z'), 1, 4);
  const Rule turn = letters + compose(repeat(digit(), 1, 6), digitsSaid);
  const Rule mixed = turn + plus(turn) + optional(letters);
  // "A12-34", "KR07-1123", "B2-156", "BX20240611-07": capitals glued to a group of digits and
  // hyphens to more groups are a code's, no range.
  const Rule hyphened = repeat(byteRange('A', 'Z'), 1, 4) + compose(repeat(digit(), 1, 12), digitsSaid) +
                        plus(cross("-", "の") + compose(repeat(digit(), 1, 6), digitsSaid));
  // "MSKU1234565", "CMAU 458120-3": a container's or a parcel's capitals and six digits or more
  // (a standard's or a model's fewer are said as numbers: "ISO9001").
  const Rule container = repeat(byteRange('A', 'Z'), 2, 4) + optional(accept(" ")) + compose(repeat(digit(), 6, 15), digitsSaid) +
                         optional(cross("-", "の") + compose(digit(), digitsSaid));
  return classToken("cardinal", field("integer", optimize(groups | lower | mixed | container | hyphened)), false);
}

// "相談は#7119", "#8000に電話": a short number dialled after the number sign, its digits said one by
// one (シャープ七一一九), where a word of calling stands before it or a call follows it. Four digits
// after the sign are such a number wherever they stand ("（#7119）", "#9110は"), as every short
// number dialled so has four, but after a noun written against the sign they number it
// ("チケット#8812" 八千八百十二番); fewer are a number ("#5の選手" 五番).
Rule dialNumberClass(const Numbers& n) {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  const Rule digitsSaid = spellDigits(words, "");
  Rule cue = Rule(), link = Rule(), call = Rule();
  for (const char* w : {"電話", "相談", "ダイヤル", "窓口", "短縮番号"}) cue = cue | accept(w);
  for (const char* w : {"は", "の", "：", ":", "は：", "＝"}) link = link | accept(w);
  for (const char* w :
       {"に電話", "へ電話", "へ", "に相談", "にかけ", "に掛け", "までお電話", "までご相談", "をダイヤル", "を押"}) {
    call = call | accept(w);
  }
  // "#8000": whole thousands are said as the number (シャープ八千).
  const Rule thousands = nonZeroDigit() + accept("000");
  const Rule keys = compose(difference(nonZeroDigit() + repeat(digit(), 2, 3), thousands), digitsSaid) |
                    compose(thousands, n.positive);
  const Rule number = cross("#", "シャープ") + keys;
  const Rule named = cue + optional(link) + optional(accept(" ")) + number;
  const Rule four = nonZeroDigit() + repeat(digit(), 3, 3);
  const Rule bare = cross("#", "シャープ") + compose(four, keys);
  // Katakana or Han; a particle in hiragana before the sign leaves the number dialled.
  const Rule kanaOrHan = (accept("\xE3\x82") + byteRange(0xA0, 0xBF)) | (accept("\xE3\x83") + byteRange(0x80, 0xBF)) |
                         (byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF));
  const Rule numbered = kanaOrHan + erase("#") + compose(four, n.positive) + insert("番");
  return classToken("cardinal", field("integer", optimize(named | (number + call))), false) |
         weighted(classToken("cardinal", field("integer", optimize(bare)), false), 0.05f) |
         weighted(classToken("cardinal", field("integer", optimize(numbered)), false), -0.1f);
}

// "証券番号HX-4471-209", "追跡番号1Z 999 AA1 01 2345 6784", "事件番号2024/0173": codes named by
// the word before them, said as codes (zero as ゼロ, the hyphen after capitals silent and those
// between groups の).
Rule identifierClass() {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  return han::identifier({"証券番号",       "保険証券番号", "契約番号",     "注文番号",           "追跡番号",
                          "問い合わせ番号", "伝票番号",     "送り状番号",   "事件番号",           "管理番号",
                          "整理番号",       "文書番号",     "書類番号",     "登録番号",           "製造番号",
                          "シリアル番号",   "製品番号",     "会員番号",     "受付番号",           "予約番号",
                          "請求番号",       "領収書番号",   "チケット番号", "案件番号",           "申請番号",
                          "特許番号",       "許可番号",     "免許番号",     "旅券番号",           "パスポート番号",
                          "顧客番号",       "お客様番号",   "口座番号",     "ローン番号",         "融資番号",
                          "部品番号",       "資産番号",     "参照番号",     "マイクロチップ番号", "チップ番号",
                          "品番",           "商品番号",     "型番",         "型式番号",           "SKU",
                          "ISSN",           "の番号",       "カード番号",   "HSコード",           "HSコード番号",
                          "関税番号",       "統計品目番号"},
                         {"は", "が", "：", ":", "は：", "を"}, spellDigits(words, ""), "スラッシュ", "点", "の", "");
}

// "シリアルNo.は112345", "S/N: 20231234": a serial's word written with No. or as S/N names a code
// too, the word said as it is read ("シリアルナンバー", "エスエヌ").
Rule serialClass() {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  const Pairs cues = {{"シリアルNo.", "シリアルナンバー"},
                      {"シリアルNo", "シリアルナンバー"},
                      {"シリアルNO.", "シリアルナンバー"},
                      {"製造No.", "製造ナンバー"},
                      {"製造No", "製造ナンバー"},
                      {"S/N", "エスエヌ"},
                      {"s/n", "エスエヌ"}};
  const Rule said =
      han::identifier({"シリアルナンバー", "製造ナンバー", "エスエヌ"}, {"は", "が", "：", ":", "は：", "を"},
                      spellDigits(words, ""), "スラッシュ", "点", "の", "");
  return compose(stringMap(cues) + star(anyByte()), said);
}

// "型番JH-5300", "品番：AB-1234": after a model's word, capitals and a group of three or four
// digits are said digit by digit, as "型番JH5300" is; after the other words they are a name and
// its number ("チケット番号KT-5520").
Rule modelClass() {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  Rule modelWord = Rule(), link = Rule();
  for (const char* w : {"型番", "品番", "型式", "型式番号", "製品番号", "部品番号", "商品番号", "機種"}) {
    modelWord = modelWord | accept(w);
  }
  for (const char* w : {"は", "が", "：", ":", "は："}) link = link | accept(w);
  const Rule model = modelWord + optional(link) + optional(accept(" ")) + repeat(byteRange('A', 'Z'), 1, 4) +
                     erase("-") + compose(nonZeroDigit() + repeat(digit(), 2, 3), spellDigits(words, ""));
  return classToken("cardinal", field("integer", optimize(model)), false);
}

// "シグナルレポート59", "59で入感": a radio signal report, each digit said as hams say it (五九).
Rule signalReportClass() {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  return han::signalReport({"シグナルレポート", "RST", "RSレポート", "RSTレポート"}, {"は", "が", "：", ":"},
                           {"で入感", "で入って", "で聞こえ", "で受信"}, spellDigits(words, ""));
}

// Numbers told by their shape: shutter times, apertures, tyres, oil grades, a variable's relation,
// ratios told by a word of proportion, angles, headings, a drawn game, a fertiliser's grade.
Rule shapeClass(const Numbers& n) {
  // A word of proportion or scale, odds; a ratio mixed, diluted or divided after it, in any
  // inflection of the verb ("で混ぜる", "で混ぜて", "で薄めた").
  return han::shapes(n, {"分の", "の", "対", "度",
                         {"比率", "割合", "配合", "配合比", "混合比", "比", "縮尺", "スケール", "希釈率", "希釈倍率", "オッズ",
                          "アスペクト比"},
                         {"の割合", "の比率", "の配合", "の比", "の縮尺", "縮尺", "で混ぜ", "に混ぜ", "で混合", "で希釈", "に希釈",
                          "で薄め", "に薄め", "で割っ", "で割る", "で割り", "に割っ", "に割る", "に割り", "で配合", "で調合", "のオッズ"},
                         {{"=", "イコール"}, {"<", "小なり"}, {">", "大なり"}, {"≤", "小なりイコール"}, {"≥", "大なりイコール"}},
                         {"NPK", "N-P-K"}, {"の化成肥料", "化成肥料", "の肥料", "肥料", "の配合肥料"}, std::nullopt,
                         // A code's digits as a number dialled is said, its groups joined by の.
                         optimize(compose(digit(), spellDigits({"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, ""))),
                         "の", true, {"露光", "露光時間", "露出", "シャッター"}, {"の露光", "露光", "の長秒露光"},
                         {"ゴム編み", "のゴム編み", "ゴム"}, "の",
                         {"は", "が", "を", "で", "も", "約", "は約", "が約", "はおよそ", "およそ", "で約", "は概ね"}});
}

// "（12/1予定）", "期限：11/20", "木曜 6/11": a month and a day with a slash among the words that
// tell a date, a weekday's name before it among them.
Rule slashDateWordsClass() {
  const Rule monthDay = classToken("date", field("month", numberMap(1, 12, 0, said) + insert("月")) + erase("/") +
                                               field("day", numberMap(1, 31, 0, said) + insert("日")),
                                   true);
  std::vector<std::string> before{"期限", "締切", "締め切り", "〆切", "日付", "予定日", "発売日", "日時"};
  for (const char* day : {"月", "火", "水", "木", "金", "土", "日"}) {
    before.push_back(std::string(day) + "曜");
    before.push_back(std::string(day) + "曜日");
  }
  return han::slashDateBetweenWords(monthDay, before,
                                    {"予定", "締切", "締め切り", "〆切", "発売", "開始", "開催", "公開", "以降", "以前",
                                     "頃", "ごろ", "当日", "着", "発", "午前", "午後"});
}

// "3時間05分": minutes and seconds written with a leading zero are said without it.
Rule paddedMinutesClass() {
  return classToken("cardinal", field("integer", numberMap(1, 9, 2, said) + (accept("分") | accept("秒"))), false);
}

// "ピアスの軸は16G", "注射針は23G": after a word of piercings and needles a number and G is a
// gauge, ゲージ ("5G", a memory's "16G" stay as they were).
Rule gaugeClass(const Numbers& n) {
  Rule cue = Rule();
  for (const char* w : {"ピアス", "ボディピアス", "軸", "針", "注射針", "留置針", "ニードル", "カニューレ", "ゲージ"})
    cue = cue | accept(w);
  const Rule link = accept("は") | accept("の") | accept("が") | accept("：") | accept(":") | accept(" ");
  const Rule gauge =
      compose((byteRange('6', '9')) | (byteRange('1', '3') + digit()), n.cardinal) + cross("G", "ゲージ");
  return nameToken(cue + optional(link)) + insert(" ") + classToken("cardinal", field("integer", gauge), false);
}

// "4寸(4/10)", "3割（3/10）", "40%(2/5)": a proportion restated in brackets right after it is a
// fraction, not the date the bracketed pair would be alone.
Rule restatedProportionClass(const Numbers& n) {
  const Rule open = accept("(") | accept("（"), close = accept(")") | accept("）");
  const Rule proportion = (accept("割") + optional(compose(nonZeroDigit(), n.positive) + accept("分"))) | accept("寸") |
                          cross("%", "パーセント") | accept("パーセント");
  const Rule pair = field("numerator", han::smallAmount(n)) + erase("/") + insert(" ") +
                    field("denominator", compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive));
  return nameToken(han::smallAmount(n) + proportion + optional(accept("勾配")) + open) + insert(" ") +
         classToken("fraction", pair, false) + insert(" ") + nameToken(close);
}

// "（4/18）": a month and a day in brackets are a date, not a fraction.
Rule bracketedSlashDateClass() {
  const Rule open = accept("(") | accept("（"), close = accept(")") | accept("）");
  return nameToken(open) + insert(" ") + nameToken(slashMonthDay()) + insert(" ") + nameToken(close);
}

// "140〜155拍/分", "60回/分": a slash between what is counted and a unit of time is 毎 (a count
// written with it is read with its unit first, as the amounts per unit are).
Rule rateClass() {
  Rule counted = Rule(), per = Rule();
  for (const char* w : {"拍", "回", "回転", "歩", "件", "人", "個", "枚", "本", "台", "杯", "食", "錠", "滴"}) {
    counted = counted | accept(w);
  }
  for (const char* w : {"分", "秒", "時間", "時", "日", "週", "月", "年"}) per = per | accept(w);
  return nameToken(counted + cross("/", "毎") + per);
}

// "5,000円/月", "3回/週", "198円/100g": an amount and what it counts, a slash and the unit it is
// counted per, said with the unit first: 一か月あたり五千円, 一週間あたり三回, 百グラムあたり百九十八円.
// The fields are written as read; the verbalizer says the unit first.
Rule perUnitClass(const Numbers& n) {
  // The unit as said after a number ("三か月", "百グラム"), and written.
  struct Per {
    std::vector<std::string> written;
    const char* said;
  };
  const std::vector<Per> units = {
      {{"月", "ヶ月", "か月", "カ月", "ケ月"}, "か月"}, {{"年"}, "年"}, {{"日"}, "日"}, {{"週"}, "週間"},
      {{"時間", "時", "h"}, "時間"}, {{"分"}, "分"}, {{"秒"}, "秒"}, {{"人"}, "人"}, {{"名"}, "名"}, {{"回"}, "回"},
      {{"件"}, "件"}, {{"個"}, "個"}, {{"泊"}, "泊"}, {{"枚"}, "枚"}, {{"本"}, "本"}, {{"台"}, "台"}, {{"食"}, "食"},
      {{"杯"}, "杯"}, {{"ページ"}, "ページ"}, {{"ユーザー"}, "ユーザー"}, {{"kg"}, "キログラム"}, {{"g"}, "グラム"},
      {{"L", "l"}, "リットル"}, {{"m2", "m\xC2\xB2", "㎡"}, "平方メートル"}, {{"m3", "m\xC2\xB3", "㎥"}, "立方メートル"}, {{"GB"}, "ギガバイト"},
      {{"ml", "mL"}, "ミリリットル"}, {{"mg"}, "ミリグラム"}, {{"m"}, "メートル"}, {{"km"}, "キロメートル"},
      {{"cm"}, "センチメートル"}, {{"ha"}, "ヘクタール"}, {{"t"}, "トン"}, {{"坪"}, "坪"}, {{"株"}, "株"},
      {{"頭"}, "頭"}, {{"セット"}, "セット"}, {{"箱"}, "箱"}, {{"袋"}, "袋"}, {{"kWh"}, "キロワット時"}};
  Pairs perWords;
  for (const auto& u : units) {
    for (const auto& w : u.written) perWords.emplace_back(w, u.said);
  }
  const Rule perWord = stringMap(perWords);
  const Rule count = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive);
  // "1,200円/m²/月", "100円/人/日": a second slash counts it per a second unit too (一人一日あたり).
  const Rule per = (insert("一") + perWord) | (count + perWord);
  const Rule perAgain = optional(erase("/") + per);
  // "100g/日", "5kg/袋": a measure's unit counted per a word too (per a unit's symbol it is 毎, as
  // the measures say it: "10mg/ml").
  Pairs wordPers;
  for (const auto& [written, spoken] : perWords) {
    if (static_cast<unsigned char>(written[0]) >= 0x80) wordPers.emplace_back(written, spoken);
  }
  const Rule perWordOnly = stringMap(wordPers);
  const Rule measurePer = ((insert("一") + perWordOnly) | (count + perWordOnly)) + optional(erase("/") + (insert("一") + perWordOnly));
  const Rule measureUnit = stringMap({{"g", "グラム"}, {"kg", "キログラム"}, {"mg", "ミリグラム"}, {"ml", "ミリリットル"},
                                      {"mL", "ミリリットル"}, {"L", "リットル"}, {"km", "キロメートル"}, {"m", "メートル"},
                                      {"kWh", "キロワット時"}, {"t", "トン"}});
  Pairs counted;
  for (const char* w : {"円", "万円", "千円", "億円", "ドル", "ユーロ", "元", "人", "名", "回", "件", "個", "枚", "本", "台",
                        "時間", "日", "分", "杯", "食", "冊", "箱", "袋", "錠", "ページ", "通", "社", "か所", "箇所",
                        // Whatever else is counted: "10コマ/秒", "20万個/ml", "3頭/ha".
                        "コマ", "粒", "頭", "匹", "羽", "株", "棟", "戸", "軒", "室", "席", "点", "品", "曲", "問", "字",
                        "文字", "行", "機", "隻", "両", "基", "発", "球", "組", "セット", "パック",
                        "缶", "瓶", "着", "足", "部", "種類"}) {
    counted.emplace_back(w, w);
  }
  // Up to six digits, or four and a scale word ("1.5万円"); the scale word keeps the one before 千
  // ("1000万円": 一千万円).
  const Rule whole = compose((nonZeroDigit() + repeat(digit(), 0, 5)) |
                                 (nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 3, 3)),
                             n.cardinal);
  const Rule scaled = han::smallAmount(n) + quantityWord();
  // Cheaper than a thousand read whole before 万円 as its counted word, which would tie with it.
  const Rule amount = optimize(whole | scaled |
                               weighted(insert("一") + compose(accept("1") + repeat(digit(), 3, 3), n.cardinal) + quantityWord(), -0.01f));
  // "3,000〜4,000円/人", "5-10g/日": a range of amounts per the unit, the unit said before both
  // (一人あたり三千から四千円; the unit said between the ends split the range); the first end may
  // carry its unit too ("3,000円〜4,000円/人").
  const Rule dash = erase(han::rangeDash()) + insert("から");
  const Rule from = amount + optional(stringMap(counted) | measureUnit) + dash;
  // "¥498/kg", "$5/月": a price written with its sign, per the unit as the yen written after it.
  Rule withSign = Rule();
  for (const auto& [signs, said] : std::vector<std::pair<Rule, const char*>>{
           {accept("¥") | accept("￥"), "円"}, {accept("$"), "ドル"}, {accept("€"), "ユーロ"}}) {
    withSign = withSign | (field("quantity", erase(signs) + amount) + insert(" ") + field("units", insert(said)));
  }
  // "498円 / kg": a base price's slash spaced too.
  const Rule slash = optionalSpace() + erase("/") + optionalSpace() + insert(" ");
  return classToken("measure", (field("quantity", optional(from) + amount) + insert(" ") +
                                ((field("units", stringMap(counted)) + slash + field("per", per + perAgain + insert("あたり"))) |
                                 (field("units", measureUnit) + slash + field("per", measurePer + insert("あたり"))))) |
                                   (withSign + slash + field("per", per + perAgain + insert("あたり"))),
                    false);
}

// "p. 8", "pp.45–78": a page or pages cited, ページ after the number or the range.
Rule pagesClass(const Numbers& n) {
  const Rule page = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive);
  const Rule gap = erase(star(accept(" ")));
  const Rule dash = erase(accept("-") | accept("\xE2\x80\x93")) + insert("から");
  const Rule pages = (erase("p.") + gap + page) | (erase("pp.") + gap + page + dash + page);
  return classToken("cardinal", field("integer", optimize(pages + insert("ページ"))), false);
}

// "①", "⑳": a circled number is 丸 and the number.
Rule circledNumbers() {
  Pairs circled;
  for (uint64_t v = 1; v <= 20; ++v) {
    const std::string mark = v <= 19 ? std::string{'\xE2', '\x91', static_cast<char>(0x9F + v)} : "\xE2\x91\xB3";
    circled.emplace_back(mark, "丸" + said(v));
  }
  return nameToken(stringMap(circled));
}

// "給水管は20A": a pipe's nominal size, its A no ampere.
Rule pipeSizeClass(const Numbers& n) {
  Rule pipe = Rule();
  for (const char* w : {"管", "配管", "給水管", "給湯管", "排水管", "ガス管", "鋼管", "パイプ", "口径", "呼び径", "管径"}) {
    pipe = pipe | accept(w);
  }
  const Rule link = optional(accept("は") | accept("が") | accept("の") | accept("を") | accept("に") | accept("も"));
  const Rule size = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.positive) + accept("A");
  return classToken("cardinal", field("integer", optimize(pipe + link + size)), false);
}

// "128/82mmHg": a blood pressure, the two numbers joined by の.
Rule bloodPressureClass(const Numbers& n) {
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 1, 2), n.positive);
  // "血圧は120/80です": after the word, without its unit, the two pressures are as plain.
  Rule word = Rule();
  for (const char* w : {"血圧", "血圧は", "血圧が", "血圧：", "血圧:", "血圧値は", "血圧も"}) word = word | accept(w);
  return classToken("measure", field("quantity", number + cross("/", "の") + number) + insert(" ") + han::asciiSpaces() +
                                   field("units", cross("mmHg", "ミリメートル水銀柱")),
                    true) |
         classToken("cardinal", field("integer", word + number + cross("/", "の") + number +
                                                 optional(han::asciiSpaces() + cross("mmHg", "ミリメートル水銀柱"))),
                    false);
}

// "品川 300 さ 12-34", "なにわ500あ・・12": a number plate, its region, its class number said as a
// number, its kana and its serial as written on it: four digits in two groups of two joined by a
// hyphen, which no range is but two numbers said with の between ("十二の三十四", a zero-led group
// digit by digit), or fewer digits padded with dots, which are silent. The region may be left out
// where spaces set the kana apart ("300 さ 12-34").
Rule plateClass(const Numbers& n) {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = "ゼロ";
  const Rule digitsSaid = spellDigits(words, "");
  const Rule han = byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF);
  const Rule region = repeat(han, 1, 4) | accept("なにわ") | accept("いわき") | accept("つくば");
  const Rule classNumber = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.positive);
  // The kana plates carry: neither お, し, へ, ん nor a voiced one.
  Rule kana = Rule();
  for (const char* k : {"あ", "い", "う", "え", "か", "き", "く", "け", "こ", "さ", "す", "せ", "そ", "た", "ち", "つ", "て", "と",
                        "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "ほ", "ま", "み", "む", "め", "も", "や", "ゆ", "よ",
                        "ら", "り", "る", "れ", "ろ", "わ", "を"}) {
    kana = kana | accept(k);
  }
  const Rule pair = numberMap(10, 99, 0, said);
  const Rule serialGroup = pair | compose(accept("0") + digit(), digitsSaid);
  const Rule dot = erase(accept("・") | accept("･") | accept("\xC2\xB7"));
  const Rule serial = (pair + (cross("-", "の") | cross("\xE2\x80\x90", "の") | cross("\xE2\x80\x91", "の")) + serialGroup) |
                      (dot + dot + dot + numberMap(1, 9, 0, said)) | (dot + dot + pair) | (dot + numberMap(100, 999, 0, said));
  // Glued to the numbers, a kana that is also a particle may join them ("図1と13-23"): the region
  // of two characters or more and three digits of class, as plates have had for decades, and none
  // of those kana.
  Rule particles = Rule();
  for (const char* k : {"と", "は", "の", "を", "に", "や", "も", "か"}) particles = particles | accept(k);
  const Rule gluedKana = difference(kana, particles);
  const Rule longRegion = repeat(han, 2, 4) | accept("なにわ") | accept("いわき") | accept("つくば");
  const Rule gap = accept(" ") | accept("　");
  const Rule spaced = optional(region + optional(gap)) + classNumber + gap + kana + gap + serial;
  const Rule glued = longRegion + optional(gap) + compose(nonZeroDigit() + repeat(digit(), 2, 2), n.positive) + gluedKana + serial;
  return classToken("cardinal", field("integer", optimize(spaced | glued)), false);
}

// "10cm×10cm＝22目×30段", "= 5kg": an equals sign before a number or a measure (of at most four
// whole digits) is イコール, where no equation reads it, and a diameter's sign there ("Ø10mm", "⌀6")
// is ファイ, as φ is; elsewhere they stay as written.
Rule signBeforeNumberClass(const Numbers& n) {
  return nameToken((erase(han::asciiSpaces()) + cross("=", "イコール") + erase(han::asciiSpaces())) |
                   cross("\xC3\x98", "ファイ") | cross("\xE2\x8C\x80", "ファイ")) + insert(" ") +
         (smallMeasure(n) | classToken("cardinal", field("integer", han::smallAmount(n)), false));
}

// "小麦粉500g+水300ml", "10cm+2cm": a plus after a measure adds what follows to it, プラス.
Rule plusAfterMeasureClass(const Numbers& n) {
  return smallMeasure(n) + insert(" ") + nameToken(erase(han::asciiSpaces()) + cross("+", "プラス") + erase(han::asciiSpaces()));
}

// "5+12A+5", "5+12mm", "セットA+2": a plus before a measure, or after letters before a number, adds
// what follows, プラス, and so does each plus of the chain it starts (between bare numbers it is the
// equation's たす).
Rule plusChainClass(const Numbers& n) {
  const Rule letters = repeat(byteRange('A', 'Z') | byteRange('a', 'z'), 1, 5);
  const Rule sign = insert(" ") + nameToken(erase(han::asciiSpaces()) + cross("+", "プラス") + erase(han::asciiSpaces())) + insert(" ");
  const Rule number = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive)), false);
  const Rule measure = smallMeasure(n);
  const Rule lettered = number + insert(" ") + nameToken(letters);
  // A unit's letters after a number are the measure's.
  // Each operand has a number: text without digits is left as written ("A+B").
  const Rule operand = measure | weighted(number | lettered, 1);
  const Rule first = ((measure | nameToken(letters)) + sign + operand) | (number + sign + (measure | weighted(lettered, 1)));
  return first + star(sign + operand);
}

// A character of a Japanese word: kana (U+3040-30FF) or a Han character (U+4E00-9FFF).
Rule kanaOrHan() {
  return (accept("\xE3") + byteRange(0x81, 0x83) + byteRange(0x80, 0xBF)) |
         (byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF));
}

// A Han character or a katakana letter, the long vowel mark apart.
Rule hanOrKatakana() {
  return (accept("\xE3\x82") + byteRange(0xA1, 0xBF)) | (accept("\xE3\x83") + byteRange(0x80, 0xBA)) |
         (byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF));
}

// "滑走路34L", "RWY 09R": a runway named by its heading, a leading zero said ゼロ.
Rule runwayClass(const Numbers& n) {
  const Rule word = accept("滑走路") | accept("ランウェイ") | accept("RWY") | accept("Runway") | accept("runway");
  const Rule link = optional(accept("は") | accept("の") | accept("を") | accept("に") | accept(" "));
  const Rule said = (cross("0", "ゼロ") + compose(nonZeroDigit(), n.positive)) | compose(nonZeroDigit() + digit(), n.positive);
  return classToken("cardinal", field("integer", optimize(word + link + han::runwayHeading(said))), false);
}

// "10a当たり", "5aあたり": the are, the unit farm plots and yields are counted per; a lone "a" after
// a number is too often a name's ("7a", "第5a条") to be read anywhere else.
Rule areClass(const Numbers& n) {
  const Rule per = accept("当たり") | accept("あたり") | accept("当り");
  const Rule grouped = nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 3, 3);
  return classToken("cardinal", field("integer", han::smallAmount(n) | compose(grouped, n.positive)), false) + insert(" ") +
         nameToken(cross("a", "アール") + per);
}

// "TEL 03-1234-5678", "TEL/FAX": the contact line's abbreviations, as its words are said.
Rule contactWordClass() {
  return nameToken(stringMap({{"TEL", "電話"}, {"Tel", "電話"}, {"tel", "電話"}, {"TEL.", "電話"}, {"Tel.", "電話"},
                              {"FAX", "ファックス"}, {"Fax", "ファックス"}, {"fax", "ファックス"}}));
}

// "5G", "4G": a mobile network's generation, said as its name is.
Rule networkGenerationClass() {
  return nameToken(stringMap({{"2G", "ツージー"}, {"3G", "スリージー"}, {"4G", "フォージー"}, {"5G", "ファイブジー"},
                              {"6G", "シックスジー"}}));
}

// "CO2", "H2O", "CH4", "NaHCO3": a chemical formula of two elements or more, a count among them,
// stays as written (its digits are no number of the sentence).
Rule formulaClass() {
  Rule element = Rule();
  for (const char* e : {"H", "He", "Li", "B", "C", "N", "O", "F", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "Ar", "K",
                        "Ca", "Ti", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Br", "Ag", "Sn", "I", "Ba", "Pt", "Au",
                        "Hg", "Pb"}) {
    element = element | accept(e);
  }
  // A count of two digits only inside ("C12H22O11"): a formula ends with one digit at most, so that
  // a flight's or a model's number is no count ("NH123").
  const Rule inner = byteRange('2', '9') | (nonZeroDigit() + digit()), last = byteRange('2', '9');
  const Rule piece = element + optional(inner);
  // At least two elements, at least one with a count, and hydrogen or oxygen among them: a name
  // of capitals and a number is no formula ("PS5", "BS4K").
  const Rule formula = (element + inner + star(piece) + element + optional(last)) | (element + star(piece) + element + last);
  const Rule anything = star(letter() | digit());
  return nameToken(optimize(compose(anything + (accept("H") | accept("O")) + anything, formula)));
}

// "1,650円〜", "5万円～。", "10kg〜": a wave dash after an amount that no number follows is から,
// the least of it (a number after it makes a range).
Rule fromAmountClass(const Numbers& n) {
  Rule word = Rule();
  for (const char* w : {"円", "万円", "千円", "億円", "ドル", "ユーロ", "人", "名", "名様", "個", "回", "本", "枚", "台", "歳",
                        "才", "点", "件", "泊", "日", "か月", "ヶ月", "年"}) {
    word = word | accept(w);
  }
  const Rule whole = compose(nonZeroDigit() + star(digit() | accept(",")), n.positive);
  const Rule amount = classToken("cardinal", field("integer", whole | (han::smallAmount(n) + quantityWord())), false);
  const Rule wave = cross("〜", "から") | cross("～", "から") | cross("~", "から");
  // "3歳+", "6か月+": a plus after an age is the age and up, 以上, unless another age follows.
  const Rule age = accept("歳") | accept("才") | accept("か月") | accept("ヶ月") | accept("カ月");
  const Rule plus = erase(han::asciiSpaces() + (accept("+") | accept("＋")));
  const Rule andUp = age + plus + insert("以上");
  // "5歳+3歳": another age after the plus is added, プラス (two children's ages), no age and up.
  const Rule years = compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive) + age;
  const Rule sum = nameToken(years + plus + insert("プラス") + erase(han::asciiSpaces()) + years);
  return (smallMeasure(n) + insert(" ") + nameToken(wave)) | (amount + insert(" ") + nameToken((word + wave) | andUp)) |
         weighted(sum, -0.2f);
}

// "H30年", "R6.4.1": an era written by its initial before a year of it is the era's name (the
// first year 元年), a dotted date after it its month and day.
Rule eraInitialClass() {
  const Rule era = cross("M", "明治") | cross("T", "大正") | cross("S", "昭和") | cross("H", "平成") | cross("R", "令和");
  const Rule year = cross("1", "元") | numberMap(2, 64, 0, said) | cross("01", "元") | numberMap(2, 9, 2, said);
  const Rule month = numberMap(1, 12, 0, said) | numberMap(1, 9, 2, said);
  const Rule day = numberMap(1, 31, 0, said) | numberMap(1, 9, 2, said);
  const Rule dotted = cross(".", "年") + month + cross(".", "月") + day + insert("日");
  const Rule written = accept("年") + optional(month + accept("月") + optional(day + accept("日")));
  return classToken("cardinal", field("integer", optimize(era + year + (written | dotted))), false);
}

// "▲3億円", "△5.2%": a triangle before a number is its minus, as accounts write a loss.
Rule triangleMinusClass(const Numbers& n) {
  const Rule minus = cross("▲", "マイナス") | cross("△", "マイナス");
  // Four whole digits at most, groups with commas, either with a scale word ("▲1,200万円").
  const Rule grouped = compose(nonZeroDigit() + repeat(digit(), 0, 2) + repeat(accept(",") + repeat(digit(), 3, 3), 1, 2), n.positive);
  const Rule amount = han::smallAmount(n) | grouped;
  return percentOf(minus + amount) |
         classToken("cardinal", field("integer", minus + (amount + optional(quantityWord()))), false);
}

// "4*ホテル", "5☆リゾート": a hotel's rating in stars before the word of the lodging, 四つ星ホテル.
Rule hotelStarsClass() {
  const Rule stars = numberMap(1, 5, 0, said) + (cross("*", "つ星") | cross("☆", "つ星") | cross("★", "つ星") | cross("＊", "つ星"));
  Rule lodging = Rule();
  for (const char* w : {"ホテル", "旅館", "リゾート", "の宿", "のホテル", "の旅館"}) lodging = lodging | accept(w);
  return classToken("cardinal", field("integer", stars + lodging), false);
}

// "3F会議室", "B1F": a floor written with F is 階, one below ground 地下.
Rule floorClass(const Numbers& n) {
  const Rule floor = compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive) + cross("F", "階");
  const Rule any = (cross("B", "地下") + floor) | floor;
  // "1F-3F", "B2F-1F": floors from one to another (a wave dash is the sentence's range).
  const Rule dash = erase(accept("-") | accept("\xE2\x80\x93")) + insert("から");
  return classToken("cardinal", field("integer", optimize(any + optional(dash + any))), false);
}

// "打率.312", "勝率0.625": a rate of hits or wins is said in 割, 分 and 厘, the parts that are
// zero left unsaid.
Rule battingRateClass() {
  Rule word = Rule();
  for (const char* w : {"打率", "出塁率", "長打率", "勝率", "盗塁成功率", "得点圏打率", "被打率"}) word = word | accept(w);
  const Rule link = optional(accept("は") | accept("が") | accept("：") | accept(":") | accept(" "));
  Pairs rates;
  for (int v = 1; v <= 999; ++v) {
    const int tenths = v / 100, hundredths = v / 10 % 10, thousandths = v % 10;
    std::string spoken;
    if (tenths) spoken += said(static_cast<uint64_t>(tenths)) + "割";
    if (hundredths) spoken += said(static_cast<uint64_t>(hundredths)) + "分";
    if (thousandths) spoken += said(static_cast<uint64_t>(thousandths)) + "厘";
    const std::string digits = std::string(1, static_cast<char>('0' + tenths)) + static_cast<char>('0' + hundredths) +
                               static_cast<char>('0' + thousandths);
    rates.emplace_back(digits, spoken);
  }
  return classToken("cardinal", field("integer", optimize(word + link + erase(optional(accept("0")) + accept(".")) + stringMap(rates))),
                    false);
}

// --- classifier and verbalizer ---------------------------------------------------------------

// "hana@flower-lab.jp": hanaアットマークflowerハイフンlabドットjp.
Rule webAddressClass() {
  return han::webAddress({{{"@", "アットマーク"},
                           {".", "ドット"},
                           {"-", "ハイフン"},
                           {"_", "アンダーバー"},
                           {"/", "スラッシュ"},
                           {":", "コロン"},
                           {"?", "クエスチョン"},
                           {"=", "イコール"},
                           {"&", "アンド"},
                           {"%", "パーセント"},
                           {"#", "シャープ"},
                           {"~", "チルダ"},
                           {"+", "プラス"}},
                          "ゼロ"});
}

Rule classifier() {
  const Numbers& n = numbers();
  // What a product joins: a measure or a number ("30cm×20cm", "3×4").
  const Rule side = classToken("cardinal", field("integer", han::smallAmount(n)), false);
  const Rule factor = smallMeasure(n) | side;
  const Rule decimal = han::decimalClass(n, eitherSign(), quantityWord());
  const Rule power = han::power(n, "の", "マイナス", "乗");
  // "*123#", "4471#": keys pressed on a telephone, the star and the number sign named as the
  // guidance of a line names them.
  const Rule keys = keypadKeys(han::digitByDigit("ゼロ"), "米印", "シャープ", "");
  return han::classifier(
      {
          {webAddressClass(), 1.0f},
          {keys, 1.0f},
          {gaugeClass(n), 0.9f},
          {han::rangeToYearWord({"翌年", "来年", "同年", "翌々年", "再来年"}, "から"), -1.0f},
          {cardinalClass(n), 1.1f},
          {ordinalClass(n), 1.1f},
          {decimal, 1.1f},
          {fractionClass(n), 1.1f},
          {percentClass(n), 1.1f},
          {dateClass(n), 1.0f},
          {timeClass(), 1.0f},
          {han::stopwatch(clock()), 1.0f},
          {han::missionTime(clock(), "プラス", "マイナス"), 1.0f},
          {spanClass(), 1.0f},
          {moneyClass(n) + optional(flatPrice()), 1.0f},
          {moneyRangeClass(n), 1.0f},
          {measureClass(n) + perUnitAfter(), 1.0f},
          {scaledMeasureClass(n), 1.0f},
          {weekdayClass(), 0.0f},
          {slashRangeClass(), -150.0f},
          {han::sizeRange("から"), -150.0f},
          // Priced like the range token a wave dash joins, as the slashed range above.
          {han::numericDateRange(said, compose(repeat(digit(), 4, 4), n.positive), "から"), -150.0f},
          {han::versionClass(n, {{"バージョン", "版"},
                                 {"版"},
                                 {"と", "や", "、", "/"},
                                 "から",
                                 {{"rc", "アールシー"}, {"beta", "ベータ"}, {"alpha", "アルファ"}}}),
           1.0f},
          {telephoneClass(), 1.0f},
          {rangeClass(n), 1.05f},
          {rateClass(), 0.0f},
          {bracketedSlashDateClass(), 1.0f},
          {namedNumberClass(n), 0.9f},
          {bookAndAccountClass(), 0.9f},
          {codeClass(), 1.2f},
          {identifierClass(), 1.0f},
          // Priced as the sign "No." alone, which it reads with more.
          {serialClass(), -5.0f},
          {modelClass(), 1.0f},
          {signalReportClass(), 1.0f},
          {dialNumberClass(n), 1.0f},
          {shapeClass(n), 1.0f},
          {slashDateWordsClass(), 1.0f},
          {paddedMinutesClass(), 1.0f},
          {han::feetAndInches(n, "フィート", "インチ", "二"), 0.9f},
          {han::inchMark(han::smallAmount(n), n.cardinal, "インチ", "から"), 0.9f},
          {restatedProportionClass(n), 0.9f},
          {han::fractionMeasure(n, units(), said, "分の", "と"), 1.0f},
          {han::slashPairs(n, {"スラッシュ", said, n.positive, n.positive}), 1.1f},
          {pipeSizeClass(n), 0.9f},
          {plateClass(n), 0.9f},
          {han::zoneOffset("プラス", "マイナス", said), 1.0f},
          {perUnitClass(n), 1.0f},
          {han::equation(n, minus(), {"たす", "ひく", "かける", "わる", "イコール"}, 0), 1.1f},
          {power, 1.0f},
          {bloodPressureClass(n), 1.0f},
          {measurePairClass(n), 1.0f},
          {han::protectionRating(spellDigits({"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, "")),
           0.9f},
          {lessOrMoreClass(n), 1.0f},
          {han::letteredNumber(n, false), 1.0f},
          {han::gluedSerial(han::digitByDigit("ゼロ")), 0.5f},
          {han::aircraftSeries({"ボーイング", "エアバス"}, han::digitByDigit("ゼロ"), n.positive), 0.5f},
          {han::ordinalRange(n, "から"), 1.05f},
          {han::wordFormula(n, "イコール", "ひく", "たす"), 1.0f},
          {placeLabelClass(n), 0.9f},
          {weekdaySpanClass(), 0.0f},
          // "30×20×15cm": three sides too.
          {han::product(factor, han::product(side, factor, "かける") | factor | power, "かける"), 1.05f},
          // "±0.5mm": the sign is said, even where it splits a word.
          {nameToken(cross("±", "プラスマイナス")), -5.0f},
          // "≥100", "1インチ≒2.54cm": the signs of comparing, as the relations say them.
          {nameToken(cross("≥", "大なりイコール") | cross("≤", "小なりイコール") | cross("≒", "ニアリーイコール") |
                     cross("≈", "ニアリーイコール")),
           -5.0f},
          // "No.52", "φ10": the number's sign and the diameter's letter are said.
          // "Lv.50", "Vol.3", "ver.2.1", "Ep.12": a game's level, a volume, a version and an
          // episode before their numbers.
          {nameToken(stringMap({{"Lv.", "レベル"},
                                {"LV.", "レベル"},
                                {"Lv", "レベル"},
                                {"Vol.", "ボリューム"},
                                {"vol.", "ボリューム"},
                                {"VOL.", "ボリューム"},
                                {"Ver.", "バージョン"},
                                {"ver.", "バージョン"},
                                {"Ep.", "エピソード"},
                                {"ep.", "エピソード"}}) +
                     han::asciiSpaces()) +
               insert(" ") +
               classToken(
                   "cardinal",
                   field("integer", compose(repeat(digit(), 1, 4), numbers().cardinal) +
                                        star(cross(".", "点") + compose(repeat(digit(), 1, 3), numbers().cardinal))),
                   false),
           -5.0f},
          // "L.O.13:30": a restaurant's last order.
          {nameToken(cross("L.O.", "ラストオーダー") | cross("L.O", "ラストオーダー")), -5.0f},
          {nameToken(cross("No.", "ナンバー") | cross("NO.", "ナンバー") | cross("no.", "ナンバー") |
                     cross("\xCF\x86", "ファイ") | cross("\xCE\xA6", "ファイ")),
           -5.0f},
          // "HbA1c": a digit between letters is the name's, as written ("1h30m" is a span's).
          {nameToken(difference(plus(letter()) + repeat(digit(), 1, 2) + plus(byteRange('a', 'z')),
                                accept("h") + repeat(digit(), 1, 2) + (accept("m") | accept("min")))),
           -5.0f},
          // "10回×3セット", "幅60×奥行65": a multiplication sign where no product or
          // equation reads it is かける too; priced above them, below a word's split.
          {nameToken(cross("×", "かける")), -1.0f},
          {signBeforeNumberClass(n), 1.0f},
          {numberSignPartsClass(), -5.0f},
          {plusAfterMeasureClass(n), 1.0f},
          {plusChainClass(n), 1.1f},
          // "①" is a character of the words around it.
          {circledNumbers(), -201.0f},
          {pagesClass(n), 1.0f},
          {han::dottedAddress(spellDigits({"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, "")), 1.0f},
          {runwayClass(n), 0.9f},
          {networkGenerationClass(), 1.0f},
          {areClass(n), 1.0f},
          {contactWordClass(), 1.0f},
          // A sign is read even where the word run beside it would take it ("☎：").
          {nameToken(stringMap({{"\xE2\x98\x8E", "電話"}, {"\xE2\x84\xA1", "電話"}})), -5.0f},
          {formulaClass(), 1.0f},
          {fromAmountClass(n), 0.5f},
          {floorClass(n), 1.0f},
          {hotelStarsClass(), 0.9f},
          {han::hoursAndMinutes(compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive), said, "時間", "分"), 0.9f},
          {eraInitialClass(), 1.0f},
          {triangleMinusClass(n), 1.0f},
          {battingRateClass(), 0.9f},
          // "尿蛋白(−)", "端子(+)", "Rh(−)", "Rh+": a sign standing alone in brackets (a test's
          // result, a pole), or after the Rh factor, is said, even between the words of a run.
          {nameToken(han::bracketedSign("プラス", "マイナス", "プラスマイナス", true)), -201.0f},
          // "腰〜腹", "東京〜大阪": a wave dash between two words is から, as between
          // numbers; after or before hiragana it draws a sound out ("すご〜い").
          {nameToken(star(kanaOrHan()) + hanOrKatakana() + (cross("〜", "から") | cross("～", "から")) +
                     hanOrKatakana() + star(kanaOrHan())),
           -5.0f},
          // "カット＋カラー", "入場券 + 昼食": a plus between two words joins them, プラス, any spaces around
          // it dropped.
          // An age before it is the age and up ("6か月+のお子様", fromAmountClass).
          {nameToken(difference(plus(kanaOrHan()), accept("歳") | accept("才") | accept("か月") | accept("ヶ月") |
                                                       accept("カ月") | accept("月")) +
                     han::asciiSpaces() + (cross("＋", "プラス") | cross("+", "プラス")) + han::asciiSpaces() +
                     plus(kanaOrHan())),
           -5.0f},
      },
      han::RangeMark{"から"}, han::lineStartPlace(clock()));
}

Rule verbalizerClasses() {
  const Rule marker = optional(verbalizeOrderMarker());
  const Rule joined = joinedFields("");
  const auto f = [](const char* name) { return verbalizeField(name, fieldValue()); };
  return han::verbalizerClasses(joined | (insert("第") + verbalizeField("integer", fieldValue()) + marker), joined,
                                "分の") |
         verbalizeBlock("telephone", joined) | verbalizeBlock("measure", f("per") + f("quantity") + f("units"));
}

}  // namespace

std::vector<Archive> buildJapanese() {
  return {{"ja_classify.fst", builder::finish(classifier())},
          {"ja_verbalize.fst", builder::finish(verbalizer(verbalizerClasses()))}};
}

}  // namespace normwright::grammar::compiler
