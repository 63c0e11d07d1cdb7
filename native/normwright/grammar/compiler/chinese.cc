// Chinese grammars. Numbers in groups of four (万, 亿) with 零 for the zeros between, 两 before
// 千, 万 and 亿; years digit by digit ("2021年": 二零二一年); times as "三点四分"; currencies and
// units said after the amount; percentages and fractions as "百分之五", "三分之一".

#include <array>

#include "normwright/grammar/compiler/han_common.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;
using han::kDigits;
using han::Numbers;

// One group of four digits. `head`: the first group of the number ("十五", not "一十五").
std::string group(uint64_t v, bool head) {
  static const std::array<const char*, 4> kUnits = {"千", "百", "十", ""};
  const std::array<uint64_t, 4> d = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
  std::string out;
  bool started = false, pendingZero = false;
  for (size_t i = 0; i < 4; ++i) {
    if (d[i] == 0) {
      pendingZero = started;
      continue;
    }
    if (pendingZero) out += "零";
    pendingZero = false;
    if (i == 0 && d[i] == 2) {
      out += "两";
    } else if (!(i == 2 && d[i] == 1 && head && !started)) {
      out += kDigits[d[i]];
    }
    out += kUnits[i];
    started = true;
  }
  return out;
}

const std::array<const char*, 3> kScales = {"", "万", "亿"};

// A group of exactly two before 万 or 亿 is 两.
std::string scaled(uint64_t v, int level, bool head) {
  if (v == 2 && level > 0) return std::string("两") + kScales[static_cast<size_t>(level)];
  return group(v, head) + kScales[static_cast<size_t>(level)];
}

NumberSystem numberSystem() {
  NumberSystem s;
  s.groupDigits = {4, 4, 4};
  s.top = [](uint64_t v, int level) { return scaled(v, level, true); };
  s.lower = [](uint64_t v, int level) -> std::string {
    if (v == 0) return "";
    return std::string(v < 1000 ? "零" : "") + scaled(v, level, false);
  };
  s.gapWord = "零";
  return s;
}

const Numbers& numbers() {
  static const Numbers n = han::numbers(numberSystem());
  return n;
}

// 13 to 16 digits: the count of 亿 is itself said with 万 ("一万亿", "十二万三千四百五十六亿"),
// then the lower eight digits as after any 亿 ("一万亿零一"). Only whole numbers and ordinals
// are read this far.
Rule buildLargeNumber(const Numbers& n) {
  const Rule high = compose(nonZeroDigit() + repeat(digit(), 4, 7), n.positive) + insert("亿");
  const Rule low = compose(compose(insert("1") + repeat(digit(), 8, 8), n.positive), erase("一亿") + star(anyByte()));
  const Rule wholeIn = (nonZeroDigit() + star(digit())) | groupedDigits(",");
  return optimize(compose(wholeIn, high + low));
}

// Built once: cardinals and ordinals read it. `n` is the language's one set of numbers.
Rule largeNumber(const Numbers& n) {
  static const Rule rule = buildLargeNumber(n);
  return rule;
}

Rule minus() { return han::sign("负"); }

// "+5%", "+3.5": a number's sign either way.
Rule eitherSign() { return minus() | han::plusSign("正"); }

Rule quantityWord() { return han::quantityWord({"万", "亿", "万亿", "千万", "百万"}); }

// Measure words and units written after a number: what is counted, weighed or paid.
Rule buildMeasureWords() {
  Rule words = Rule();
  for (const char* w : {
           // things and people
           "个", "本", "位", "件", "只", "条", "张", "台", "辆", "双", "对", "首", "部", "篇", "封", "架", "艘", "头", "匹",
           "棵", "朵", "片", "间", "栋", "幢", "套", "批", "项", "类", "种", "份", "家", "所", "座", "名", "人", "口", "户",
           "款", "枚", "颗", "粒", "样", "道", "门", "支", "枝", "把", "根", "株", "束", "串", "捆", "副", "顶", "幅",
           "扇", "面", "管", "滴", "群", "伙", "尾", "册", "卷", "叠", "沓", "句", "字", "行", "段", "页", "章", "节", "集",
           "堂", "科", "票", "笔", "单", "局", "球", "杆", "层楼", "厅", "卫", "桌", "排", "列", "组", "队",
           "轮", "届", "季", "场", "顿", "餐", "声", "下", "番", "阵", "步", "圈", "眼", "辈子", "代人",
           // containers and spoonfuls
           "杯", "瓶", "碗", "盘", "碟", "盒", "袋", "包", "箱", "罐", "桶", "壶", "盆", "锅", "勺", "匙", "汤匙", "茶匙",
           "大勺", "小勺",
           // times and spans
           "天", "年", "岁", "周岁", "次", "回", "遍", "趟", "小时", "个小时", "钟头", "个钟头", "分钟", "刻钟", "秒钟",
           "周", "星期", "个星期", "礼拜", "个礼拜", "个月", "夜", "晚", "宿", "工作日", "个工作日", "学期", "学分", "课时",
           // amounts and shares
           "倍", "成", "折", "千", "百万", "千万",
           // money
           "元", "块", "毛", "角", "块钱", "毛钱", "分钱", "亿元", "万元", "美元", "欧元", "英镑", "日元", "港元", "韩元",
           "卢布", "澳元", "加元", "美金",
           // weights, lengths, areas, volumes and other units
           "斤", "公斤", "克", "千克", "毫克", "吨", "升", "毫升", "米", "千米", "公里", "厘米", "毫米", "里", "英里",
           "英尺", "英寸", "尺", "寸", "码", "平方米", "平米", "平方公里", "立方米", "公顷", "亩", "度", "瓦", "千瓦", "伏"}) {
    words = words | accept(w);
  }
  return optimize(words);
}

// Built once: several classes read it.
Rule measureWords() {
  static const Rule rule = buildMeasureWords();
  return rule;
}

// A bare 2 before a measure word or a unit is 两: 两个孩子, 两本书, 两天, 两公里, 两汤匙. A grade, a
// quarter, a power and a dimension are named by their number: 二年级, 二季度, 二次方, 二次元 (and
// 二月, 二号, 二楼, whose words count nothing, stay as numbers).
Rule twoBeforeMeasureWord() {
  Rule named = Rule();
  for (const char* w : {"年级", "季度", "次方", "次元"}) named = named | accept(w);
  // "2室1厅": rooms of a flat are counted too (a room number has three digits or more: "501室").
  // "得2分", "扣了2分": points won or lost are counted, 两分 (a bare "2分" may be a clock's minute
  // or money's cent, "3点2分", "3角2分").
  Rule scored = Rule();
  for (const char* w : {"得", "获", "拿", "丢", "失", "扣", "加", "减", "赢", "罚", "积", "记", "领先", "落后"}) {
    scored = scored | accept(w);
  }
  scored = scored + optional(accept("了") | accept("到") | accept("下") | accept("得"));
  return optimize((cross("2", "两") + (measureWords() | accept("室"))) | (scored + cross("2", "两") + accept("分")) |
                  weighted(cross("2", "二") + named, -0.1f));
}

// Amounts of money and measures: a bare 2 is 两 (两美元, 两千克).
Rule buildAmountWords(const Numbers& n) {
  const Rule amount = han::amount(n);
  return optimize(compose(difference(inputSide(amount), accept("2")), amount) | cross("2", "两"));
}

// Built once: money, measures and ranges of money read it. `n` is the language's one set of
// numbers.
Rule amountWords(const Numbers& n) {
  static const Rule rule = buildAmountWords(n);
  return rule;
}

// --- cardinal, ordinal, decimal, fraction ----------------------------------------------------

// "2万": 两万, as in 20000; the scale word is part of the number (and taken before the word it
// begins, "2万元"); "1万2000": 一万两千.
Rule scaledNumber() {
  // The scale word stands for its zeros, which the number's own reading says: no map of its own
  // for every group before it.
  const Rule head = nonZeroDigit() + repeat(digit(), 0, 3);
  static const Rule rule = optimize(compose(head + (cross("万", "0000") | cross("亿", "00000000")), numbers().positive) |
                                    han::scaleWordsBetweenGroups(numbers(), "万", "亿"));
  return rule;
}

Rule cardinalClass(const Numbers& n) {
  const Rule scaledGroup = scaledNumber();
  // "3号线", "3号蜂箱", "6号锥": a thing named after 号 is no day, whatever the thing. What follows a
  // day is a time of it, a word joining days or a word of before and after ("5号上午", "3号到5号",
  // "10号以后", "12号的会议"): those keep the day.
  const Rule han = byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF);
  Rule dayWords = Rule();
  for (const char* w : {"上", "下", "中", "晚", "早", "凌", "傍", "夜", "午", "晨", "前", "后", "以", "之", "起", "开", "到", "至",
                        "和", "与", "及", "或", "跟", "的", "是", "为", "当", "那", "这", "左", "周", "星", "礼", "日", "号", "截",
                        "止", "整", "全", "一", "白", "零", "半", "再", "才", "就", "都", "也", "还", "又", "会", "要",
                        "将", "已", "正", "刚", "内", "间", "来", "去", "回",
                        // Paid or sent on a day ("每月15号发放").
                        "发", "交", "放"}) {
    dayWords = dayWords | accept(w);
  }
  // "3号会议室": a room of meetings too.
  const Rule thing = optimize(difference(han, dayWords) | accept("会议室"));
  // "#8812": a number sign before a number is 号 after it.
  const Rule numberSign = erase("#") + n.positive + insert("号");
  return han::cardinalClass(n, eitherSign(), scaledGroup,
                            (optional(minus()) + largeNumber(n)) | (n.positive + accept("号") + thing) |
                                twoBeforeMeasureWord() | numberSign);
}

// "第1、2名": the numbers listed after one 第 are ordinals too (第一、二名, not 两名).
Rule ordinalClass(const Numbers& n) {
  const Rule listed = star(accept("、") + compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive));
  // "第2个月": the measure word after an ordinal 2 is read with it, so that no 两 is taken for it.
  const Rule twoAndWord = cross("2", "二") + measureWords();
  return classToken("ordinal",
                    erase("第") + field("integer", ((n.cardinal | largeNumber(n) | weighted(compose(plus(digit()), n.digits), 1)) + listed) |
                                                       twoAndWord),
                    false);
}

// "1/3": 三分之一; "30%": 百分之三十; "2 1/2": 二又二分之一.
Rule fractionClass(const Numbers& n) {
  const Rule numerator = field("numerator", han::amount(n));
  // "4.5%vol": alcohol by volume, the letters unsaid.
  const Rule percent = (field("denominator", insert("百")) + insert(" ") + numerator + erase("%") +
                        optional(erase(optional(accept(" ")) + (accept("vol") | accept("Vol"))))) |
                       (field("denominator", insert("千")) + insert(" ") + numerator + erase("‰"));
  // After a word of about or of a score a pair of two digits is a fraction ("评分为13/15").
  return han::fractionClass(n, minus(), "又", "又", std::nullopt,
                            {"约", "评分", "评分为", "评分是", "得分", "得分为", "分数为", "打分"}) |
         classToken("fraction", han::negativeField(eitherSign()) + percent, true);
}

// --- date ----------------------------------------------------------------------------------

