// Japanese names written with digits and rates written with slashes: runways, networks' generations,
// chemical formulas, channels, addresses, an amount per any unit or counter, the least of a price, a plus
// between words, the part of day before a time, floors, rates of hits, eras; each beside the neighbours that keep their readings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace japanese_names_and_rates_test {

std::string said(int64_t v) { return testing::spellOut("ja", "%spellout-numbering", v); }

template <typename T>
const T& any(testing::CasePicker& pick, const std::vector<T>& items) {
  return items[static_cast<size_t>(pick(0, static_cast<int>(items.size()) - 1))];
}

TEST(JapaneseNamesAndRates, RunwaysNetworksFormulasAndChannels) {
  testing::CasePicker pick{211};
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::string, std::string>> networks = {
      {"3G", "スリージー"}, {"4G", "フォージー"}, {"5G", "ファイブジー"}, {"6G", "シックスジー"}};
  const std::vector<std::string> formulas = {"CO2", "H2O", "NO2", "SO2", "CH4", "NH3", "N2O", "H2SO4", "CaCO3", "NaHCO3", "C2H5OH", "Fe2O3"};
  for (int i = 0; i < 36; ++i) {
    const int heading = pick(10, 36);
    const std::string side = any(pick, std::vector<std::string>{"L", "R", "C"});
    v.push_back({"runway", "滑走路" + std::to_string(heading) + side + "の長さ", "滑走路" + said(heading) + side + "の長さ"});
    const int padded = pick(1, 9);
    v.push_back({"runway", "RWY 0" + std::to_string(padded) + side, "RWY ゼロ" + said(padded) + side});
    const auto& [network, name] = any(pick, networks);
    v.push_back({"network", network + "対応の端末", name + "対応の端末"});
    const std::string& formula = any(pick, formulas);
    v.push_back({"formula", formula + "の濃度", formula + "の濃度"});
    const int channel = pick(1, 99);
    v.push_back({"channel", std::to_string(channel) + "chで呼び出す", said(channel) + "チャンネルで呼び出す"});
    std::string address, spoken;
    for (int g = 0; g < 4; ++g) {
      const std::string part = std::to_string(pick(0, 255));
      address += (g ? "." : "") + part;
      spoken += (g ? "点" : "") + testing::digitsSaid(part, {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"});
    }
    v.push_back({"address", "IPアドレスは" + address + "です", "IPアドレスは" + spoken + "です"});
    const int mille = pick(1, 99);
    v.push_back({"mille", "勾配は" + std::to_string(mille) + "‰です", "勾配は" + said(mille) + "パーミルです"});
  }
  // What stays: a length after a runway's word, a network's frequency and amount of data, a
  // flight's and a rocket's number, a paper size, a litre after a number.
  v.push_back({"stays", "滑走路は3,000mです", "滑走路は三千メートルです"});
  v.push_back({"stays", "5GHz帯", "五ギガヘルツ帯"});
  v.push_back({"stays", "5GBのデータ", "五ギガバイトのデータ"});
  v.push_back({"stays", "NH123便", "NH百二十三便"});
  v.push_back({"stays", "PS5で遊ぶ", "PS五で遊ぶ"});
  v.push_back({"stays", "H3ロケット", "H三ロケット"});
  v.push_back({"stays", "A4の用紙", "A四の用紙"});
  v.push_back({"stays", "水を34L入れる", "水を三十四リットル入れる"});
  testing::expectVariants("ja", v, ja::normalize);
}

// A floor written with F is 階 (地下 below ground); a rate of hits or wins after its word is said
// in 割, 分 and 厘, the zero parts unsaid; an era written by its initial is named.
// After a word of piercings and needles a number and G is a gauge (ゲージ), before a bracket, a
// particle or the end; a network's generation and a memory's G stay as they were.
TEST(JapaneseNamesAndRates, GaugesOfPiercingsAndNeedles) {
  testing::CasePicker pick{233};
  std::vector<testing::Variant> v;
  const std::vector<std::string> cues = {"ピアスの軸は", "注射針は", "ボディピアス", "ニードル", "留置針：", "軸が"};
  const std::vector<std::pair<std::string, std::string>> after = {{"（1.2mm）です。", "（一点二ミリメートル）です。"},
                                                                  {"を使います。", "を使います。"},
                                                                  {"で開けました", "で開けました"},
                                                                  {"", ""}};
  for (int i = 0; i < 24; ++i) {
    const int gauge = pick(6, 30);
    const std::string& cue = cues[static_cast<size_t>(i) % cues.size()];
    const auto& [written, spoken] = after[static_cast<size_t>(i) % after.size()];
    v.push_back({"gauge", cue + std::to_string(gauge) + "G" + written, cue + said(gauge) + "ゲージ" + spoken});
  }
  v.push_back({"stays", "5G回線に対応", "ファイブジー回線に対応"});
  v.push_back({"stays", "メモリ16Gのスマホ", "メモリ十六Gのスマホ"});
  testing::expectVariants("ja", v, ja::normalize);
}

TEST(JapaneseNamesAndRates, FloorsRatesOfHitsAndErasByTheirInitials) {
  testing::CasePicker pick{229};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 30; ++i) {
    const int floor = pick(1, 60), below = pick(1, 9);
    v.push_back({"floor", std::to_string(floor) + "F会議室へ", said(floor) + "階会議室へ"});
    v.push_back({"floor", "B" + std::to_string(below) + "Fの駐車場", "地下" + said(below) + "階の駐車場"});
    const int rate = pick(1, 999);
    const std::string word = any(pick, std::vector<std::string>{"打率", "勝率", "出塁率", "長打率"});
    std::string digits = std::to_string(rate);
    digits.insert(0, 3 - digits.size(), '0');
    std::string spoken;
    if (rate / 100) spoken += said(rate / 100) + "割";
    if (rate / 10 % 10) spoken += said(rate / 10 % 10) + "分";
    if (rate % 10) spoken += said(rate % 10) + "厘";
    v.push_back({"rate", "今季の" + word + (pick(0, 1) ? "." : "0.") + digits + "で", "今季の" + word + spoken + "で"});
  }
  // An era by its initial: its name, the first year 元年, a dotted date its month and day.
  const std::vector<std::pair<std::string, std::string>> eras = {{"M", "明治"}, {"T", "大正"}, {"S", "昭和"}, {"H", "平成"}, {"R", "令和"}};
  for (int i = 0; i < 30; ++i) {
    const auto& [initial, name] = any(pick, eras);
    const int year = pick(1, 45), month = pick(1, 12), day = pick(1, 28);
    const std::string yearSaid = year == 1 ? "元" : said(year);
    v.push_back({"era", initial + std::to_string(year) + "年に", name + yearSaid + "年に"});
    v.push_back({"era", initial + std::to_string(year) + "年" + std::to_string(month) + "月から", name + yearSaid + "年" + said(month) + "月から"});
    v.push_back({"era", initial + std::to_string(year) + "." + std::to_string(month) + "." + std::to_string(day) + "生まれ",
                 name + yearSaid + "年" + said(month) + "月" + said(day) + "日生まれ"});
  }
  // What stays: F after a unit of temperature, a decimal after another word, a rocket's and a
  // chip's names.
  v.push_back({"stays", "H3ロケット", "H三ロケット"});
  v.push_back({"stays", "M2チップ", "M二チップ"});
  v.push_back({"stays", "気温は35°F", "気温は三十五華氏度"});
  v.push_back({"stays", "平均は0.312", "平均は零点三一二"});
  testing::expectVariants("ja", v, ja::normalize);
}

// A triangle before a number is its minus, as accounts write a loss; elsewhere it stays a mark.
// A blood pressure after its word needs no unit to be one.
TEST(JapaneseNamesAndRates, TrianglesBeforeNumbersAndBloodPressures) {
  testing::CasePicker pick{233};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 30; ++i) {
    const std::string triangle = pick(0, 1) ? "▲" : "△";
    const int n = pick(1, 9999), tenth = pick(1, 9), oku = pick(1, 999);
    v.push_back({"amount", "営業利益は" + triangle + std::to_string(n) + "円", "営業利益はマイナス" + said(n) + "円"});
    v.push_back({"scaled", "純損益は" + triangle + std::to_string(oku) + "億円", "純損益はマイナス" + said(oku) + "億円"});
    const int thousands = pick(1, 999), rest = pick(100, 999);
    v.push_back({"grouped", "差額は" + triangle + std::to_string(thousands) + "," + std::to_string(rest) + "万円",
                 "差額はマイナス" + said(thousands * 1000 + rest) + "万円"});
    v.push_back({"percent", "前年比" + triangle + std::to_string(n % 100) + "." + std::to_string(tenth) + "%",
                 "前年比マイナス" + said(n % 100) + "点" + said(tenth) + "パーセント"});
  }
  v.push_back({"stays", "▲ページトップへ", "▲ページトップへ"});
  // A blood pressure after its word is a pair joined by の, with or without its unit.
  for (int i = 0; i < 10; ++i) {
    const int high = pick(90, 180), low = pick(50, 110);
    v.push_back({"pressure", "血圧は" + std::to_string(high) + "/" + std::to_string(low) + "です",
                 "血圧は" + said(high) + "の" + said(low) + "です"});
    v.push_back({"pressure", "血圧" + std::to_string(high) + "/" + std::to_string(low) + "mmHg",
                 "血圧" + said(high) + "の" + said(low) + "ミリメートル水銀柱"});
  }
  v.push_back({"stays", "△印の項目", "△印の項目"});
  testing::expectVariants("ja", v, ja::normalize);
}