Rule buildDateClass(const Numbers& n) {
  const auto said = [](uint64_t v) { return v == 0 ? std::string("零") : group(v, true); };
  const Rule fourDigits = compose(repeat(digit(), 4, 4), n.digits);
  const Rule anyYear = compose(repeat(digit(), 1, 4), n.digits);
  const Rule sp = insert(" ");
  Pairs eraAfter;
  for (const auto& [written, spoken] : Pairs{{"ad", "公元"}, {"a.d.", "公元"}, {"ce", "公元"}, {"c.e.", "公元"},
                                             {"bc", "公元前"}, {"b.c.", "公元前"}, {"bce", "公元前"}, {"b.c.e.", "公元前"}}) {
    const std::string upper = ascii_upper(written);
    eraAfter.emplace_back(written, spoken);
    if (upper != written) eraAfter.emplace_back(upper, spoken);
  }
  const Rule eraPrefix = field("era", accept("公元前") | accept("公元") | accept("纪元前") | accept("纪元")) + sp;
  // A day written with 号 is said with 日: "8号" 八日.
  const Rule dayMark = accept("日") | cross("号", "日");
  const auto [month, day, padded, numeric] = han::dateParts(said, dayMark, fourDigits);
  const Rule monthDay = optional(sp + month + optional(sp + day));
  // "6号": a day alone (a lone "6日" reads as the number it starts with).
  const Rule loneDay = field("day", (numberMap(1, 31, 0, said) | numberMap(1, 9, 2, said)) + cross("号", "日"));
  // "12.2.3": a year of two digits, said digit by digit, with its month and day.
  const Rule shortYear = field("year", compose(repeat(digit(), 2, 2), n.digits) + insert("年")) + erase(".") + sp +
                         field("month", (numberMap(1, 12, 0, said) | numberMap(1, 9, 2, said)) + insert("月")) +
                         erase(".") + sp +
                         field("day", (numberMap(1, 31, 0, said) | numberMap(1, 9, 2, said)) + insert("日"));
  // 2021年, 2021年12月, 2021年12月5日, 12月5日 (a lone "3月" or "5日" is read as a number).
  // "2010-2015年": both years digit by digit, a dash said 到.
  const Rule yearRange = fourDigits + (cross("-", "到") | cross("–", "到") | cross("~", "到") | cross("～", "到") |
                                       cross("—", "到") | cross("―", "到") | accept("至") | accept("到")) +
                         fourDigits + accept("年");
  // "98年3月": a year of two digits is said digit by digit when a month follows; alone it may be
  // a span of years ("30年": 三十年).
  const Rule twoDigitYear = field("year", compose(repeat(digit(), 2, 2), n.digits) + accept("年")) + sp + month +
                            optional(sp + day);
  // "98年": a two-digit year of the last century's second half is a year by itself (九八年);
  // round ones and smaller ones may be spans ("50年", "30年": 五十年, 三十年).
  const Rule lateYear = field("year", compose(anyOf("56789") + nonZeroDigit(), n.digits) + accept("年"));
  // "2024财年", "2024学年": a fiscal or school year is a year too.
  const Rule namedYear = field("year", fourDigits + (accept("财年") | accept("学年") | accept("年度")));
  const Rule written = (field("year", fourDigits + accept("年")) + monthDay) | namedYear | (month + sp + day) |
                       field("year", yearRange) | padded | loneDay | shortYear | twoDigitYear | lateYear;
  // 公元前221年: any year after an era is said digit by digit.
  const Rule eraFirst = eraPrefix + field("year", anyYear + accept("年")) + monthDay;
  // 2934a.d., 1823年3月bc: the era written after the date is said first.
  const Rule eraLast = ((field("year", anyYear + insert("年"))) | (field("year", anyYear + accept("年")) + monthDay)) +
                       sp + han::asciiSpaces() + field("era", stringMap(eraAfter));
  return optimize(classToken("date", written | eraFirst | numeric, true) | classToken("date", eraLast, false));
}

// Built once: the range reads it too. `n` is the language's one set of numbers.
Rule dateClass(const Numbers& n) {
  static const Rule rule = buildDateClass(n);
  return rule;
}

// --- time ----------------------------------------------------------------------------------

// Two o'clock is 两点.
std::string hourWords(uint64_t h) { return h == 2 ? "两" : h == 0 ? "零" : group(h, true); }

han::Clock clock() {
  han::Clock clock;
  clock.said = [](uint64_t v) { return v == 0 ? std::string("零") : group(v, true); };
  clock.hour = hourWords;
  clock.hourWord = "点";
  clock.writtenHourMark = accept("点") | accept("时");
  // 5点1刻
  clock.otherMinutes = numberMap(1, 3, 0, clock.said) + accept("刻");
  clock.morning = "上午";
  clock.afternoon = "下午";
  clock.durationHours = "小时";
  clock.durationMinutes = "分钟";
  clock.frameWord = "帧";
  clock.zeroFrames = "零";
  return clock;
}

// A lap, a pace, a runtime or a call is a span ("配速5:30": 五分三十秒), overtime hours and
// minutes ("加班+2:15"); a span before the end of a race or per a distance ("2:15:08完赛",
// "5:30/公里") and before a unit of hours or minutes ("7:30小时", "1:50 min").
Rule spanClass() {
  han::SpanWords words;
  words.before = {"坚持了",   "撑了",     "用时",     "耗时", "计时",   "时长",   "总时长",       "片长",
                  "配速",     "平均配速", "圈速",     "单圈", "每圈",   "分段",   "成绩",         "净成绩",
                  "枪声成绩", "最好成绩", "完赛时间", "纪录", "PB",     "PR",     "个人最好成绩", "个人最佳",
                  "最佳成绩", "目标成绩", "跑进",     "通话", "倒计时", "间歇",   "组间休息",     "每组",
                  "每隔",     "间隔",     "跑出",     "游出", "跑了",   "游了",   "骑了",         "持续",
                  "持续了",   "历时",     "全长",     "专辑", "歌曲",   "首歌",   "单曲",         "曲目",
                  "视频",     "节目",     "播客",     "音频", "录音",   "定时器", "计时器",       "定时"};
  // Brewing, cooking and a piece played take minutes and seconds ("萃取时间约为2:30",
  // "闷蒸0:30"), with or without the word of time after the step.
  // A pose or a plank held ("每侧保持1:30").
  for (const char* step : {"萃取", "冲泡", "浸泡", "闷蒸", "焖", "蒸", "煮", "烘烤", "加热", "研磨", "预热", "演奏", "播放", "保持",
                           "维持"}) {
    for (const char* time : {"", "时间", "时长", "用时"}) words.before.push_back(std::string(step) + time);
  }
  words.numbered = {"曲目", "音轨"};
  // A record's side or a track names the span after it ("A面：21:34", "第3曲").
  for (const char* side : {"A", "B", "C", "D", "E", "F", "G", "H"}) words.before.push_back(std::string(side) + "面");
  words.numberedBetween = {"面", "曲", "首"};
  words.links = {"为", "是", "了", "用了", "仅", "仅为", "只有", "约", "约为", "大约", "达", "达到", "在", "保持在", "稳定在",
                 "提升到", "提高到", "缩短到", "缩短至", "降到", "降至", "只用了", "不到", "超过", "设为", "设成",
                 "设置为", "定在", "调到", "累计", "合计", "总计", "共", "一共", "显示", "预计", "约需"};
  // A walk down or up a mountain takes hours ("下撤用了2:20").
  words.hoursBefore = {"下撤", "下山", "上山", "登山", "登顶", "徒步", "加班", "工时", "值班", "调休", "睡眠", "睡了", "飞行时间", "飞行时长", "轮挡时间", "航程", "车程",
                       "行车时间", "航行时间", "驾驶时间",
                       // An appliance's programme or a print takes hours, and so does the time a
                       // display shows left ("程序时长为2:45", "剩余时间3:29").
                       "程序时长", "程序用时", "打印时间", "打印时长", "打印用时", "剩余时间", "剩余时长"};
  words.breaks = {"午休", "休息", "只要", "只需", "仅需", "需要", "还剩", "剩余", "剩下"};
  words.after = {"完赛", "跑完", "游完", "骑完", "冲线", "撞线", "夺冠", "的成绩", "的配速", "的圈速", "的时长", "的用时",
                 "的好成绩"};
  words.hourUnits = {"h", "hr", "hrs", "小时", "个小时", "钟头", "个钟头"};
  words.minuteUnits = {"min", "mins", "分钟"};
  words.per = {{"公里", "每公里"}, {"km", "每千米"}, {"千米", "每千米"}, {"英里", "每英里"}, {"mi", "每英里"},
               {"100米", "每一百米"}, {"100m", "每一百米"}};
  // "加班+2:15": a span's plus is 加 (正 is a number's).
  return han::spans(clock(), words, minus() | han::plusSign("加"));
}

Rule buildTimeClass() { return han::timeClass(clock()); }

// Built once: the range reads it too.
Rule timeClass() {
  static const Rule rule = buildTimeClass();
  return rule;
}

// "晚上8:00PM", "下午3:30 pm": after the word of the part of the day, a time's am or pm says it a
// second time; the word is kept and the letters are not said.
Rule partOfDayTimeClass() {
  Rule part = Rule();
  for (const char* w : {"早上", "早晨", "清晨", "上午", "中午", "下午", "傍晚", "晚上", "夜里", "夜间", "半夜", "凌晨"}) {
    part = part | accept(w);
  }
  Pairs letters;
  for (const char* w : {"am", "a.m.", "pm", "p.m."}) {
    for (const auto& v : caseVariants(w)) letters.emplace_back(v, "");
  }
  const Rule clockFace = repeat(digit(), 1, 2) + accept(":") + repeat(digit(), 2, 2);
  const Rule time = compose(clockFace + erase(han::asciiSpaces()) + stringMap(letters), timeClass());
  return nameToken(part) + insert(" ") + erase(han::asciiSpaces()) + time;
}

// --- money ---------------------------------------------------------------------------------

const std::vector<han::Currency>& currencies() {
  static const std::vector<han::Currency> table = {
      {{"$", "US$", "USD"}, {"USD"}, "美元"},
      {{"€", "EUR"}, {"EUR"}, "欧元"},
      {{"£", "GBP"}, {"GBP"}, "英镑"},
      {{"¥", "￥", "RMB", "CNY"}, {"RMB", "CNY"}, "元"},
      {{"JPY", "JP¥"}, {"JPY"}, "日元"},
      {{"HK$", "HKD"}, {"HKD"}, "港元"},
      {{"₩", "KRW"}, {"KRW"}, "韩元"},
      {{"₹", "INR"}, {"INR"}, "卢比"},
      {{"₽", "RUB"}, {"RUB"}, "卢布"},
      {{"A$", "AUD"}, {"AUD"}, "澳元"},
      {{"C$", "CAD"}, {"CAD"}, "加元"},
      {{"NT$", "TWD"}, {"TWD"}, "新台币"},
      {{"S$", "SGD"}, {"SGD"}, "新加坡元"},
      {{"\xE0\xB8\xBF", "THB"}, {"THB"}, "泰铢"},
      {{"CHF"}, {"CHF"}, "瑞士法郎"},
  };
  return table;
}

Rule moneyClass(const Numbers& n) { return han::moneyClass(n, eitherSign(), quantityWord(), currencies(), amountWords(n)); }

// --- measure -------------------------------------------------------------------------------

const han::UnitTable& units() {
  static const std::string sq = "\xC2\xB2", cube = "\xC2\xB3", deg = "\xC2\xB0", micro = "\xCE\xBC", micro2 = "\xC2\xB5";
  static const han::UnitTable table = {
      {{"mm"}, "毫米"},      {{"cm"}, "厘米"},    {{"dm"}, "分米"},     {{"m"}, "米"},
      {{"km"}, "千米"},      {{"nm"}, "纳米"},    {{micro + "m", micro2 + "m"}, "微米"},
      {{"mg"}, "毫克"},      {{"g"}, "克"},       {{"kg"}, "千克"},     {{"t"}, "吨"},
      {{micro + "g", micro2 + "g"}, "微克"},
      {{"ml", "mL"}, "毫升"}, {{"l", "L"}, "升"}, {{"dl", "dL"}, "分升"},
      {{"m" + sq, "m2"}, "平方米"}, {{"km" + sq, "km2"}, "平方千米"}, {{"cm" + sq, "cm2"}, "平方厘米"},
      {{"mm" + sq, "mm2"}, "平方毫米"},
      {{"m" + cube, "m3"}, "立方米"}, {{"cm" + cube, "cm3"}, "立方厘米"},
      {han::squareInLetters("mm"), "平方毫米"}, {han::squareInLetters("cm"), "平方厘米"},
      {han::squareInLetters("m"), "平方米"}, {han::squareInLetters("km"), "平方千米"},
      {han::squareInLetters("ft"), "平方英尺"}, {han::cubeInLetters("m"), "立方米"},
      {han::cubeInLetters("cm"), "立方厘米"}, {han::cubeInLetters("ft"), "立方英尺"},
      {{"ha"}, "公顷"},
      {{"h", "hr"}, "小时"}, {{"min"}, "分钟"}, {{"s", "sec"}, "秒"}, {{"ms"}, "毫秒"},
      {{"km/h", "kmh"}, "千米每小时"}, {{"m/s"}, "米每秒"}, {{"mph"}, "英里每小时"},
      {{deg + "C", "℃"}, "摄氏度"}, {{deg + "F", "℉"}, "华氏度"}, {{deg}, "度"},
      {{"mi"}, "英里"}, {{"ft"}, "英尺"}, {{"lb", "lbs"}, "磅"}, {{"oz"}, "盎司"},
      {{"V"}, "伏"}, {{"kV"}, "千伏"}, {{"W"}, "瓦"}, {{"kW"}, "千瓦"}, {{"kWh"}, "千瓦时"}, {{"kWp"}, "千瓦峰值"},
      {{"MW"}, "兆瓦"}, {{"GW"}, "吉瓦"}, {{"TWh"}, "太瓦时"},
      {{"mA"}, "毫安"}, {{"mAh"}, "毫安时"}, {{micro + "F", micro2 + "F"}, "微法"}, {{"nF"}, "纳法"}, {{"pF"}, "皮法"},
      {{"mH"}, "毫亨"}, {{micro + "H", micro2 + "H"}, "微亨"}, {{"mT"}, "毫特"}, {{deg + "P"}, "度"},
      {{"Hz"}, "赫兹"}, {{"kHz"}, "千赫兹"}, {{"MHz"}, "兆赫兹"}, {{"GHz"}, "吉赫兹"},
      {{"kcal"}, "千卡"}, {{"cal"}, "卡"}, {{"Pa"}, "帕"}, {{"kPa"}, "千帕"}, {{"MPa"}, "兆帕"},
      {{"dB"}, "分贝"}, {{"fps"}, "帧每秒"}, {{"bit"}, "比特"}, {{"mW"}, "毫瓦"}, {{"mol"}, "摩尔"}, {{"mol/L", "mol/l"}, "摩尔每升"},
      {{"mmol/L", "mmol/l"}, "毫摩尔每升"}, {{"mg/dL", "mg/dl"}, "毫克每分升"}, {{"ng/mL", "ng/ml"}, "纳克每毫升"},
      {{"km/L"}, "千米每升"}, {{"\xCE\xBCmol/L", "\xC2\xB5mol/L", "umol/L"}, "微摩尔每升"},
      {{"N\xC2\xB7m", "N\xE2\x8B\x85m", "Nm", "N.m"}, "牛米"}, {{"Wh"}, "瓦时"}, {{"bar"}, "巴"},
      {{"\xCE\xA9", "\xE2\x84\xA6"}, "欧"}, {{"k\xCE\xA9", "k\xE2\x84\xA6"}, "千欧"}, {{"M\xCE\xA9", "M\xE2\x84\xA6"}, "兆欧"}, {{"m\xCE\xA9", "m\xE2\x84\xA6"}, "毫欧"},
      {{"L/100km", "l/100km"}, "升每百公里"}, {{"kWh/100km"}, "千瓦时每百公里"}, {{"mmHg"}, "毫米汞柱"},
      {{"bpm"}, "次每分"}, {{"km/s"}, "千米每秒"},
      {{"\xCE\xBCS/cm", "\xC2\xB5S/cm", "uS/cm"}, "微西门子每厘米"}, {{"mS/cm"}, "毫西门子每厘米"},
      {{micro + "l", micro2 + "l", micro + "L", micro2 + "L"}, "微升"},
      {{"yd"}, "码"}, {{"gal"}, "加仑"},
      // A machine's feed and its spindle's turns.
      {{"mm/min"}, "毫米每分钟"}, {{"r/min", "rpm"}, "转每分钟"},
      {{"kN"}, "千牛"}, {{"VA"}, "伏安"}, {{"kVA"}, "千伏安"}, {{"MVA"}, "兆伏安"},
      // Units every technical register writes: energy, light, pressure, small currents and times,
      // dose, a type's points, a screen's pixels.
      {{"kJ"}, "千焦"}, {{"MJ"}, "兆焦"}, {{"lm"}, "流明"}, {{"lx"}, "勒克斯"}, {{"hPa"}, "百帕"}, {{"GPa"}, "吉帕"},
      {{"mbar"}, "毫巴"}, {{"psi"}, "磅每平方英寸"}, {{"mV"}, "毫伏"}, {{micro + "A", micro2 + "A"}, "微安"},
      {{micro + "s", micro2 + "s"}, "微秒"}, {{"ns"}, "纳秒"}, {{"MWh"}, "兆瓦时"}, {{"GWh"}, "吉瓦时"}, {{"Ah"}, "安时"},
      {{"dBm"}, "分贝毫瓦"}, {{"HP", "hp", "PS", "ps"}, "马力"}, {{"mSv"}, "毫希沃特"}, {{micro + "Sv", micro2 + "Sv"}, "微希沃特"},
      {{"Bq"}, "贝克勒尔"}, {{"nmi"}, "海里"}, {{"pt"}, "磅"}, {{"ct"}, "克拉"}, {{"px"}, "像素"},
      // A supplement's doses: international units and micrograms written "mcg".
      {{"IU"}, "国际单位"}, {{"mcg"}, "微克"},
      // A paper's weight, grams per square metre.
      {{"gsm"}, "克每平方米"},
      // A laboratory's activities and small masses per volume.
      {{"U/L"}, "单位每升"}, {{"U/mL"}, "单位每毫升"}, {{"mIU/mL"}, "毫国际单位每毫升"}, {{"mEq/L"}, "毫当量每升"},
      {{"pg"}, "皮克"},
      // Rates of data written with a slash; sizes and "Mbps" stay in their letters ("64GB").
      {{"KB/s", "kB/s"}, "千字节每秒"}, {{"MB/s"}, "兆字节每秒"}, {{"GB/s"}, "吉字节每秒"},
      {{"kb/s"}, "千比特每秒"}, {{"Mb/s"}, "兆比特每秒"}, {{"Gb/s"}, "吉比特每秒"},
  };
  return table;
}

Rule buildMeasureClass(const Numbers& n) { return han::measureClass(n, eitherSign(), units(), amountWords(n)); }

// "3.54万km²", "8万2,000km", "1,500万℃": an amount with a scale word before a unit; a class of its
// own, so that the ranges, which read measures, do not grow with it.
Rule scaledMeasureClass(const Numbers& n) {
  const Rule small = han::smallAmount(n);
  const Rule lead = compose(difference(inputSide(small), accept("2")), small) | cross("2", "两");
  // "1,500万℃": the lead may carry its thousands comma.
  return han::measureClass(
      n, minus(), units(),
      optimize(((lead | han::groupedFourDigits(n)) + quantityWord()) | han::scaleWordsBetweenGroups(n, "万", "亿")));
}

// A measure of at most four whole digits, as the ends of a range or a product have it: small, so
// that those rules cost little to build.
Rule smallMeasure(const Numbers& n) {
  const Rule small = han::smallAmount(n);
  // "−40℃～+85℃": either end may carry a sign.
  return han::measureClass(n, eitherSign(), units(),
                           optimize(compose(difference(inputSide(small), accept("2")), small) | cross("2", "两")));
}

// Built once: the range reads it too. `n` is the language's one set of numbers.
Rule measureClass(const Numbers& n) {
  static const Rule rule = buildMeasureClass(n);
  return rule;
}

// --- telephone -----------------------------------------------------------------------------

// Telephone numbers said digit by digit, the marks between the groups silent: mobile numbers
// ("13812345678", "138-1234-5678"), numbers with an area code ("010-12345678", "(010)12345678"),
// service numbers ("400-800-8888"), each possibly after a country code ("+86": 加八六).
Rule telephoneClass(const Numbers& n) {
  const auto run = [&](int from, int to) { return compose(repeat(digit(), from, to), n.digits); };
  const Rule mobileStart = accept("1") + anyOf("3456789");
  // Eleven digits ending in four zeros are an amount, not a line.
  const Rule mobile = compose(difference(mobileStart + repeat(digit(), 9, 9), star(digit()) + accept("0000")), n.digits);
  std::vector<Rule> grouped = {mobile};
  for (const char* mark : {"-", " "}) {
    grouped.push_back(compose(mobileStart + digit(), n.digits) + erase(mark) + run(4, 4) + erase(mark) + run(4, 4));
  }
  // A line of seven or eight digits, whole or in two groups ("1234 5678", "123-4567").
  const Rule mark = erase(accept("-") | accept(" "));
  const Rule line = run(7, 8) | (run(3, 4) + mark + run(4, 4));
  const Rule area = accept("0") + digit() + repeat(digit(), 1, 2);
  const Rule open = erase(accept("(") | accept("（")), close = erase(accept(")") | accept("）"));
  const Rule withArea = compose(area, n.digits) + mark + line;
  const Rule bracketed = open + compose(area, n.digits) + close + erase(star(accept(" "))) + line;
  const Rule service = compose(accept("400") | accept("800"), n.digits) + erase("-") + run(3, 4) + erase("-") + run(4, 4);
  // "010-88886666转215": an extension after 转 is dialled too.
  const Rule extension = optional(accept("转") + run(1, 6));
  const Rule national = (unionOf(grouped) | withArea | bracketed | service) + extension;
  // After a country code the area code drops its 0: "+86 10 12345678", "+86 10 1234 5678".
  const Rule abroad = unionOf(grouped) | (run(2, 3) + mark + line);
  const Rule country = field("country_code", cross("+", "加") + run(1, 3)) + erase(star(accept(" ") | accept("-"))) +
                       insert(" ") + field("number_part", abroad);
  return classToken("telephone", optimize(field("number_part", national) | country), true);
}

// --- ranges --------------------------------------------------------------------------------

// "5-10分钟", "12–15页", "9:00-17:00", "5-10kg": numbers, times and amounts with a unit joined by a
// dash or an en dash, said with 到. Telephone numbers and dates have leading zeros or more digits.
Rule perWords();
Rule perHanChar();
Rule perUnitAfter();

Rule rangeClass(const Numbers& n) {
  // "0-100": a range may start at zero.
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive) | cross("0", "零");
  const Rule small = classToken("cardinal", field("integer", number), false);
  const Rule time = timeClass();
  // "8-12%": 百分之八到百分之十二.
  // "3.5%-4.2%", "0.5%-1.5%": with decimals too.
  const Rule hundredths = field("numerator", (compose(nonZeroDigit() + repeat(digit(), 0, 2), n.positive) | cross("0", "零")) +
                                                 optional(cross(".", "点") + compose(plus(digit()), n.digits)));
  const Rule percent = classToken("fraction", field("denominator", insert("百")) + insert(" ") + hundredths, true);
  // "7月7日-7月8日", "3月5日-8日", "5月-6月": a date to a date or to a day of the same month, a
  // month to a month.
  const auto said = [](uint64_t v) { return group(v, true); };
  const Rule day = classToken("date", field("day", numberMap(1, 31, 0, said) + (accept("日") | cross("号", "日"))), true);
  const Rule month = classToken("date", field("month", numberMap(1, 12, 0, said) + accept("月")), true);
  const Rule date = dateClass(n) | month;
  // "2.5-3kg", "1.5万-2万元", "3.5-4.5倍": decimals at either end, the measure word after the
  // range read with it; a 2 before a measure word is 两.
  const Rule decimal = han::rangeDecimal(n, quantityWord());
  const Rule two = classToken("cardinal", field("integer", twoBeforeMeasureWord()), false);
  // "140—155次/分": what the range counts, and the unit it is counted per.
  const Rule word = optional(insert(" ") + nameToken(measureWords() + optional(cross("/", "每") + (perWords() | perHanChar()))));
  // "5%-8%", "8-12%"; "18～25℃": a wave dash or a tilde between numbers is a range too.
  // "15000—20000元": whole numbers of five to eight digits at both ends.
  const Rule large = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 4, 7), n.positive)), false);
  const Rule measures = smallMeasure(n);
  // "0.3～1.0mg/L": a measure at the end with the unit it is counted per.
  // "50元-80元", "3人～5人", "1,000元-2,000元": an amount and its word at both ends (the hyphen
  // after a word is no minus); years are read as years.
  const Rule grouped = nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 3, 3);
  const Rule counted = classToken("cardinal", field("integer", compose(grouped, n.positive)), false) | small | decimal;
  const Rule countedSide = (counted + insert(" ") + nameToken(difference(measureWords(), accept("年")) | accept("日") | accept("楼") | accept("层") | accept("级") | accept("期"))) |
                          two;
  // "1万-2万", "1亿-2亿元": scaled amounts at both ends, a 2 before the scale 两.
  const Rule lead = compose(difference(inputSide(han::smallAmount(n)), accept("2")), han::smallAmount(n)) | cross("2", "两");
  const Rule scaled = classToken("cardinal", field("integer", optimize(lead + quantityWord())), false);
  // "-5~5℃", "-3.5~2℃": the first end may carry a minus, which the second's unit measures too.
  const Rule below = classToken("cardinal", field("integer", minus() + (number | (compose(plus(digit()), n.cardinal) + cross(".", "点") +
                                                                                  compose(plus(digit()), n.digits)))),
                                false);
  return han::rangeOf(small | decimal | below, ((small | decimal) + word) | two | (measureClass(n) + perUnitAfter()),
                      "到", true) |
         han::rangeOf(scaled, scaled + word, "到", true) |
         // "每天2-3次": a 2 that starts a range of what is counted is 两, as 两次 is.
         han::rangeOf(classToken("cardinal", field("integer", weighted(cross("2", "两"), -0.1f)), false),
                      (small | decimal) + insert(" ") + nameToken(measureWords()), "到", true) |
         han::rangeOf(countedSide, countedSide, "到", true) | han::rangeOf(large, large + word, "到", true) |
         // "8000-12000元": from four digits to five or more, only before what they count; "3-5万": the
         // scale written once, after the second end.
         han::rangeOf(small, large + insert(" ") + nameToken(measureWords()), "到", true) |
         han::rangeOf(small | decimal, scaled + word, "到", true) |
         // "1,200-1,500元": numbers with their thousands commas.
         han::rangeOf(han::groupedRangeEnd(n), han::groupedRangeEnd(n) + word, "到", true) |
         han::rangeOf(measures, measures + perUnitAfter(), "到", true) |
         // "18:00—次日02:00", "8:00-晚上10:00": the day or the part of it the end falls in, written
         // before the end's time, is said there.
         han::rangeOf(time, optional(nameToken(repeat(perHanChar(), 1, 4)) + insert(" ")) + time, "到", true) |
         han::rangeOf(percent + optional(erase("%")), percent + erase("%"), "到", true) |
         han::rangeOf(date, date | day, "到", true) |
         han::numericDateRange(said, compose(repeat(digit(), 4, 4), n.digits), "到") |
         // "营业时间9-17点": hours of the day, the hour's word after the end only; read whole, also
         // where nothing follows it.
         han::rangeOf(
             small,
             classToken(
                 "cardinal",
                 field("integer", compose(digit() | (accept("1") + digit()) | (accept("2") + anyOf("01234")), number)),
                 false) +
                 insert(" ") + nameToken(accept("点") | accept("时")),
             "到", true);
}