// A level, a volume, a version and an episode written short before their numbers.
TEST(JapaneseNamesAndRates, AbbreviationsBeforeNumbers) {
  testing::CasePicker pick{239};
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::string, std::string>> words = {
      {"Lv.", "レベル"}, {"LV.", "レベル"}, {"Lv", "レベル"}, {"Vol.", "ボリューム"}, {"vol.", "ボリューム"}, {"Ep.", "エピソード"}};
  for (int i = 0; i < 30; ++i) {
    const auto& [written, spoken] = any(pick, words);
    const int n = pick(1, 999);
    v.push_back({"abbreviation", "今回は" + written + (pick(0, 1) ? " " : "") + std::to_string(n) + "です",
                 "今回は" + spoken + said(n) + "です"});
    const int major = pick(1, 20), minor = pick(0, 20);
    v.push_back({"version", "ver." + std::to_string(major) + "." + std::to_string(minor) + "に更新",
                 "バージョン" + said(major) + "点" + (minor == 0 ? std::string("零") : said(minor)) + "に更新"});
  }
  // What stays: the letters before a word, and inside one.
  v.push_back({"stays", "Lvが上がる", "Lvが上がる"});
  v.push_back({"stays", "Volumeを調整", "Volumeを調整"});
  testing::expectVariants("ja", v, ja::normalize);
}