// "公里/小时", "元/月", "次/分钟": a slash between a unit and the one it is counted per is 每. Priced
// as no word, so that it is read even where it would end a longer run ("公里/小时。").
// The units an amount is counted per.
Rule perWords() {
  Rule per = Rule();
  for (const char* w : {"小时", "时", "分钟", "分", "秒", "天", "日", "晚", "周", "月", "年", "人", "次", "件", "个", "斤",
                        "公斤", "千克", "克", "平方米", "平米", "米", "公里", "千米", "升", "吨", "间", "台", "份", "瓶", "盒",
                        "包", "袋", "箱", "张", "页", "套", "辆", "亩", "餐", "课时", "季度", "单", "位",
                        "人次", "个月", "星期", "工作日", "学期", "场", "局", "节", "课", "桶", "股", "平", "度",
                        "立方米", "方", "盎司", "千瓦时", "条", "本", "片", "粒", "支", "罐", "杯", "碗", "只", "头", "部"}) {
    per = per | accept(w);
  }
  // A square or cubic metre written as one character ("元/㎡").
  return optimize(per | cross("㎡", "平方米") | cross("㎥", "立方米"));
}

// After an amount, whatever it is counted per: "1,500元/艘", "80元/株", "8kW/柜" (a word without a
// number before it may start with one: "个人/家庭").
Rule perHanChar() { return byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF); }

// "5元/kg", "3元/m²": a unit's symbol after the slash is said too; dear as the words above, so that
// no Latin word loses its first letters ("元/gram").
Rule perSymbols() {
  return weighted(stringMap({{"kg", "千克"}, {"g", "克"}, {"mg", "毫克"}, {"ml", "毫升"}, {"mL", "毫升"}, {"L", "升"}, {"ℓ", "升"},
                    {"l", "升"}, {"m\xC2\xB2", "平方米"}, {"m2", "平方米"}, {"m\xC2\xB3", "立方米"}, {"h", "小时"},
                    {"min", "分钟"}, {"s", "秒"}}), 5.0f);
}

// "80元/2小时", "5元/30分钟": the span an amount is counted per may carry its own number (每两小时).
Rule perSpan() {
  const Rule count =
      compose(nonZeroDigit() + repeat(digit(), 0, 2), numbers().positive) | weighted(cross("2", "两"), -0.1f);
  return optional(count) + perWords();
}

Rule perCounted() {
  Rule counted = Rule();
  for (const char* w : {"公里", "千米", "米", "厘米", "毫米", "公斤", "千克", "克", "斤", "吨", "升", "毫升", "元", "块", "美元",
                        "欧元", "次", "人", "人次", "件", "个", "台", "辆", "度", "页", "字", "张", "份", "瓶", "箱", "小时",
                        "分钟", "天", "杯", "粒", "片", "支", "盒", "袋", "万元", "千元", "日元", "港元", "英镑", "块钱",
                        "场", "节", "课时", "单", "位", "条", "篇", "本",
                        // Turns, steps, beats and frames counted per a unit of time ("600转/分").
                        "转", "圈", "步", "拍", "帧"}) {
    counted = counted | accept(w);
  }
  return optimize(counted);
}

// "元/m²/月", "元/人/天": a second slash counts the rate per a second unit, a span or a head (每平方米每月).
// "98dB/mW", "0.38元/kWh": any unit of the table but a degree after the slash, dear as the
// symbols above. Built once.
Rule perTableSymbols() {
  static const Rule rule = [] {
    Pairs symbols;
    for (const auto& [written, spoken] : units()) {
      if (std::string(spoken).find("度") != std::string::npos) continue;
      for (const auto& w : written) {
        if (w.find('/') == std::string::npos) symbols.emplace_back(w, spoken);
      }
    }
    // "2mg/d": a dose per day, its letter a day only after the slash.
    symbols.emplace_back("d", "天");
    return optimize(weighted(stringMap(symbols), 5.0f));
  }();
  return rule;
}

Rule secondPer() { return optional(cross("/", "每") + perWords()); }

Rule perUnitClass() {
  // "2元/斤": 两元每斤.
  return nameToken(optional(cross("2", "两")) + perCounted() + cross("/", "每") +
                   (perWords() | perSymbols() | perTableSymbols()) + secondPer());
}

// "2024上海马拉松", "2026世界杯": a year glued before an event, a place of two or three characters
// between at most, is said digit by digit; a count before its noun ("2024人参加马拉松") is none.
Rule eventYearClass(const Numbers& n) {
  Rule event;
  for (const char* w : {"马拉松", "年会", "博览会", "展览会", "世界杯", "奥运会", "冬奥会", "亚运会", "运动会",
                        "锦标赛", "音乐节", "电影节", "艺术节", "峰会", "春晚", "亚洲杯", "欧洲杯"}) {
    event = event | accept(w);
  }
  Rule counter;
  for (const char* w : {"人", "名", "个", "位", "元", "米", "次", "年", "届", "件", "岁", "场", "公", "千",
                        "万", "亿", "多", "余", "号", "份", "块", "台", "辆", "家", "条", "支", "队"}) {
    counter = counter | accept(w);
  }
  const Rule year = compose((accept("19") | accept("20")) + digit() + digit(), n.digits);
  const Rule place = difference(perHanChar(), counter) + repeat(perHanChar(), 1, 2);
  return nameToken(year + optional(place) + event);
}

// "续重每kg加2元", "每m²": a unit's symbol after 每 is said too (每千克), dear as after a slash.
Rule perEachClass() { return nameToken(accept("每") + (perSymbols() | perTableSymbols())); }

// "1,500元/艘", "1.5元/kg": after an amount the slash takes any measure word or a unit's symbol;
// "128元/100g", "35元/500克": or so many of one, the price of that much.
Rule perAmountClass(const Numbers& n) {
  const Rule whole = compose(nonZeroDigit() + star(digit() | accept(",")), n.positive) | weighted(cross("2", "两"), -0.1f);
  const Rule decimal = compose(plus(digit()), n.cardinal) + cross(".", "点") + compose(plus(digit()), n.digits);
  const Rule many = (compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive) | weighted(cross("2", "两"), -0.1f)) +
                    optional(erase(" ")) + (perHanChar() | perSymbols() | perTableSymbols());
  return classToken("cardinal", field("integer", whole | decimal), false) + insert(" ") +
         nameToken(perCounted() + cross("/", "每") +
                   (perSpan() | perHanChar() | perSymbols() | perTableSymbols() | many) + secondPer());
}

// "$15/小时": a slash after money written with a sign, before the unit it is counted per, is 每
// too; the money token ends with it.
// "10mg/ml", "0.1mg/kg": a unit's symbol after the slash is said too.
Rule perUnitAfter() {
  // "¥498 / kg": a base price's slash spaced too.
  const Rule slash = optionalSpace() + cross("/", "每") + optionalSpace();
  return optional(insert(" ") +
                  (nameToken(slash + (perSpan() | perHanChar() | perSymbols() | perTableSymbols()) + secondPer()) |
                   nameToken(han::perProduct(units(), "每", "开尔文"))));
}

// --- whitelist -----------------------------------------------------------------------------

// Latin abbreviations written in lower case or letter by letter are said in capitals.
Rule whitelistClass() {
  Pairs pairs;
  for (const char* a : {"ceo", "cfo", "cto", "coo", "wto", "iq", "eq", "nba", "cba", "gdp", "cpi", "ppi", "usb",
                        "dna", "rna", "atm", "vip", "ufo", "ktv", "mba", "ipo", "tv", "pc", "cd", "dvd", "gps",
                        "icu", "nasa", "fbi", "cia", "nato", "apec", "imf", "fifa", "mvp", "suv", "led", "lcd",
                        "kfc", "ibm", "hiv", "sos", "ppt", "pdf", "html", "cctv", "qq", "ui", "vr", "cpu", "gpu", "bbc",
                        "cnn", "usa", "nhk", "sim", "vcd", "mtv", "ai", "app", "api", "ok", "id", "pk", "pos", "gre",
                        "wwf", "ocr", "seo", "erp", "crm", "hr", "kpi", "okr", "roi", "sql", "vpn", "ip"}) {
    const std::string upper = ascii_upper(a), spaced = spacedLetters(a), spacedUpper = spacedLetters(upper);
    for (const auto& v : caseVariants(a)) {
      if (v != upper) pairs.emplace_back(v, upper);
    }
    pairs.emplace_back(spaced, upper);
    if (spacedUpper != upper) pairs.emplace_back(spacedUpper, upper);
  }
  return nameToken(stringMap(pairs));
}

// "TEL：010-12345678", "TEL/FAX": the contact line's abbreviations, as its words are said.
Rule contactWords() {
  return stringMap({{"TEL", "电话"}, {"Tel", "电话"}, {"tel", "电话"}, {"TEL.", "电话"}, {"Tel.", "电话"},
                    {"FAX", "传真"}, {"Fax", "传真"}, {"fax", "传真"}});
}

// "中关村大街27号", "人民南路四段27号": a number after a street or its section is a house number, 号
// and not a day; "尾号4417", "分机号2045", "订单号为20231105": digits named as a card's end, a
// line, an order, a room or a code are said one by one. The word before is part of the token.
Rule namedNumberClass(const Numbers& n) {
  Rule street = Rule();
  // "A区17号", "3栋12号", "B座5号": a zone, a building or a row of stalls before it too.
  for (const char* w : {"路", "街", "道", "巷", "弄", "胡同", "里", "村", "号院", "段", "组", "庄", "屯", "坊", "区",
                        "栋", "幢", "座", "排"}) {
    street = street | accept(w);
  }
  Rule cue = Rule();
  for (const char* w : {"尾号",   "分机",   "分机号", "验证码",  "密码", "工号",     "卡号",  "账号", "编号",
                        "订单号", "单号",   "运单号", "房间号",  "房号", "航班号",   "车次",  "学号", "会员号",
                        "号码",   "会议号", "会议ID", "会议 ID", "邮编", "邮政编码", "手机号"}) {
    cue = cue | accept(w);
  }
  // "取件码846213", "兑换码 5521": a code to pick up, redeem or unlock with is keyed, digit by digit.
  for (const char* w :
       {"取件码", "取货码", "提货码", "取餐码", "提取码", "兑换码", "激活码", "邀请码", "校验码", "动态码",
        "识别码", "核销码", "券码",   "授权码", "安全码", "开箱码", "开门码", "口令",   "柜号",   "箱号"}) {
    cue = cue | accept(w);
  }
  // A number dialled: "拨打110", "致电95588"; two digits there count hours or days ("拨打24小时热线").
  Rule dial = Rule();
  for (const char* w : {"拨打", "拨", "致电", "热线", "呼叫", "拨通"}) dial = dial | accept(w);
  const Rule houseNumber = street + compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive) + accept("号");
  // "8排12号和14号", "座位12号": a seat after its row or a seat's word is no day, nor are the seats
  // listed after it.
  Rule seatWord = Rule();
  for (const char* w : {"排", "座位", "座位号", "座号", "床位", "床号", "铺位", "车厢"}) seatWord = seatWord | accept(w);
  const Rule seatNumber = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.positive) + accept("号");
  const Rule seat = seatWord + optional(accept("是") | accept("为")) + seatNumber +
                    star((accept("和") | accept("、") | accept("与")) + seatNumber);
  const Rule linking = optional(accept("为") | accept("是") | accept("：") | accept(":"));
  // "会议号：123 456 789": groups of digits a space or a hyphen apart are one number dialled.
  const Rule groupMark = erase(accept(" ") | accept("-"));
  // "分机-12": the hyphen after an extension's word stands for the line's number, no minus.
  const Rule extension = (accept("分机") | accept("分机号")) + erase(accept("-") | accept("\xEF\xBC\x8D")) +
                         compose(repeat(digit(), 1, 6), n.digits);
  const Rule digits = (cue + linking + star(accept(" ")) + compose(repeat(digit(), 2, 12), n.digits) +
                       star(groupMark + compose(repeat(digit(), 2, 6), n.digits))) |
                      (dial + linking + star(accept(" ")) + compose(repeat(digit(), 3, 12), n.digits) +
                       star(groupMark + compose(repeat(digit(), 2, 6), n.digits))) |
                      extension;
  // "电话：12345", "咨询电话12315", "传真 6528 1234": a number of five digits or more after a
  // telephone is dialled (fewer may count calls: "电话10次").
  Rule phone = Rule();
  for (const char* w : {"电话", "电话号", "电话号码", "传真", "座机", "固话"}) phone = phone | accept(w);
  phone = phone | contactWords();
  // A mobile's number has eleven digits: fewer after 手机 may be its price ("手机12999元").
  const Rule mobile = accept("手机") + linking + star(accept(" ")) + compose(repeat(digit(), 11, 11), n.digits);
  // "电话010-1234", "电话 021 8888": an area code or a short group and a hyphened group after it are
  // dialled too, as the longer ones are.
  const Rule shortFirst = (accept("0") + repeat(digit(), 1, 3)) | (nonZeroDigit() + repeat(digit(), 2, 3));
  const Rule dialled = (phone + linking + star(accept(" ")) + compose(repeat(digit(), 5, 12), n.digits) +
                        star(groupMark + compose(repeat(digit(), 2, 6), n.digits))) |
                       (phone + linking + star(accept(" ")) + compose(shortFirst, n.digits) +
                        plus(groupMark + compose(repeat(digit(), 3, 8), n.digits))) |
                       (mobile + star(groupMark + compose(repeat(digit(), 2, 6), n.digits)));
  // "以2-1获胜", "比分为3-0": a dash between the goals of a game told by the result after it or
  // the score named before it is 比, not a range.
  // "以2.5-1.5获胜": a game of chess scores half points.
  const Rule goals = compose(digit() | (nonZeroDigit() + digit()), n.cardinal) + optional(cross(".5", "点五"));
  // "以27:24战胜": a colon too, though the pair could be minutes and seconds.
  const Rule dashed =
      goals + (cross("-", "比") | cross("\xE2\x80\x93", "比") | cross(":", "比") | cross("\xEF\xBC\x9A", "比")) + goals;
  Rule result = Rule();
  for (const char* w : {"获胜", "胜",   "取胜", "战胜", "击败", "负",   "落败", "告负", "输",   "赢",   "险胜",
                        "大胜", "完胜", "逆转", "领先", "战平", "打平", "不敌", "败",   "惜败", "惨败", "完败",
                        "憾负", "力克", "轻取", "横扫", "击退", "打败", "拿下", "赢下", "小胜", "零封"}) {
    result = result | accept(w);
  }
  // "以3-1结束", "以1-1告终": a game ended, told by 以; without it the pair is the time it ended at
  // ("于14:35结束").
  Rule ended = Rule();
  for (const char* w : {"结束", "告终", "收场", "收官"}) ended = ended | accept(w);
  Rule scoreCue = Rule();
  // "比分分别为21-19、21-15": the sets' scores given one after another.
  for (const char* w : {"比分", "比分是", "比分为", "比分：", "比分:", "比分分别为", "比分分别是", "比分依次为",
                        "比赛结果", "比赛结果为"}) {
    scoreCue = scoreCue | accept(w);
  }
  // "最终结果为3-1。": after a result's word, a score where the sentence's mark closes it; a range
  // may count something there ("结果为3-5天").
  Rule resultCue = Rule();
  for (const char* w : {"结果为", "结果是", "最终结果", "最终结果为", "最终结果是"}) resultCue = resultCue | accept(w);
  // "以6-4、3-6、7-6获胜": every set of a match listed before its result, or after a
  // score's word.
  const Rule games = han::listedGames(dashed);
  const Rule game =
      (games + result) | (accept("以") + games + ended) | (scoreCue + games) | (resultCue + games + han::closingMark());
  // "60/40": shares of a hundred are a split, not a fraction.
  Pairs splits;
  for (uint64_t a = 10; a <= 90; ++a) {
    splits.emplace_back(std::to_string(a) + "/" + std::to_string(100 - a), group(a, true) + "比" + group(100 - a, true));
  }
  const Rule shares = stringMap(splits);
  // "501室", "1203房间": a room is named by its digits, said one by one; so is "A座5层501", the
  // room after its floor whose number it starts with, and the room after a building's unit.
  Rule roomWord = Rule();
  for (const char* w : {"室", "房", "号房", "房间", "号房间"}) roomWord = roomWord | accept(w);
  const Rule room = compose(nonZeroDigit() + repeat(digit(), 2, 3), n.digits);
  Pairs floors;
  for (uint64_t f = 1; f <= 99; ++f) {
    const std::string written = std::to_string(f);
    std::string spelled;
    for (const char c : written) spelled += kDigits[static_cast<size_t>(c - '0')];
    for (const char* w : {"层", "楼"}) floors.emplace_back(written + w + written, group(f, true) + w + spelled);
  }
  // "B座2203", "3栋1502": a room after its building or unit.
  const Rule building = accept("单元") | accept("座") | accept("栋") | accept("幢") | accept("号楼");
  const Rule floorRoom = (stringMap(floors) + compose(repeat(digit(), 2, 2), n.digits)) | (building + room);
  return classToken("cardinal", field("integer", optimize(houseNumber | seat | digits | dialled | game | shares | (room + roomWord) |
                                                         floorRoom)),
                    false);
}

// "车位号12-34", "座位号：3-15": after any word ending in 号 two hyphened groups that a range would read
// (the second larger; a smaller one is a pair that its shape reads, "档号70-23") are the number's
// parts, said as a code's. After a day's digits ("3号12-14点") the hours are one.
Rule numberPartsClass(const Numbers& n) {
  const Rule han = byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF);
  const Rule link = optional(accept("为") | accept("是") | accept("：") | accept(":"));
  Rule rising = Rule();
  for (int a = 1; a <= 98; ++a) {
    rising = rising | (accept(std::to_string(a)) + accept("-") + numberMap(static_cast<uint64_t>(a + 1), 99, 0, [](uint64_t v) { return std::to_string(v); }));
  }
  const Rule longer = nonZeroDigit() + optional(digit()) + accept("-") + nonZeroDigit() + repeat(digit(), 2, 3);
  const Rule groups = compose(optimize(rising | longer), star(compose(digit(), n.digits) | erase("-")));
  return classToken("cardinal", field("integer", optimize(han + accept("号") + link + groups)), false);
}

// "3F餐厅", "B1F": a floor written with F is 楼, one below ground 地下 and 层; "p.12", "pp.45–78":
// a page or pages cited, 第 and 页 around the number or the range.
Rule floorAndPageClass(const Numbers& n) {
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive);
  const Rule storey = (number + cross("F", "楼")) | (cross("B", "地下") + number + cross("F", "层"));
  // "1F-3F", "1F～3F", "B2F-1F": floors from one to another.
  const Rule floor = storey + optional(erase(accept("-") | accept("\xE2\x80\x93") | han::rangeMarks()) + insert("到") + storey);
  const Rule page = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive);
  const Rule gap = erase(star(accept(" ")));
  const Rule dash = erase(accept("-") | accept("\xE2\x80\x93")) + insert("到");
  const Rule pages = insert("第") + ((erase("p.") + gap + page) | (erase("pp.") + gap + page + dash + page)) + insert("页");
  return classToken("cardinal", field("integer", optimize(floor | pages)), false);
}

// "Ver.2.1", "Lv.50", "Vol.3", "Ep.12": a version, a game's level, a volume and an episode before
// their numbers, said as Chinese says them: 版本二点一, 五十级, 第三卷, 第十二集.
Rule labelledNumberClass(const Numbers& n) {
  const Rule number = compose(repeat(digit(), 1, 4), n.cardinal);
  const Rule gap = erase(han::asciiSpaces());
  const auto label = [&](std::initializer_list<const char*> written) {
    Rule r = Rule();
    for (const char* w : written) r = r | accept(w);
    return erase(r) + gap;
  };
  const Rule version = label({"Ver.", "ver.", "VER."}) + insert("版本") + number +
                       star(cross(".", "点") + compose(repeat(digit(), 1, 3), n.cardinal));
  const Rule level = label({"Lv.", "LV.", "lv."}) + number + insert("级");
  const Rule volume = label({"Vol.", "vol.", "VOL."}) + insert("第") + number + insert("卷");
  const Rule episode = label({"Ep.", "ep."}) + insert("第") + number + insert("集");
  return classToken("cardinal", field("integer", optimize(version | level | volume | episode)), false);
}

// Counts after a floor and book numbers: a class of its own, small beside the other named numbers,
// which it would multiply.
Rule floorCountAndBookClass(const Numbers& n) {
  // "3楼300人": a number that a measure word follows counts, even after a floor.
  const Rule floorWord = numberMap(1, 99, 0, [](uint64_t v) { return group(v, true); }) + (accept("层") | accept("楼"));
  Rule counted = Rule();
  for (const char* w : {"人", "个", "位", "名", "台", "张", "件", "元", "块", "间", "套", "座", "平方米", "平米", "米", "个人", "多人",
                        "余人", "辆", "把", "本", "箱", "盒"}) {
    counted = counted | accept(w);
  }
  const Rule floorCount = floorWord + compose(nonZeroDigit() + repeat(digit(), 2, 3), n.positive) + counted;
  // "ISBN 978-7-111-54742-6": a book's number, digit by digit, its hyphens silent.
  const Rule isbn = (accept("ISBN") | accept("ISSN")) + optional(accept(" ") | accept(":") | accept("：") | accept("为") | accept("是") | accept("号")) +
                    star(accept(" ")) +
                    compose(digit() + star(digit() | erase("-")) + digit(), n.digits) +
                    optional(erase("-") + accept("X"));
  return classToken("cardinal", field("integer", optimize(isbn | floorCount)), false);
}

// "CA1234", "ISO9001", "RTX4090": a flight, a standard or a model named by capitals and three
// digits or more, said one by one.
// "ABC-2025-001": capitals and groups of digits joined by hyphens are a code too, the hyphens
// kept; "abc12345": letters with four digits or more glued to them.
Rule codeClass(const Numbers& n) {
  const Rule capitals = repeat(byteRange('A', 'Z'), 1, 4);
  // "A-20931": one group of five digits or more is a code's too ("PROJ-2291" is a name and its number).
  // The hyphens between a code's groups are said 杠, as codes are read out.
  const Rule hyphen = cross("-", "杠");
  const Rule groups = (capitals + hyphen + compose(repeat(digit(), 1, 6), n.digits) +
                       plus(hyphen + compose(repeat(digit(), 1, 6), n.digits))) |
                      (capitals + hyphen + compose(repeat(digit(), 5, 12), n.digits));
  const Rule lower = repeat(byteRange('a', 'z'), 1, 8) + compose(repeat(digit(), 4, 12), n.digits);
  // "STM32F103C8T6", "a9f3e21": letters and digits taking turns twice or more, a part's or a
  // commit's name, each digit said.
  const Rule letters = repeat(byteRange('A', 'Z'), 1, 4) | repeat(byteRange('a', 'z'), 1, 4);
  const Rule turn = letters + compose(repeat(digit(), 1, 6), n.digits);
  const Rule mixed = turn + plus(turn) + optional(letters);
  // "A12-34", "KR07-1123", "B2-156", "BX20240611-07": capitals glued to a group of digits and
  // hyphens to more groups are a code's, no range.
  const Rule hyphened = repeat(byteRange('A', 'Z'), 1, 4) + compose(repeat(digit(), 1, 12), n.digits) +
                        plus(hyphen + compose(repeat(digit(), 1, 6), n.digits));
  // "SF1403284719205": a parcel's number runs to fifteen digits.
  // "CO2", "F1", "A4纸": one or two digits glued to capitals are the name's number, never 两 before
  // the word after it ("CO2排放").
  // A measure word after it is no count of the name's number either ("B2栋", "G2次").
  const Rule named = capitals + compose(nonZeroDigit() + repeat(digit(), 0, 1), n.cardinal) +
                     optional(cross(".", "点") + compose(plus(digit()), n.digits)) + optional(measureWords());
  // "RTX 4090", "GTX 1060": two or three capitals, a space and four digits name a model; a word of
  // capitals ("BOSS 2048"), a round thousand ("KTV 2000") and longer numbers stay numbers. A measure
  // word after them keeps the number a count ("ABC 1234个"), a point a decimal; an amount's unit or
  // currency is read with the number ("KTV 2000元").
  const Rule four = difference(nonZeroDigit() + repeat(digit(), 3, 3), nonZeroDigit() + accept("000"));
  const Rule decimal = compose(plus(digit()), n.cardinal) + cross(".", "点") + compose(plus(digit()), n.digits);
  const Rule spacedNumber = compose(four, n.digits) | (compose(four, n.positive) + measureWords()) | decimal;
  const Rule spaced = repeat(byteRange('A', 'Z'), 2, 3) + accept(" ") + spacedNumber;
  const Rule code =
      (capitals + compose(repeat(digit(), 3, 15), n.digits)) | groups | lower | mixed | hyphened | named | spaced;
  return classToken("cardinal", field("integer", optimize(code)), false);
}