TEST(JapaneseNamesAndRates, AmountsPerAnyUnitOrCounter) {
  testing::CasePicker pick{223};
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::string, std::string>> measures = {
      {"dB", "デシベル"}, {"mg", "ミリグラム"}, {"kcal", "キロカロリー"}, {"mol", "モル"}, {"W", "ワット"}, {"g", "グラム"}};
  const std::vector<std::pair<std::string, std::string>> pers = {
      {"mW", "ミリワット"}, {"L", "リットル"}, {"ml", "ミリリットル"}, {"kg", "キログラム"}, {"m2", "平方メートル"}, {"cm", "センチメートル"}};
  const std::vector<std::string> counters = {"個", "コマ", "粒", "頭", "株", "枚", "本", "点", "匹"};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"秒", "秒"}, {"ml", "ミリリットル"}, {"kg", "キログラム"}, {"日", "日"}, {"ha", "ヘクタール"}, {"箱", "箱"}};
  for (int i = 0; i < 40; ++i) {
    const auto& [m, mSaid] = any(pick, measures);
    const auto& [p, pSaid] = any(pick, pers);
    const int n = pick(1, 999);
    v.push_back({"unit per unit", "感度は" + std::to_string(n) + m + "/" + p + "です", "感度は" + said(n) + mSaid + "毎" + pSaid + "です"});
    const std::string& counter = any(pick, counters);
    const auto& [u, uSaid] = any(pick, units);
    const int c = pick(1, 999);
    v.push_back({"counted per unit", "約" + std::to_string(c) + counter + "/" + u + "です", "約一" + uSaid + "あたり" + said(c) + counter + "です"});
  }
  // A measure counted per a word or a unit of time: the unit first, as amounts per unit are.
  const std::vector<std::pair<std::string, std::string>> latin = {{"g", "グラム"}, {"kg", "キログラム"}, {"ml", "ミリリットル"}, {"L", "リットル"}, {"km", "キロメートル"}};
  for (int i = 0; i < 20; ++i) {
    const auto& [unit, unitSaid] = any(pick, latin);
    const std::string per = any(pick, std::vector<std::string>{"日", "袋", "箱", "人", "回", "個"});
    const int n = pick(1, 999);
    v.push_back({"measure per word", "目安は" + std::to_string(n) + unit + "/" + per, "目安は一" + per + "あたり" + said(n) + unitSaid});
  }
  // A second slash counts it per a second unit too, said with it before あたり: "1,200円/m²/月"
  // 一平方メートル一か月あたり千二百円; after a unit's symbol both are 毎.
  const std::vector<std::pair<std::string, std::string>> firsts = {
      {"m²", "平方メートル"}, {"㎡", "平方メートル"}, {"m³", "立方メートル"}, {"㎥", "立方メートル"}, {"人", "人"}, {"台", "台"}};
  const std::vector<std::pair<std::string, std::string>> seconds = {{"月", "か月"}, {"日", "日"}, {"年", "年"}, {"週", "週間"}, {"泊", "泊"}};
  for (int i = 0; i < 20; ++i) {
    const auto& [first, firstSaid] = any(pick, firsts);
    const auto& [second, secondSaid] = any(pick, seconds);
    const int n = pick(1, 99999);
    v.push_back({"per two units", "料金は" + std::to_string(n) + "円/" + first + "/" + second + "です",
                 "料金は一" + firstSaid + "一" + secondSaid + "あたり" + said(n) + "円です"});
  }
  v.push_back({"per two units", "散布量100g/m²/日", "散布量百グラム毎平方メートル毎日"});
  // A range of amounts per a unit: the unit said before both ends, whichever dash joins them and
  // whether the first end writes its unit or not.
  for (int i = 0; i < 20; ++i) {
    const std::string& counter = any(pick, counters);
    const auto& [u, uSaid] = any(pick, units);
    const int from = pick(1, 4999), to = from + pick(1, 5000);
    const std::string dash = any(pick, std::vector<std::string>{"〜", "～", "-", "–"});
    const bool both = pick(0, 1) == 1;
    v.push_back({"range per unit", "予算" + std::to_string(from) + (both ? counter : "") + dash + std::to_string(to) + counter + "/" + u + "。",
                 "予算一" + uSaid + "あたり" + said(from) + (both ? counter : "") + "から" + said(to) + counter + "。"});
  }
  v.push_back({"stays", "100-200円", "百から二百円"});
  v.push_back({"stays", "3〜5人で参加", "三から五人で参加"});
  // What stays: a rate of beats counted per a unit of time keeps its own reading.
  v.push_back({"stays", "60回/分", "一分あたり六十回"});
  v.push_back({"stays", "目標は87〜183拍/分です。", "目標は八十七から百八十三拍毎分です。"});
  testing::expectVariants("ja", v, ja::normalize);
}

TEST(JapaneseNamesAndRates, TheLeastOfAPriceAPlusBetweenWordsAndThePartOfDay) {
  testing::CasePicker pick{227};
  std::vector<testing::Variant> v;
  const std::vector<std::string> words = {"円", "万円", "人", "名", "個", "泊"};
  const std::vector<std::string> waves = {"〜", "～", "~"};
  const std::vector<std::string> after = {"。", "です", "（税込）", ""};
  const std::vector<std::string> items = {"カット", "カラー", "パーマ", "シャンプー", "朝食", "夕食", "送料", "延長"};
  for (int i = 0; i < 40; ++i) {
    const std::string& word = any(pick, words);
    const int n = pick(1, 9999);
    const std::string& next = any(pick, after);
    v.push_back({"least", "料金は" + std::to_string(n) + word + any(pick, waves) + next, "料金は" + said(n) + word + "から" + next});
    const int low = pick(1, 999), high = low + pick(1, 999);
    v.push_back({"range", std::to_string(low) + "円〜" + std::to_string(high) + "円", said(low) + "円から" + said(high) + "円"});
    const std::string& a = any(pick, items);
    const std::string& b = any(pick, items);
    v.push_back({"plus", a + any(pick, std::vector<std::string>{"＋", "+"}) + b + "で", a + "プラス" + b + "で"});
  }
  // The part of day written before a time with its colon is said first, as after it.
  for (int i = 0; i < 24; ++i) {
    const int hour = pick(1, 12), minute = pick(1, 59);
    const bool morning = pick(0, 1) == 1;
    const std::string mark = morning ? any(pick, std::vector<std::string>{"AM", "am", "A.M."}) : any(pick, std::vector<std::string>{"PM", "pm", "P.M."});
    const std::string mm = (minute < 10 ? "0" : "") + std::to_string(minute);
    v.push_back({"part of day", "受付は" + mark + std::to_string(hour) + ":" + mm + "まで",
                 "受付は" + std::string(morning ? "午前" : "午後") + said(hour) + "時" + said(minute) + "分まで"});
  }
  v.push_back({"stays", "PM2.5の濃度", "PM二点五の濃度"});
  // What stays: a wave dash after a word, a plus inside a name, a plus after a measure.
  v.push_back({"stays", "すごい〜", "すごい〜"});
  v.push_back({"stays", "C++の本", "C++の本"});
  v.push_back({"stays", "10cm+2cm", "十センチメートルプラス二センチメートル"});
  testing::expectVariants("ja", v, ja::normalize);
}

}  // namespace japanese_names_and_rates_test
}  // namespace
}  // namespace normwright::grammar