// "11/20上线", "于12/1", "周四 6/11": a month and a day with a slash among the words that tell a
// date, a weekday's name before it among them.
Rule slashDateClass() {
  const auto said = [](uint64_t v) { return group(v, true); };
  const Rule monthDay = classToken("date", field("month", numberMap(1, 12, 0, said) + insert("月")) + erase("/") +
                                               insert(" ") + field("day", numberMap(1, 31, 0, said) + insert("日")),
                                   true);
  std::vector<std::string> before{"于",   "截至",   "截止", "截止日期", "日期",  "期限",
                                  "定于", "预计于", "直到", "推迟到",   "提前到"};
  for (const char* week : {"周", "星期", "礼拜"}) {
    for (const char* day : {"一", "二", "三", "四", "五", "六", "日", "天"}) before.push_back(std::string(week) + day);
  }
  return han::slashDateBetweenWords(
      monthDay, before,
      {"上线", "发布", "发售", "开始", "截止",   "到期",  "举行", "召开", "出发", "生效", "之前", "以前", "前",
       "起",   "当天", "（周", "(周",  "（星期", "(星期", "周一", "周二", "周三", "周四", "周五", "周六", "周日"});
}

// "（2019）", "（1881—1936）", "（李明，2021，第8页）", "始于618年": a year alone in brackets, two
// joined by a dash there (a life's or a reign's), one before the page of a citation, and one
// after 于 said digit by digit ("于30年代" stays a decade); "始于1986", "创立于2003": a year of
// four digits after a verb of founding or birth and 于 is one without its 年 ("高于1500" stays a
// number).
Rule citedYearClass(const Numbers& n) {
  const Rule year = compose((accept("1") + repeat(digit(), 3, 3)) | (accept("20") + repeat(digit(), 2, 2)), n.digits);
  const Rule dash = cross("-", "到") | cross("–", "到") | cross("—", "到") | cross("~", "到") | cross("～", "到");
  const Rule open = accept("（") | accept("("), close = accept("）") | accept(")");
  const Rule bracketed = open + year + optional(dash + year) + close;
  const Rule cited = year + (cross(",", "，") | accept("，")) + accept("第");
  const Rule early = accept("于") + ((compose(nonZeroDigit() + repeat(digit(), 0, 2), n.digits) + accept("年")) |
                                    (compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive) + accept("年代")));
  Rule founded = Rule();
  for (const char* w : {"始于", "创于", "建于", "生于", "成立于", "创立于", "创建于", "创办于", "始建于", "建成于",
                        "落成于", "出生于", "诞生于", "毕业于", "卒于", "发行于", "出版于", "问世于"}) {
    founded = founded | accept(w);
  }
  const Rule foundedIn = founded + year;
  return classToken("cardinal", field("integer", optimize(bracketed | cited | early | foundedIn)), false);
}

// "在位61年", "历时1200年": years counted after a word of duration are a number, not a year
// ("始于618年" stays one).
Rule yearCountClass(const Numbers& n) {
  Rule cue = Rule();
  for (const char* w : {"在位", "历时", "持续", "持续了", "工作了", "生活了", "坚持了", "经营了", "执政", "执政了", "统治",
                        "统治了", "服役", "服役了", "任职", "从业", "执教", "任教", "相隔", "时隔", "相距", "阔别", "长达",
                        "将近", "整整", "足足", "连续", "耗时", "用了", "花了", "过了", "过去了", "活了", "为期", "工龄",
                        "教龄", "党龄", "干了", "住了", "教了", "等了", "当了", "做了"}) {
    cue = cue | accept(w);
  }
  const Rule years = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive) + accept("年");
  return classToken("cardinal", field("integer", optimize(cue + years)), false);
}

// "99元～", "1,650元~", "10kg～": a wave dash after an amount that no number follows is 起, the least
// of it (a number after it makes a range).
Rule fromAmountClass(const Numbers& n) {
  Rule word = Rule();
  for (const char* w : {"元", "万元", "千元", "亿元", "美元", "欧元", "日元", "港元", "块", "人", "位", "个", "次", "件", "台",
                        "岁", "天", "晚", "年", "个月", "份", "套", "间", "张"}) {
    word = word | accept(w);
  }
  const Rule whole = compose(nonZeroDigit() + star(digit() | accept(",")), n.positive) | weighted(cross("2", "两"), -0.1f);
  const Rule amount = classToken("cardinal", field("integer", whole | (han::smallAmount(n) + quantityWord())), false);
  const Rule wave = erase(han::rangeMarks()) + insert("起");
  return (smallMeasure(n) + insert(" ") + nameToken(wave)) | (amount + insert(" ") + nameToken(word + wave));
}

// "$100-200", "¥1,000-2,000元", "$5-$10": a range of money written with its sign, the currency
// said once after both amounts.
Rule moneyRangeClass(const Numbers& n) {
  std::vector<Rule> signs, anySign;
  for (const auto& c : currencies()) {
    for (const auto& b : c.before) {
      signs.push_back(erase(b) + field("currency_maj", insert(c.spoken)));
      anySign.push_back(erase(b));
    }
  }
  // Up to four digits, with or without a comma: small, so that the rule costs little to build.
  const Rule shape = (nonZeroDigit() + repeat(digit(), 0, 3)) | (nonZeroDigit() + accept(",") + repeat(digit(), 3, 3));
  const Rule end = optimize(compose(shape, amountWords(n))) +
                   optional(quantityWord());
  const Rule dash = erase(han::asciiSpaces() + unionOf({accept("-"), accept("\xE2\x80\x93"), accept("\xE2\x80\x94"),
                                                         han::rangeMarks()}) +
                          han::asciiSpaces());
  std::vector<Rule> words;
  for (const auto& c : currencies()) words.push_back(accept(c.spoken));
  // "¥1,000-2,000元": the currency's word written after the range too is said once.
  const Rule range = end + dash + insert("到") + erase(optional(unionOf(anySign))) + end +
                     erase(optional(han::asciiSpaces() + unionOf(words)));
  return classToken("money", unionOf(signs) + insert(" ") + field("integer_part", optimize(range)), false);
}

// "保单号HX-4471-209", "运单号1Z 999 AA1 01 2345 6784", "案号2024/0173": codes named by the word
// before them, said as codes, a hyphen as 杠.
Rule identifierClass(const Numbers& n) {
  // "批次20250412": a batch named by six digits or more (a date and a run); fewer after 批次 may count
  // what each batch holds ("每批次20吨").
  const Rule batch = (accept("生产批次") | accept("批次")) + optional(accept("为") | accept("是") | accept("：") | accept(":")) +
                     compose(repeat(digit(), 6, 16), n.digits);
  const std::vector<std::string> cues = {"保单号", "保险单号", "案号", "案件编号", "文件号", "文号", "档案号", "卷宗号", "合同号", "合同编号",
                          "编号", "单号", "运单号", "快递单号", "物流单号", "订单号", "追踪号", "跟踪号", "查询号", "发票号",
                          "发票号码", "票号", "车票号", "序列号", "批号", "批次号", "证书编号", "证件号", "护照号",
                          "许可证号", "登记号", "注册号", "户号", "账单号", "流水号", "交易号", "凭证号",
                          "贷款编号", "借据号", "芯片编号", "芯片号", "货号", "参考号", "预订号", "预约号", "确认号", "申请号", "专利号",
                          "索书号", "型号", "件号", "零件号", "产品编号", "设备编号", "资产编号", "保单", "单据号",
                          "SKU", "商品编号", "商品号", "物料号", "物料编码", "料号", "图号", "HS编码", "HS code", "海关编码",
                          "商品编码"};
  const std::vector<std::string> links = {"为", "是", "：", ":"};
  // "型号为10号", "编号12号": a number that 号 closes is counted, said as one ("十号", not a code's
  // digits nor a day).
  Rule cue = Rule(), link = Rule();
  for (const auto& w : cues) cue = cue | accept(w);
  for (const auto& w : links) link = link | accept(w);
  const Rule numbered =
      cue + optional(link) + compose(nonZeroDigit() + repeat(digit(), 0, 2), n.positive) + accept("号");
  // "信号报告59", "RST 599": a radio signal report, each digit said as hams say it (五九).
  const Rule report = han::signalReport({"信号报告", "RST", "RS报告", "抄收报告", "收信报告"}, links, {}, n.digits);
  return classToken("cardinal", field("integer", optimize(batch | numbered)), false) |
         han::identifier(cues, links, n.digits, "斜杠", "点", "杠") | report;
}

// Numbers told by their shape: shutter times, apertures, tyres, oil grades, a variable's relation,
// ratios after a word of proportion, angles, headings, a drawn game, a fertiliser's grade; "2024/25",
// "2024/2025": a season or a business year, each year digit by digit.
Rule shapeClass(const Numbers& n) {
  const Rule year = compose((accept("19") | accept("20")) + repeat(digit(), 2, 2), n.digits);
  // The next year's last two digits are no month (13 and up): "2024/12" stays as written.
  const Rule next = compose((byteRange('2', '9') + digit()) | (accept("1") + byteRange('3', '9')) | accept("00"), n.digits);
  // A word of proportion, any thing's share before 比 ("粉水比", "宽高比", "信噪比"), odds; a ratio
  // mixed, diluted or blended after it. A comparison's 比 ("相比", "对比") names none.
  std::vector<std::string> before = {"比例", "比例尺", "配比", "比率", "赔率", "缩尺"};
  for (const char* thing : {"水", "粉", "灰", "胶", "高", "宽", "噪", "缩", "动", "合", "释", "液", "气", "速", "积", "量",
                            "尔", "益", "杆", "变", "盐", "糖", "酸", "油", "光", "幅", "料", "茶"}) {
    before.push_back(std::string(thing) + "比");
  }
  // The last word: a tyre's width and aspect are said as a code's digits.
  return han::shapes(
      n, {"分之",
          "",
          "比",
          "度",
          before,
          {"的比例", "比例", "的配比", "配比", "的比率", "混合", "调配", "调和", "稀释", "兑水", "兑", "勾兑", "配制",
           "搅拌", "拌匀"},
          {{"=", "等于"}, {"<", "小于"}, {">", "大于"}, {"≤", "小于等于"}, {"≥", "大于等于"}},
          {"NPK", "N-P-K", "氮磷钾"},
          {"复合肥", "的复合肥", "化肥", "的化肥", "肥料", "的肥料"},
          // "2024/2025财年": the word of a business or school year is read with it, as
          // after one year.
          year + cross("/", "到") + (year | next) + optional(accept("财年") | accept("学年") | accept("年度")),
          // A code's digits run on, as a telephone number's do.
          optimize(compose(digit(), n.digits)),
          "",
          false,
          {"曝光", "曝光时间", "快门", "单张曝光"},
          {"曝光"},
          {"罗纹", "罗纹针", "螺纹针", "罗纹边"},
          "杠",
          {"为", "是", "约", "约为", "大约", "大约是", "在", "达", "达到", "为约", "按", "调到", "设为"},
          true});
}

// "−57kg级", "+87kg级": a weight class, its minus unsaid and its plus 以上.
// "4*酒店", "5☆度假村": a hotel's rating in stars before the word of the lodging, 四星酒店.
Rule hotelStarsClass() {
  const Rule stars = numberMap(1, 5, 0, [](uint64_t v) { return group(v, true); }) +
                     (cross("*", "星") | cross("☆", "星") | cross("★", "星") | cross("＊", "星"));
  Rule lodging = Rule();
  for (const char* w : {"酒店", "宾馆", "饭店", "度假村", "级酒店", "级宾馆", "级饭店", "级"}) lodging = lodging | accept(w);
  return classToken("cardinal", field("integer", stars + lodging), false);
}

Rule weightClassClass(const Numbers& n) {
  const Rule weight = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.positive) + cross("kg", "千克");
  const Rule body = (han::sign("") + weight + accept("级")) | (han::plusSign("") + weight + insert("以上") + accept("级"));
  return classToken("measure", field("quantity", optimize(body)), true);
}

// "120/80mmHg": a blood pressure, the two numbers joined by 比.
Rule bloodPressureClass(const Numbers& n) {
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 1, 2), n.positive);
  // "血压130/85": after the word, without its unit, the two pressures are as plain.
  Rule word = Rule();
  for (const char* w : {"血压", "血压为", "血压是", "血压：", "血压:", "血压值", "血压在", "血压达"}) word = word | accept(w);
  return classToken("measure", field("quantity", number + cross("/", "比") + number) + insert(" ") + han::asciiSpaces() +
                                   field("units", cross("mmHg", "毫米汞柱")),
                    true) |
         classToken("cardinal", field("integer", word + number + cross("/", "比") + number +
                                                 optional(han::asciiSpaces() + cross("mmHg", "毫米汞柱"))),
                    false);
}

// "304不锈钢", "6061铝合金": a steel's or an alloy's grade is said digit by digit.
Rule gradeClass(const Numbers& n) {
  Rule material = Rule();
  for (const char* w : {"不锈钢", "钢", "铝合金", "铝", "合金", "铝板", "钢板", "钢管", "铝型材"}) material = material | accept(w);
  return classToken("cardinal", field("integer", optimize(compose(nonZeroDigit() + repeat(digit(), 2, 3), n.digits) + material)), false);
}

// "京A·12345", "粤B D12345", "沪A-8X9Y2": a number plate, its province's character, its city's
// capital and five or six capitals and digits, the digits said one by one and the mark after the
// city unsaid.
Rule plateClass(const Numbers& n) {
  Rule province = Rule();
  for (const char* p : {"京", "津", "沪", "渝", "冀", "豫", "云", "辽", "黑", "湘", "皖", "鲁", "新", "苏", "浙", "赣", "鄂",
                        "桂", "甘", "晋", "蒙", "陕", "吉", "闽", "贵", "粤", "青", "藏", "川", "宁", "琼"}) {
    province = province | accept(p);
  }
  const Rule capital = byteRange('A', 'Z');
  const Rule mark = erase(accept("\xC2\xB7") | accept("・") | accept("•") | accept("\xE2\x8B\x85") | accept(" ") | accept("-") |
                          accept("."));
  const Rule body = compose(difference(repeat(capital | digit(), 5, 6), star(capital)), star(capital | compose(digit(), n.digits)));
  // A coach's, a trailer's or a learner's plate ends with its character.
  const Rule kind = optional(accept("学") | accept("挂") | accept("警") | accept("港") | accept("澳") | accept("领") | accept("试"));
  return classToken("cardinal", field("integer", optimize(province + capital + optional(mark) + body + kind)), false);
}

// "电流180A", "5V2A", "16A插座": an ampere's A is 安 where the text is of current: after 电流, beside
// volts, before or after what is rated in amperes. Elsewhere a number and A is a grade or a rating ("5A级景区").
Rule ampereClass(const Numbers& n) {
  // At most four whole digits, a bare 2 said 两: small, so that the rule costs little to build.
  const Rule small = han::smallAmount(n);
  const Rule amount = optimize(compose(difference(inputSide(small), accept("2")), small) | cross("2", "两"));
  const Rule amperes = amount + erase(han::asciiSpaces()) + cross("A", "安");
  Rule link = Rule();
  for (const char* w : {"为",     "是",   "：",   ":",    "约",     "约为",   "达",     "达到",   "在",     "设为",
                        "设定为", "调至", "调到", "调为", "不超过", "不低于", "不大于", "不小于", "控制在", "保持在",
                        "选",     "取",   "高达", "仅",   "最大",   "最高",   "额定",   "用",     "配",     "选用"}) {
    link = link | accept(w);
  }
  const Rule current = accept("电流") + optional(link) + erase(han::asciiSpaces()) + amperes;
  const Rule volts = amount + erase(han::asciiSpaces()) + cross("V", "伏");
  const Rule pairMark = erase("/") | accept("、") | accept(" ") | accept("，") | accept(",");
  const Rule paired = volts + optional(pairMark) + amperes;
  Rule rated = Rule();
  for (const char* w : {"插座", "插头", "保险丝", "熔断器", "断路器", "空开", "空气开关", "开关", "充电器", "充电头", "电源", "电流",
                        "快充", "输出", "接触器", "继电器"}) {
    rated = rated | accept(w);
  }
  // "25A的空开", "保险丝10A", "插座最大16A": the rated thing after the amperes (with 的) or before them.
  const Rule ratedAfter = amperes + optional(accept("的")) + rated;
  const Rule ratedBefore = rated + optional(link) + erase(han::asciiSpaces()) + amperes;
  return classToken("cardinal", field("integer", optimize(current | paired | ratedAfter | ratedBefore)), false);
}

// "10cm×10cm＝22针×30行", "= 5kg": an equals sign before a number or a measure (of at most four whole
// digits) is 等于, where no equation reads it, and a diameter's sign there ("Ø10mm", "⌀6") is 直径;
// elsewhere they stay as written.
Rule signBeforeNumberClass(const Numbers& n) {
  const Rule number = classToken("cardinal", field("integer", twoBeforeMeasureWord()), false) |
                      classToken("cardinal", field("integer", han::smallAmount(n)), false);
  // "<5ms", ">3kg": less or more than the amount after the sign.
  return nameToken((erase(han::asciiSpaces()) + cross("=", "等于") + erase(han::asciiSpaces())) | cross("<", "小于") |
                   cross(">", "大于") |
                   cross("\xC3\x98", "直径") | cross("\xE2\x8C\x80", "直径")) + insert(" ") +
         (smallMeasure(n) | number);
}

// "面粉500g+水300ml", "10cm+2cm": a plus after a measure adds what follows to it, 加.
Rule plusAfterMeasureClass(const Numbers& n) {
  return smallMeasure(n) + insert(" ") + nameToken(erase(han::asciiSpaces()) + cross("+", "加") + erase(han::asciiSpaces()));
}

// "3岁+", "6个月+": a plus after an age is the age and up, 以上 (toys and clothes are marked so),
// unless another age follows.
Rule ageAndUpClass(const Numbers& n) {
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive) | weighted(cross("2", "两"), -0.1f);
  const Rule age = accept("岁") | accept("周岁") | accept("个月") | accept("月龄");
  const Rule plus = erase(han::asciiSpaces()) + (accept("+") | accept("＋"));
  const Rule andUp = classToken("cardinal", field("integer", number), false) + insert(" ") +
                     nameToken(age + erase(plus) + insert("以上"));
  // "5岁+3岁": another age after the plus is added, 加 (two children's ages), no age and up.
  const Rule sum = nameToken(number + age + erase(plus) + insert("加") + erase(han::asciiSpaces()) + number + age);
  return andUp | weighted(sum, -0.2f);
}

// "90分钟+30秒", "3个+2个": a plus after a counted amount adds what follows to it, 加 (a sign before
// a number alone stays 正).
Rule plusAfterCountClass(const Numbers& n) {
  const Rule plus = insert(" ") + nameToken(erase(han::asciiSpaces()) + cross("+", "加") + erase(han::asciiSpaces()));
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive);
  const Rule counted = measureWords() | accept("秒") | accept("分");
  return (classToken("cardinal", field("integer", twoBeforeMeasureWord() | (cross("2", "两") + (accept("秒") | accept("分")))), false) |
          (classToken("cardinal", field("integer", number), false) + insert(" ") + nameToken(counted))) +
         plus;
}

// "5+12A+5", "8GB+256GB", "5+12mm": a plus after letters before a number, or before a measure, adds
// what follows, 加, and so does each plus of the chain it starts.
Rule plusAfterLettersClass(const Numbers& n) {
  const Rule letters = repeat(byteRange('A', 'Z') | byteRange('a', 'z'), 1, 5);
  const Rule sign = erase(han::asciiSpaces()) + cross("+", "加") + erase(han::asciiSpaces());
  const Rule number = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive)), false);
  // A unit's letters after a number are the measure's ("6mm+12A+6mm").
  // Each operand has a number: text without digits is left as written ("A+B").
  const Rule operand = smallMeasure(n) | weighted(number + optional(insert(" ") + nameToken(letters)), 1);
  // The number before the first letters is the chain's too: a unit there is read as one.
  const Rule first = (smallMeasure(n) + insert(" ") + nameToken(sign)) |
                     weighted(number + insert(" ") + nameToken(letters + sign), 1) | nameToken(letters + sign);
  // "5+12mm": a bare number starts one before a measure.
  const Rule beforeMeasure = number + insert(" ") + nameToken(sign) + insert(" ") + smallMeasure(n);
  return ((first + insert(" ") + operand) | beforeMeasure) + star(insert(" ") + nameToken(sign) + insert(" ") + operand);
}

// "84消毒液", "502胶水": the household products named by a number, said digit by digit as their
// names are.
Rule productNameClass(const Numbers& n) {
  const Rule disinfectant = compose(accept("84"), n.digits) + (accept("消毒液") | accept("消毒水") | accept("液"));
  const Rule glue = compose(accept("502"), n.digits) + (accept("胶水") | accept("胶") | accept("强力胶") | accept("万能胶"));
  return classToken("cardinal", field("integer", optimize(disinfectant | glue)), false);
}

// "打75折": a discount written with two digits is said digit by digit, 七五折 (one digit is a
// number, "8折"; "8.5折" keeps its decimal, 八点五折, as writers say it as often as 八五折). A word
// that begins with 折 after the digits ("35折叠") keeps the count.
Rule discountClass(const Numbers& n) {
  const Rule digits = compose(nonZeroDigit() + nonZeroDigit(), n.digits);
  Rule words = Rule();
  for (const char* w : {"折叠", "折合", "折算", "折旧", "折返", "折射", "折线", "折腾", "折纸"})
    words = words | accept(w);
  const Rule count = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive) + words;
  return classToken("cardinal", field("integer", optimize((digits + accept("折")) | weighted(count, -0.1f))), false);
}

// "足金999", "千足金9999", "925银", "Au750": a precious metal's fineness in thousandths, said digit by
// digit (九九九) after the metal's name or before it.
Rule finenessClass(const Numbers& n) {
  Rule fineness = Rule();
  for (const char* f : {"375", "585", "750", "800", "900", "916", "925", "950", "958", "990", "999", "9999", "99999"})
    fineness = fineness | accept(f);
  Rule before = Rule(), after = Rule();
  for (const char* w : {"足金", "千足金", "万足金", "足银", "千足银", "纯金", "纯银", "黄金", "白金", "铂金", "足铂",
                        "纯铂", "Au", "Pt", "Ag", "S", "K金"})
    before = before | accept(w);
  for (const char* w : {"足金", "千足金", "纯金", "黄金", "纯银", "足银", "铂金", "白金", "K金"})
    after = after | accept(w);
  // "925银戒指": silver alone before what is made of it ("900银币" and "银行" are no fineness).
  Rule made = Rule();
  for (const char* w : {"饰", "戒", "项", "手", "首", "耳", "器", "条", "镯", "链", "质", "的", "，", "。"})
    made = made | accept(w);
  after = after | (accept("银") + made);
  const Rule said = compose(fineness, n.digits);
  return classToken("cardinal", field("integer", optimize((before + said) | (said + after))), false);
}

// "K128+500", "DK12+050": a road's or a railway's chainage, its kilometres after the K and the
// metres after the plus, both counted ("050": 五十), the plus 加; "K12+300-K15+000": a stretch
// between two.
Rule chainageClass(const Numbers& n) {
  const Rule km = compose(accept("0") | (nonZeroDigit() + repeat(digit(), 0, 3)), n.cardinal);
  const Rule metres = compose(repeat(digit(), 3, 3), (erase(star(accept("0"))) + n.positive) | cross("000", "零"));
  const Rule chainage = repeat(byteRange('A', 'Z'), 0, 2) + accept("K") + km + cross("+", "加") + metres;
  const Rule to = cross("-", "到") | cross("\xE2\x80\x93", "到") | cross("~", "到") | cross("\xEF\xBD\x9E", "到") |
                  cross("\xE3\x80\x9C", "到") | accept("至");
  return classToken("cardinal", field("integer", optimize(chainage + optional(to + chainage))), false);
}

// "周一-周五", "星期一-五": an earlier day, a hyphen and a later one, as opening hours write them.
Rule perHanChar();
Rule weekdaySpanClass() {
  const std::vector<std::string> days = {"一", "二", "三", "四", "五", "六", "日"};
  Rule spans = Rule();
  for (const char* prefix : {"周", "星期", "礼拜"}) {
    for (size_t i = 0; i < days.size(); ++i) {
      for (size_t j = i + 1; j < days.size(); ++j) {
        spans = spans | (accept(prefix + days[i]) + cross("-", "到") + optional(accept(prefix)) + accept(days[j]));
      }
    }
  }
  // The words before the span in the same run are its token's.
  return nameToken(star(perHanChar()) + optimize(spans));
}

// "2024-2025赛季", "1999-2000": two years in a row are a season or a school year, said as years.
Rule seasonClass(const Numbers& n) {
  // Years of this and the last century's second half: a hyphen or an en dash (a wave already
  // reads years as years).
  const Rule dash = cross("-", "到") | cross("\xE2\x80\x93", "到");
  const Rule said = compose(repeat(digit(), 4, 4), n.digits);
  Rule pairs = Rule();
  for (const char* mark : {"-", "\xE2\x80\x93"}) {
    for (int year = 1950; year < 2099; ++year) pairs = pairs | accept(std::to_string(year) + mark + std::to_string(year + 1));
  }
  // "2019-至今", "2019年～至今": a year to now, its mark unsaid as 至 says it.
  const Rule year = compose((accept("19") | accept("20")) + repeat(digit(), 2, 2), n.digits) + (accept("年") | insert("年"));
  Rule mark = Rule();
  for (const char* m : {"-", "\xE2\x80\x93", "\xE2\x80\x94", "~", "\xEF\xBD\x9E", "\xE3\x80\x9C"}) mark = mark | erase(m);
  const Rule now = accept("至今");
  return classToken("cardinal", field("integer", optimize(compose(optimize(pairs), said + dash + said) | (year + mark + now))), false);
}

// "跑道34L", "滑行至RWY 09R": a runway named by its heading, said digit by digit.
Rule runwayClass(const Numbers& n) {
  const Rule word = accept("跑道") | accept("RWY") | accept("Runway") | accept("runway");
  return classToken("cardinal", field("integer", optimize(word + optional(accept(" ")) + han::runwayHeading(n.digits))), false);
}

// "32bit/384kHz", "100W/8Ω": two figures a slash only separates; "10mg/5ml": so much per so much.
Rule measurePairClass(const Numbers& n) {
  const Rule small = han::smallAmount(n);
  const Rule amount = optimize(compose(difference(inputSide(small), accept("2")), small) | cross("2", "两"));
  return han::measurePair(amount, units(),
                          {"毫克", "克", "千克", "微克", "吨", "毫升", "升", "微升", "平方米", "平方厘米", "平方毫米", "立方米",
                           "立方厘米", "小时", "分钟", "秒", "毫秒"},
                          "每");
}

// "24/48小时", "48/72小时内": two counts of hours or days with a slash are either one, not a fraction
// (a fraction of an hour has a numerator of one digit, "1/2小时").
Rule alternativeCountsClass(const Numbers& n) {
  const Rule count = compose(nonZeroDigit() + repeat(digit(), 1, 2), n.positive);
  Rule word = Rule();
  for (const char* w : {"小时", "个小时", "天", "个工作日", "工作日"}) word = word | accept(w);
  return classToken("cardinal", field("integer", optimize(count + cross("/", "或") + count + word)), false);
}

// --- classifier and verbalizer ---------------------------------------------------------------

// "marina@sanyabay.cn": marina艾特sanyabay点cn; "print_shop@163.com": print下划线shop艾特一六三点com.
Rule webAddressClass() {
  return han::webAddress({{{"@", "艾特"},
                           {".", "点"},
                           {"-", "杠"},
                           {"_", "下划线"},
                           {"/", "斜杠"},
                           {":", "冒号"},
                           {"?", "问号"},
                           {"=", "等于"},
                           {"&", "和"},
                           {"%", "百分号"},
                           {"#", "井号"},
                           {"~", "波浪号"},
                           {"+", "加"}},
                          "零"});
}

Rule classifier() {
  const Numbers& n = numbers();
  // A mention of a name written in Han: Latin text after an @ is left as written, as in every
  // language but English.
  const Rule mentionStart = difference(wordChar(), byteRange(1, 0x7F) | typographicPunctuation());
  const Rule decimal = han::decimalClass(n, eitherSign(), quantityWord());
  // "1.2亿元": a decimal with the measure word after it, which the 2 before it would otherwise take
  // as 两 ("两亿元") and leave "1." unread.
  const Rule decimalAndWord = decimal + insert(" ") + nameToken(measureWords());
  // "Rh(-)", "Rh+": the Rh factor negative or positive.
  const Rule rhFactor = nameToken(han::bracketedSign("阳性", "阴性", "", false));
  // "VG+", "NM-": a record's grade with its plus or minus. Dearer than a letter's number
  // ("M-16", a model's) and than the letters alone before another sign ("G++"). A single letter
  // is a grade only after the word of it ("品相M-"): after a number it is a unit's ("12G+").
  Rule grade = accept("VG") | accept("NM") | accept("EX") | accept("VF");
  const Rule link = optional(accept("：") | accept(":") | accept("为") | accept("是"));
  grade = grade | (accept("品相") + link + (accept("M") | accept("G")));
  const Rule gradeSign = nameToken(grade + (cross("+", "加") | cross("-", "减") | accept("++") | accept("--")));
  // "拨打*123#", "4471#": keys pressed on a telephone, the star and the number sign by their keys'
  // names.
  const Rule keys = keypadKeys(n.digits, "星号", "井号", "");
  return han::classifier(
      {
          {rhFactor, -201.0f},
          {webAddressClass(), 1.0f},
          {keys, 1.0f},
          {han::rangeToYearWord({"次年", "翌年", "来年", "明年", "转年", "同年", "当年", "隔年"}, "到"), -1.0f},
          {gradeSign, 1.0f},
          {han::letteredNumber(n, true), 1.0f},
          {han::gluedSerial(n.digits), 0.5f},
          {han::aircraftSeries({"波音", "空客", "空中客车"}, n.digits, n.positive), 0.5f},
          {han::ordinalRange(n, "到"), 1.05f},
          {han::wordFormula(n, "等于", "减", "加"), 1.0f},
          {cardinalClass(n), 1.1f},
          {decimalAndWord, 1.1f},
          {ordinalClass(n), 1.1f},
          {decimal, 1.1f},
          {fractionClass(n), 1.1f},
          {dateClass(n), 1.0f},
          {timeClass(), 1.0f},
          {partOfDayTimeClass(), 1.0f},
          {han::stopwatch(clock()), 1.0f},
          {han::missionTime(clock(), "加", "减"), 1.0f},
          {spanClass(), 1.0f},
          {moneyClass(n) + perUnitAfter(), 1.0f},
          {measureClass(n) + perUnitAfter(), 1.0f},
          {scaledMeasureClass(n), 1.0f},
          {whitelistClass(), 1.1f},
          {telephoneClass(n), 1.0f},
          {han::versionClass(n, {{"版本", "版本号", "版"},
                                 {"版", "版本"},
                                 {"和", "与", "或", "、", "/"},
                                 "到",
                                 {{"rc", "rc"}, {"beta", "beta"}, {"alpha", "alpha"}}}),
           1.0f},
          {rangeClass(n), 1.05f},
          {namedNumberClass(n), 0.9f},
          {floorCountAndBookClass(n), 0.9f},
          {floorAndPageClass(n), 1.0f},
          {labelledNumberClass(n), 1.0f},
          {numberPartsClass(n), 1.0f},
          {alternativeCountsClass(n), 0.9f},
          // Dearer than the readings of a unit or a word before the digits ("°C171").
          {codeClass(n), 1.2f},
          {identifierClass(n), 1.0f},
          {shapeClass(n), 1.0f},
          {bloodPressureClass(n), 1.0f},
          {slashDateClass(), 1.0f},
          {perUnitClass(), 0.0f},
          {perEachClass(), 0.0f},
          {eventYearClass(n), 0.0f},
          {perAmountClass(n), 1.0f},
          {han::feetAndInches(n, "英尺", "英寸", "两"), 0.9f},
          {han::inchMark(
               compose(difference(inputSide(han::smallAmount(n)), accept("2")), han::smallAmount(n)) | cross("2", "两"),
               n.cardinal, "英寸", "到"),
           0.9f},
          {han::fractionMeasure(
               n, units(), [](uint64_t v) { return group(v, true); }, "分之", "又"),
           1.0f},
          {han::slashPairs(n, {"斜杠", [](uint64_t v) { return group(v, true); }, n.digits, n.digits}), 1.1f},
          // A multiplication or division sign alone is read by a token of its own at -5.
          {han::equation(n, minus(), {"加", "减", "乘", "除以", "等于"}, -5), 1.1f},
          {han::zoneOffset("加", "减", [](uint64_t v) { return v == 0 ? std::string("零") : group(v, true); }), 1.0f},
          // "±0.5mm": the sign is said, even where it splits a word; "30cm×20cm": a
          // multiplication sign is 乘 and a division sign 除以 (a rule that found the numbers around it would
          // slow every number's reading).
          {nameToken(cross("±", "正负")), -5.0f},
          {han::sizeRange("到"), -5.0f},
          {nameToken(cross("×", "乘")), -5.0f},
          // "用Φ6.8的钻头": a diameter's letter after the sentence's own words is 直径
          // (after Latin, "cosφ", it is a letter).
          {nameToken(byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF) +
                     (cross("\xCE\xA6", "直径") | cross("\xCF\x86", "直径") | cross("\xE2\x8C\x80", "直径") |
                      cross("\xC3\x98", "直径"))),
           -5.0f},
          // "剪发+染发", "门票 + 午餐": a plus between two words joins them, 加, any spaces around it dropped.
          // An age before it is the age and up ("3岁+可用", ageAndUpClass).
          {nameToken(difference(plus(perHanChar()),
                                accept("岁") | accept("周岁") | accept("个月") | accept("月") | accept("月龄")) +
                     han::asciiSpaces() + (cross("＋", "加") | cross("+", "加")) + han::asciiSpaces() +
                     plus(perHanChar())),
           -5.0f},
          {nameToken(cross("≥", "大于等于")), -5.0f},
          {nameToken(cross("≤", "小于等于")), -5.0f},
          // "π≈3.14", "≒100": about equal.
          {nameToken(cross("≈", "约等于") | cross("≒", "约等于")), -5.0f},
          {weightClassClass(n), 1.0f},
          {hotelStarsClass(), 0.9f},
          {han::hoursAndMinutes(
               compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive) | weighted(cross("2", "两"), -0.1f),
               [](uint64_t v) { return group(v, true); }, "小时", "分钟"),
           0.9f},
          {plateClass(n), 0.9f},
          {ampereClass(n), 0.9f},
          {signBeforeNumberClass(n), 1.0f},
          {plusAfterMeasureClass(n), 1.0f},
          {plusAfterCountClass(n), 1.0f},
          {ageAndUpClass(n), 0.9f},
          {plusAfterLettersClass(n), 1.1f},
          {chainageClass(n), 0.9f},
          {productNameClass(n), 0.9f},
          {discountClass(n), 0.9f},
          {finenessClass(n), 0.9f},
          // "1/2杯", "3/2倍", "1 1/2杯": a fraction, a whole number before it or none, before
          // a measure word, which its 2 would otherwise take as 两 and leave the slash unread.
          {classToken("fraction",
                      optional(field("integer_part",
                                     compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive) + insert("又")) +
                               erase(" ") + insert(" ")) +
                          field("numerator", compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive)) + erase("/") +
                          insert(" ") +
                          field("denominator", compose(nonZeroDigit() + repeat(digit(), 0, 1), n.positive)),
                      false) +
               insert(" ") + nameToken(measureWords()),
           1.0f},
          {han::dottedAddress(n.digits), 1.0f},
          {runwayClass(n), 0.9f},
          {seasonClass(n), 1.0f},
          {weekdaySpanClass(), 0.0f},
          {han::protectionRating(n.digits), 0.9f},
          {measurePairClass(n), 1.0f},
          {gradeClass(n), 1.0f},
          {nameToken(cross("÷", "除以")), -5.0f},
          {nameToken(contactWords()), 1.0f},
          // A sign is read even where the word run beside it would take it ("☎：").
          {nameToken(stringMap({{"\xE2\x98\x8E", "电话"}, {"\xE2\x84\xA1", "电话"}})), -5.0f},
          // "@小王": a mention is said 艾特 (an e-mail address is read whole before it);
          // an @ before anything else stays a mark.
          {nameToken(cross("@", "艾特") + mentionStart), -5.0f},
          {citedYearClass(n), 1.0f},
          {yearCountClass(n), 0.9f},
          {moneyRangeClass(n), 1.0f},
          {fromAmountClass(n), 1.0f},
          {han::power(n, "的", "负", "次方"), 1.0f},
      },
      std::nullopt, han::lineStartPlace(clock()));
}

Rule verbalizerClasses() {
  const Rule marker = optional(verbalizeOrderMarker());
  const auto f = [](const char* name) { return verbalizeField(name, fieldValue()); };
  return han::verbalizerClasses(insert("第") + f("integer") + marker,
                                joinedFields("") | (f("era") + f("year") + optional(f("month") + optional(f("day")))),
                                "分之") |
         verbalizeBlock("telephone", joinedFields(""));
}

}  // namespace

std::vector<Archive> buildChinese() {
  return {{"zh_classify.fst", builder::finish(classifier())},
          {"zh_verbalize.fst", builder::finish(verbalizer(verbalizerClasses()))}};
}

}  // namespace normwright::grammar::compiler
