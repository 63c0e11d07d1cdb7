#include <gtest/gtest.h>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/han_mixtures.h"
#include "normwright/grammar/tests/han_signs.h"
#include "normwright/grammar/tests/slash_pairs.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace japanese_test {

struct Case {
  const char* written;
  const char* spoken;
};

void expectReadings(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(ja::normalize(c.written), c.spoken) << c.written;
}

TEST(JapaneseGrammars, Cardinals) {
  expectReadings({
      {"100900000000", "一千九億"},
      {"100000008", "一億八"},
      {"1000", "千"},
      {"11000", "一万千"},
      {"1000000000000", "一兆"},
      {"1000万円", "一千万円"},
      {"√2", "ルート二"},
      {"１５", "十五"},
      {"-7", "マイナス七"},
      {"007", "零零七"},
      {"COVID-19", "COVID-十九"},
      {"see 3 cats", "see 三 cats"},
      // White space between words is kept as written, an ideographic space too.
      {"日本　語3", "日本　語三"},
  });
}

TEST(JapaneseGrammars, Ordinals) {
  expectReadings({
      {"第100000090000", "第一千億九万"},
      {"1002番目", "千二番目"},
      {"第10000006", "第一千万六"},
  });
}

TEST(JapaneseGrammars, DecimalsAndFractions) {
  expectReadings({
      {"今年の冬の平均気温は-4.2度でした。", "今年の冬の平均気温はマイナス四点二度でした。"},
      {"その映画は二時間三十分、つまり2.5時間続きました。", "その映画は二時間三十分、つまり二点五時間続きました。"},
      {"0.05", "零点零五"},
      {"1.5億", "一点五億"},
      {"1/2", "二分の一"},
      {"-1荷1/2", "マイナス一荷二分の一"},
      {"1荷√1/4", "一荷四分のルート一"},
      {"マイナス√1荷1/2", "マイナスルート一荷二分の一"},
      {"-√3分の1", "マイナスルート三分の一"},
      {"1 1/2", "一と二分の一"},
      {"½", "二分の一"},
      {"1½", "一と二分の一"},
      {"小麦粉を2¾カップ入れる。", "小麦粉を二と四分の三カップ入れる。"},
      {"50%", "五十パーセント"},
      {"-3%", "マイナス三パーセント"},
  });
}

TEST(JapaneseGrammars, Dates) {
  expectReadings({
      {"2021年12月末", "二千二十一年十二月末"},
      {"21日月曜日", "二十一日月曜日"},
      {"6月下旬", "六月下旬"},
      {"2021年06月05日", "二千二十一年六月五日"},
      {"05月", "五月"},
      {"2021/12/05", "二千二十一年十二月五日"},
      {"令和3年4月1日", "令和三年四月一日"},
  });
}

TEST(JapaneseGrammars, WeekdaysInBrackets) {
  expectReadings({
      {"2012年8月8日(水)", "二千十二年八月八日水曜日"},
      {"今月11日(木)と22日(日)", "今月十一日木曜日と二十二日日曜日"},
      {"2023年1月2日(月・祝)", "二千二十三年一月二日月曜日祝日"},
      {"4月29日（土・祝）", "四月二十九日土曜日祝日"},
      {"12月19日〜23日(火〜土)", "十二月十九日から二十三日火曜日から土曜日"},
      {"4/1(土)", "四月一日土曜日"},
      {"年末年始(12/29〜1/3)", "年末年始(十二月二十九日から一月三日)"},
  });
}

TEST(JapaneseGrammars, Ranges) {
  expectReadings({
      {"3〜4月", "三から四月"},
      {"7月初旬〜9月中旬", "七月初旬から九月中旬"},
      {"平成17年12月〜平成18年1月", "平成十七年十二月から平成十八年一月"},
      {"令和元年～令和3年", "令和元年から令和三年"},
      {"10:00〜12:00", "十時から十二時"},
      {"3〜5人", "三から五人"},
      {"2023年4月〜", "二千二十三年四月から"},
      // A wave dash that draws out a word is no range.
      {"すごい〜", "すごい〜"},
      {"すごい〜！", "すごい〜！"},
      // A dash or an en dash between numbers or times.
      {"5-10分かかります", "五から十分かかります"},
      {"12\u201315ページ", "十二から十五ページ"},
      {"9:00-17:00", "九時から十七時"},
      {"8-12%の見込み", "八から十二パーセントの見込み"},
      // A month and a day in brackets are a date; a fraction stays one elsewhere.
      {"木曜日（4/18）まで", "木曜日（四月十八日）まで"},
      {"1/2の確率", "二分の一の確率"},
      {"2021-12-05", "二千二十一年十二月五日"},
  });
}

// A range of times whose end names the day or the part of it it falls in ("18:00-翌2:00") is said
// with から before that word; a dash before words with no time after them stays.
TEST(JapaneseGrammars, RangesOfTimesIntoTheNextDay) {
  for (const char* dash : {"-", "\u2013", "\u2014", "\u301C"}) {
    for (const char* day : {"翌", "翌日", "翌朝", "深夜", "夜"}) {
      for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
               {"18:00", "2:00"}, {"9:30", "1:15"}, {"22:00", "6:00"}, {"20:45", "12:00"}}) {
        const std::string written = from + dash + day + to;
        EXPECT_EQ(ja::normalize(written), ja::normalize(from) + "から" + day + ja::normalize(to)) << written;
      }
    }
  }
  EXPECT_EQ(ja::normalize("10:00-ごろ"), "十時-ごろ");
}

// A gem's weight in carats ("0.3ct"); words that begin with the same letters stay as written.
TEST(JapaneseGrammars, CaratsOfGems) {
  testing::expectUnitsAfterNumbers(ja::normalize, {{"ct", "カラット"}});
  for (const std::string word : {"ctrl", "cts", "CT"}) {
    EXPECT_EQ(ja::normalize("5" + word), ja::normalize("5") + word) << word;
  }
}

// The prefixed units of electronics, power and small masses: a milliohm is no metre beside an ohm
// sign.
TEST(JapaneseGrammars, PrefixedUnits) {
  testing::expectUnitsAfterNumbers(ja::normalize, {
                                   {"\u03A9", "オーム"}, {"k\u03A9", "キロオーム"}, {"M\u03A9", "メガオーム"}, {"m\u03A9", "ミリオーム"},
                                   {"\u2126", "オーム"}, {"m\u2126", "ミリオーム"}, {"m", "メートル"}, {"MW", "メガワット"}, {"GW", "ギガワット"},
                                   {"TWh", "テラワット時"}, {"kWp", "キロワットピーク"}, {"nF", "ナノファラッド"}, {"pF", "ピコファラッド"}, {"mH", "ミリヘンリー"},
                                   {"\u03BCH", "マイクロヘンリー"}, {"\u00B5H", "マイクロヘンリー"}, {"mT", "ミリテスラ"}, {"\u03BCg", "マイクログラム"},
                                   {"\u00B5g", "マイクログラム"}, {"\u03BCg/m\u00B3", "マイクログラム毎立方メートル"}});
}

// The signs of comparing and of about equal are said wherever they stand: before a number, between
// numbers or measures, between letters.
TEST(JapaneseGrammars, SignsOfComparing) {
  testing::expectSignsOfComparing(ja::normalize, {{"≥", "大なりイコール"}, {"≤", "小なりイコール"}, {"≈", "ニアリーイコール"}, {"≒", "ニアリーイコール"}});
}

// TEL and FAX, as contact lines write them, are said as their words, before a number or alone;
// words that begin or end with the same letters stay as written; a telephone sign before a number
// is said too.
TEST(JapaneseGrammars, ContactLineAbbreviations) {
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"TEL", "電話"}, {"Tel", "電話"}, {"tel", "電話"}, {"TEL.", "電話"}, {"Tel.", "電話"},
           {"FAX", "ファックス"}, {"Fax", "ファックス"}, {"fax", "ファックス"}}) {
    EXPECT_EQ(ja::normalize("管理棟 " + written + " 0555-12-3456"), "管理棟 " + said + " ゼロ五五五の一二の三四五六") << written;
    EXPECT_EQ(ja::normalize("お問い合わせ（" + written + "）"), "お問い合わせ（" + said + "）") << written;
  }
  for (const char* word : {"TELEVISION", "Television", "telnet", "Telstra", "HOTEL", "Hotel", "FAXES", "Faxon", "Telecom"}) {
    EXPECT_EQ(ja::normalize(std::string("詳細は") + word + "で"), std::string("詳細は") + word + "で") << word;
  }
  for (const char* sign : {"\u260E", "\u2121"}) {
    for (const char* gap : {"", " ", "："}) {
      EXPECT_EQ(ja::normalize(std::string(sign) + gap + "03-1234-5678"), std::string("電話") + gap + "ゼロ三の一二三四の五六七八") << sign << gap;
    }
  }
}

// A plus after letters before a number ("セットA+2", "12A+5") or before a measure ("5+12mm") is
// プラス, each plus of the chain it starts too; between bare numbers it is the equation's たす, and a
// plus that draws a grade ("A+ランク"), a name ("C++") or joins letters alone ("C+A") stays.
TEST(JapaneseGrammars, PlusChains) {
  const auto said = [](const std::string& text) { return ja::normalize(text); };
  for (const char* unit : {"mm", "kg", "cm", "ml", "A", "GB"}) {
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{5, 12}, {3, 250}, {10, 4}}) {
      const std::string x = std::to_string(a), measure = std::to_string(b) + unit;
      EXPECT_EQ(said(x + "+" + measure), said(x) + "プラス" + said(measure)) << measure;
      EXPECT_EQ(said(x + "+" + measure + "+" + x), said(x) + "プラス" + said(measure) + "プラス" + said(x)) << measure;
      EXPECT_EQ(said(x + "+" + std::to_string(b)), said(x) + "たす" + said(std::to_string(b))) << x;
    }
  }
  for (const char* letters : {"A", "B", "Ar", "XL"}) {
    const std::string l = letters;
    EXPECT_EQ(said("セット" + l + "+2"), "セット" + l + "プラス二") << l;
    EXPECT_EQ(said("セットC+" + l), "セットC+" + l) << l;
    EXPECT_EQ(said(l + "+ランク"), l + "+ランク") << l;
  }
  expectReadings({
      {"6mm+12A+6mm", "六ミリメートルプラス十二アンペアプラス六ミリメートル"},
      {"C++の本", "C++の本"},
      {"5+3=8", "五たす三イコール八"},
  });
}

// "腰〜腹サイズ", "東京〜大阪": a wave dash between two words of kanji or katakana is から, as
// between numbers; after or before hiragana or a long vowel mark it draws a sound out, and at the
// end or after an amount ("3名〜") it keeps its reading.
TEST(JapaneseGrammars, WaveDashBetweenWords) {
  const std::vector<std::string> words = {"腰", "東京", "北海道", "朝", "月曜", "サイズ", "テーブル", "大阪", "沖縄", "夜", "腹",
                                          "カタカナ"};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& a = words[i];
    const std::string& b = words[(i + 5) % words.size()];
    for (const std::string wave : {"〜", "～"}) {
      EXPECT_EQ(ja::normalize(a + wave + b), a + "から" + b) << a << b;
      EXPECT_EQ(ja::normalize("対象は" + a + wave + b + "です。"), "対象は" + a + "から" + b + "です。") << a << b;
      EXPECT_EQ(ja::normalize(a + wave + b + "サイズ"), a + "から" + b + "サイズ") << a << b;
      for (const std::string& kept : {a + wave, a + wave + "。", "すご" + wave + "い" + a, a + wave + "ね", "メーカー" + wave + a}) {
        EXPECT_EQ(ja::normalize(kept), kept) << kept;
      }
    }
  }
  expectReadings({
      {"3名〜", "三名から"},
      {"3〜4月", "三から四月"},
      {"10月中旬〜11月上旬", "十月中旬から十一月上旬"},
      {"12月19日〜23日(火〜土)", "十二月十九日から二十三日火曜日から土曜日"},
      {"サイズS〜L", "サイズSからL"},
  });
}

// Telephone numbers digit by digit with の between the groups; web addresses kept whole.
// A range of dates joined by a dash, in every written form of its ends (a full date, a month and
// day, a day of the same month, a month alone), is said with から and each end as a date.
TEST(JapaneseGrammars, RangesOfDates) {
  const auto said = [](const std::string& text) { return ja::normalize(text); };
  for (const std::string dash : {"-", "\u2013"}) {
    for (int month = 1; month <= 12; month += 5) {
      for (int day = 1; day <= 28; day += 9) {
        const std::string m = std::to_string(month), d = std::to_string(day), next = std::to_string(day + 1);
        const std::vector<std::pair<std::string, std::string>> ends = {
            {"2024年" + m + "月" + d + "日", m + "月" + next + "日"},
            {m + "月" + d + "日", m + "月" + next + "日"},
            {m + "月" + d + "日", next + "日"},
            {m + "月", std::to_string(month % 12 + 1) + "月"},
        };
        for (const auto& [from, to] : ends) {
          EXPECT_EQ(said("会議は" + from + dash + to + "です"), "会議は" + said(from) + "から" + said(to) + "です")
              << from << dash << to;
        }
      }
    }
  }
}

TEST(JapaneseGrammars, TelephoneNumbersAndAddresses) {
  expectReadings({
      {"電話は03-1234-5678です。", "電話はゼロ三の一二三四の五六七八です。"},
      {"090-1234-5678", "ゼロ九ゼロの一二三四の五六七八"},
      {"0120-123-456", "ゼロ一二ゼロの一二三の四五六"},
      {"(03) 1234-5678", "ゼロ三の一二三四の五六七八"},
      {"+81 3-1234-5678まで", "プラス八一の三の一二三四の五六七八まで"},
      {"+81 90-1234-5678", "プラス八一の九ゼロの一二三四の五六七八"},
      {"詳細はhttps://docs.example.jp/v2をご覧ください。",
       "詳細はhttpsコロンスラッシュスラッシュdocsドットexampleドットjpスラッシュv二をご覧ください。"},
      {"詳細はhttps://docs.example.jp/v2.",
       "詳細はhttpsコロンスラッシュスラッシュdocsドットexampleドットjpスラッシュv二."},
      {"Python 3.12を使っています", "Python 三点十二を使っています"},
      {"チケット#8812", "チケット八千八百十二番"},
  });
}

TEST(JapaneseGrammars, Times) {
  expectReadings({
      {"午後0時15分", "午後零時十五分"},
      {"3時15分前", "三時十五分前"},
      {"14:30", "十四時三十分"},
      {"03:04", "三時四分"},
      {"12:00", "十二時"},
      {"0:15:30", "零時十五分三十秒"},
      {"10:30am", "午前十時三十分"},
      {"9pm", "午後九時"},
      {"会議は14:00から16:30まで。", "会議は十四時から十六時三十分まで。"},
  });
}

// As in Chinese: a number right after a reading that ends in a number word is kept apart.
TEST(JapaneseGrammars, NumbersAfterAReadingThatEndsInANumberStayApart) {
  uint64_t x = 5;
  for (int i = 0; i < 40; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const std::string a = std::to_string(1 + (x >> 33) % 999);
    // From 2: a reading of 100 to 199 or 1000 to 1999 starts with 百 or 千, which a Chinese reading
    // that starts so multiplies (千米); those are left glued.
    std::string b = std::to_string(2 + (x >> 17) % 8);
    for (int digits = i % 4; digits > 0; --digits) b += std::to_string((x >> (20 + 4 * digits)) % 10);
    // Four digits after 万 are the rest of the number the writer wrote.
    const std::string after = b.size() == 4 ? ja::normalize(a + b + "人") : ja::normalize(a + "万") + "、" + ja::normalize(b + "人");
    EXPECT_EQ(ja::normalize(a + "万" + b + "人"), after) << a << b;
    EXPECT_EQ(ja::normalize(a + "円" + b + "人"), ja::normalize(a + "円") + ja::normalize(b + "人")) << a << b;
  }
}

// Three numbers or more joined by dashes are an address, said with の; digits named as a card's
// end or an extension are said one by one; a score with a one-digit side is said with 対.
TEST(JapaneseGrammars, NumbersNamedByTheirShape) {
  const char* digits[] = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  uint64_t x = 31;
  for (int i = 0; i < 30; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const std::string a = std::to_string(1 + (x >> 33) % 99), b = std::to_string(1 + (x >> 23) % 40),
                      c = std::to_string(1 + (x >> 13) % 30);
    EXPECT_EQ(ja::normalize("丸の内" + a + "-" + b + "-" + c),
              "丸の内" + ja::normalize(a) + "の" + ja::normalize(b) + "の" + ja::normalize(c)) << a << b << c;
    // Two numbers, the second larger, stay a range.
    const auto rising = [](const std::string& p, const std::string& q) {
      const int lo = std::min(std::stoi(p), std::stoi(q)), hi = std::max(std::stoi(p), std::stoi(q)) + (p == q);
      return std::make_pair(std::to_string(lo), std::to_string(hi));
    };
    const auto [from, to] = rising(a, b);
    EXPECT_EQ(ja::normalize(from + "-" + to + "ページ"), ja::normalize(from) + "から" + ja::normalize(to) + "ページ") << from << to;
    std::string code = std::to_string((x >> 20) % 10000);
    while (code.size() < 4) code = "0" + code;
    std::string spelled;
    for (const char d : code) spelled += digits[d - '0'];
    for (const char* cue : {"末尾", "内線"}) {
      EXPECT_EQ(ja::normalize(std::string(cue) + code + "です"), std::string(cue) + spelled + "です") << cue << code;
    }
    const std::string s = std::to_string((x >> 40) % 10);
    EXPECT_EQ(ja::normalize("スコアは" + a + ":" + s), "スコアは" + ja::normalize(a) + "対" + ja::normalize(s)) << a << s;
    // A dash between goals is 対 too, told by the score named before or the result after.
    const std::string goals = std::to_string((x >> 44) % 10);
    EXPECT_EQ(ja::normalize("スコアは" + s + "-" + goals + "です"),
              "スコアは" + ja::normalize(s) + "対" + ja::normalize(goals) + "です") << s << goals;
    for (const char* dash : {"-", "\u2013"}) {
      // The side that won or lost may stand between the score and its result; a half or a game
      // ended is a result too.
      for (const char* result : {"で勝った", "で負けた", "で逆転した", "でホームチームが勝ちました", "でブラジルを下した",
                                 "で日本が敗れた", "で日本代表が制した", "で終わった", "で折り返した", "で逃げ切った", "の勝利",
                                 "の敗戦"}) {
        EXPECT_EQ(ja::normalize("試合は" + s + dash + goals + result),
                  "試合は" + ja::normalize(s) + "対" + ja::normalize(goals) + result)
            << s << goals << result;
      }
    }
    // After a colon an ending tells the time it came at, no score.
    const std::string clock = std::to_string(10 + (x >> 48) % 14) + ":" + std::to_string(10 + (x >> 52) % 50);
    for (const char* ending : {"で終了しました", "で終わった", "で折り返した", "で電車を下りた", "で受付を終了"}) {
      EXPECT_EQ(ja::normalize("会議は" + clock + ending), "会議は" + ja::normalize(clock) + ending) << clock << ending;
    }
    // Every set of a match listed before its result or after the score's word.
    std::string sets, setsSaid;
    const char* comma = std::vector<const char*>{"、", "，", ", "}[i % 3];
    for (int k = 0, n = 2 + i % 4; k < n; ++k) {
      const std::string p = std::to_string((x >> (8 + 3 * k)) % 31), q = std::to_string((x >> (24 + 3 * k)) % 31);
      sets += (k ? comma : "") + p + "-" + q;
      setsSaid += (k ? comma : "") + ja::normalize(p) + "対" + ja::normalize(q);
    }
    for (const char* result : {"で勝利した", "で敗れた", "のストレート勝ち", "で落とした"}) {
      EXPECT_EQ(ja::normalize(sets + result), setsSaid + result) << sets << result;
    }
    for (const char* cue : {"スコアは", "セットカウント", "ゲームカウントは"}) {
      EXPECT_EQ(ja::normalize(cue + sets), cue + setsSaid) << cue << sets;
    }
    // Addresses listed stay addresses.
    EXPECT_EQ(ja::normalize("丸の内" + a + "-" + b + "-" + c + "、" + c + "-" + b + "-" + a),
              "丸の内" + ja::normalize(a) + "の" + ja::normalize(b) + "の" + ja::normalize(c) + "、" + ja::normalize(c) + "の" +
                  ja::normalize(b) + "の" + ja::normalize(a))
        << a << b << c;
    const auto [first, last] = rising(c, b);
    EXPECT_EQ(ja::normalize(first + "-" + last + "日で終わる"), ja::normalize(first) + "から" + ja::normalize(last) + "日で終わる")
        << first << last;
    // A range of what is counted stays one before a side and its result.
    EXPECT_EQ(ja::normalize(first + "-" + last + "人で日本が勝った"), ja::normalize(first) + "から" + ja::normalize(last) + "人で日本が勝った")
        << first << last;
  }
  // Shares of a hundred are a split; other fractions stay fractions.
  for (int a = 10; a <= 90; a += 9) {
    const std::string share = std::to_string(a) + "/" + std::to_string(100 - a);
    EXPECT_EQ(ja::normalize("比率は" + share), "比率は" + ja::normalize(std::to_string(a)) + "対" + ja::normalize(std::to_string(100 - a)));
  }
  EXPECT_EQ(ja::normalize("1/2"), "二分の一");
}

TEST(JapaneseGrammars, Money) {
  expectReadings({
      {"100円", "百円"},
      {"5万円", "五万円"},
      {"¥1,000", "千円"},
      {"$5", "五ドル"},
      {"-$5", "マイナス五ドル"},
      {"€5.5", "五点五ユーロ"},
      {"100 USD", "百ドル"},
      {"価格は1,980円（税込）です。", "価格は千九百八十円（税込）です。"},
  });
}

// Two amounts written with their currency's sign and joined by a dash ("¥100-¥200") are a range,
// から, as a wave dash joins them; a dash before a sign with no number after it stays.
TEST(JapaneseGrammars, RangesOfMoneyWithTheirSigns) {
  for (const char* sign : {"¥", "￥", "$", "€", "£"}) {
    for (const char* dash : {"-", "\u2013", "\uFF0D", "\u2014", "\u301C"}) {
      for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{{"100", "200"}, {"1,000", "2,500"}, {"5", "8.5"}}) {
        const std::string from = sign + a, to = sign + b, written = "価格は" + from + dash + to + "です";
        EXPECT_EQ(ja::normalize(written), "価格は" + ja::normalize(from) + "から" + ja::normalize(to) + "です") << written;
      }
    }
  }
  EXPECT_EQ(ja::normalize("5-$"), "五-$");
  // The sign before the first amount only: the currency is said once, after both (and once where
  // its word is written after the range too).
  for (const auto& [sign, word] : std::vector<std::pair<std::string, std::string>>{
           {"¥", "円"}, {"￥", "円"}, {"$", "ドル"}, {"€", "ユーロ"}, {"£", "ポンド"}}) {
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{{"100", "200"}, {"1,000", "2,500"}, {"3万", "5万"}, {"80", "9999"}}) {
      for (const char* dash : {"-", "\u2013", " - "}) {
        const std::string said = ja::normalize(a) + "から" + ja::normalize(b) + word;
        EXPECT_EQ(ja::normalize("価格は" + sign + a + dash + b + "です"), "価格は" + said + "です") << sign << a << dash << b;
        EXPECT_EQ(ja::normalize(sign + a + dash + b + word), said) << sign << a << dash << b;
      }
    }
  }
}

TEST(JapaneseGrammars, Measures) {
  expectReadings({
      {"昨日、2.3キロの魚を釣りました。", "昨日、二点三キロの魚を釣りました。"},
      {"25kg", "二十五キログラム"},
      {"3.5 km", "三点五キロメートル"},
      {"120m²", "百二十平方メートル"},
      {"-5℃", "マイナス五度"},
      {"100km/h", "百キロメートル毎時"},
      {"8GB", "八ギガバイト"},
      {"2024年に１５人が来た。3.5時間 I saw 15 cats.", "二千二十四年に十五人が来た。三点五時間 I saw 十五 cats."},
  });
}

// An are before the word it is counted per ("10a当たり") is アール; an "a" after a number elsewhere is
// a name's and stays, and the units that begin with an a's neighbours keep their readings.
TEST(JapaneseGrammars, AresCountedPer) {
  for (const char* number : {"1", "5", "10", "30", "250", "1,000", "1200"}) {
    for (const char* per : {"当たり", "あたり", "当り"}) {
      EXPECT_EQ(ja::normalize(std::string(number) + "a" + per), ja::normalize(number) + "アール" + per) << number << per;
    }
    for (const char* after : {"", "の畑", "を購入", "a当たり", "m当たり"}) {
      const std::string written = std::string(number) + "a" + after;
      EXPECT_EQ(ja::normalize(written).find("アール"), std::string::npos) << written;
    }
  }
  expectReadings({
      {"10a当たりの収量は約3tです。", "十アール当たりの収量は約三トンです。"},
      {"1ha当たり", "一ヘクタール当たり"},
      {"10A当たり", "十アンペア当たり"},
      {"Pixel 7aを購入", "Pixel 七aを購入"},
  });
}

// An amount and what it counts, a slash and the unit it is counted per: the unit is said first with
// あたり ("5,000円/月": 一か月あたり五千円), a number written with it said too ("198円/100g": 百グラムあたり
// 百九十八円); the slashes of units in letters, fractions and dates stay as they read.
TEST(JapaneseGrammars, AmountsPerUnit) {
  const auto icu = [](int64_t n) { return testing::spellOut("ja", "%spellout-numbering", n); };
  const std::vector<std::pair<std::string, std::string>> pers = {
      {"月", "一か月"}, {"ヶ月", "一か月"}, {"年", "一年"},     {"日", "一日"},     {"週", "一週間"},
      {"時間", "一時間"}, {"h", "一時間"}, {"人", "一人"},     {"回", "一回"},     {"件", "一件"},
      {"個", "一個"},   {"泊", "一泊"},   {"枚", "一枚"},     {"kg", "一キログラム"}, {"g", "一グラム"},
      {"㎡", "一平方メートル"}, {"ユーザー", "一ユーザー"}, {"GB", "一ギガバイト"}};
  const std::vector<std::string> counted = {"円", "人", "回", "件", "個", "時間", "本", "杯", "日"};
  std::vector<testing::Variant> v;
  uint64_t x = 17;
  for (int i = 0; i < 36; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const int64_t n = 1 + static_cast<int64_t>((x >> 33) % 99999);
    const auto& [per, perSaid] = pers[static_cast<size_t>(i) % pers.size()];
    const std::string& what = counted[static_cast<size_t>(i) % counted.size()];
    std::string written = std::to_string(n);
    if (i % 2 && n >= 1000) written.insert(written.size() - 3, ",");
    v.push_back({"per", written + what + "/" + per, perSaid + "あたり" + icu(n) + what});
    v.push_back({"per", "料金は" + written + what + "/" + per + "です。", "料金は" + perSaid + "あたり" + icu(n) + what + "です。"});
    const int64_t some = 2 + static_cast<int64_t>((x >> 20) % 500);
    v.push_back({"per", written + "円/" + std::to_string(some) + "g", icu(some) + "グラムあたり" + icu(n) + "円"});
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"1.5万円/月", "一か月あたり一点五万円"},
           {"時給1,200円/時", "時給一時間あたり千二百円"},
           {"3,000円/2名", "二名あたり三千円"},
           {"1000万円/年", "一年あたり一千万円"},
           {"3万円/人", "一人あたり三万円"},
           {"週3回", "週三回"},
           {"100km/h", "百キロメートル毎時"},
           {"1/2", "二分の一"},
           {"4/1(土)", "四月一日土曜日"},
           {"5,000円", "五千円"}}) {
    v.push_back({"per", written, said});
  }
  testing::expectVariants("ja", v, ja::normalize);
}

// Numbers joined by the signs of arithmetic: たす, ひく, かける, わる, イコール, with or without spaces,
// whole or with a point. A dash is a minus only in a sum or before an equals sign; elsewhere ranges,
// addresses and fractions keep their readings (a slash is always a fraction's).
TEST(JapaneseGrammars, EquationsSayTheirSigns) {
  const auto icu = [](int64_t n) { return testing::spellOut("ja", "%spellout-numbering", n); };
  const std::vector<std::pair<std::string, std::string>> signs = {
      {"+", "たす"}, {"-", "ひく"}, {"−", "ひく"}, {"×", "かける"}, {"*", "かける"}, {"÷", "わる"}, {"＋", "たす"}};
  std::vector<testing::Variant> v;
  testing::CasePicker pick{23};
  for (int i = 0; i < 32; ++i) {
    const int a = pick(1, 9999), b = pick(1, 999), c = pick(1, 9999);
    const auto& [sign, said] = signs[static_cast<size_t>(i) % signs.size()];
    const std::string gap = i % 3 == 0 ? " " : "";
    const std::string A = std::to_string(a), B = std::to_string(b), C = std::to_string(c);
    v.push_back({"equation", A + gap + sign + gap + B + gap + "=" + gap + C, icu(a) + said + icu(b) + "イコール" + icu(c)});
    v.push_back({"equation", "式は" + A + sign + B + "=" + C + "です。", "式は" + icu(a) + said + icu(b) + "イコール" + icu(c) + "です。"});
    v.push_back({"equation", A + "+" + B + sign + C, icu(a) + "たす" + icu(b) + said + icu(c)});
  }
  for (int i = 0; i < 8; ++i) {
    const int a = pick(3, 99), b = pick(3, 99), tenth = pick(1, 9);
    const std::string A = std::to_string(a), B = std::to_string(b);
    v.push_back({"equation", A + "." + std::to_string(tenth) + "+" + B + "=" + A,
                 icu(a) + "点" + icu(tenth) + "たす" + icu(b) + "イコール" + icu(a)});
    v.push_back({"equation", A + "+" + B, icu(a) + "たす" + icu(b)});
    // Neighbours that stay: a range (which rises), an address, a fraction, a product.
    const int lo = std::min(a, b), hi = std::max(a, b) + (a == b);
    v.push_back({"equation", std::to_string(lo) + "-" + std::to_string(hi) + "ページ", icu(lo) + "から" + icu(hi) + "ページ"});
    v.push_back({"equation", "丸の内" + A + "-" + B + "-" + std::to_string(tenth), "丸の内" + icu(a) + "の" + icu(b) + "の" + icu(tenth)});
    v.push_back({"equation", "1/" + std::to_string(tenth + 1), icu(tenth + 1) + "分の一"});
    v.push_back({"equation", A + "×" + B, icu(a) + "かける" + icu(b)});
  }
  testing::expectVariants("ja", v, ja::normalize);
}

// Forms of real text: spans on a stopwatch and places in a recording, cents of zero, powers written
// small, book and bank account numbers, blood pressures, rates per unit of time, an address's block
// and units of science and engineering; each beside the neighbour that keeps its old reading.
TEST(JapaneseGrammars, FormsOfRealText) {
  const auto icu = [](int64_t n) { return n == 0 ? std::string("零") : testing::spellOut("ja", "%spellout-numbering", n); };
  const std::vector<std::string> zero = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  const std::vector<std::string> point = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::vector<testing::Variant> v;
  testing::CasePicker pick{61};
  const auto seconds = [&](int s) { return s == 0 ? std::string() : icu(s) + "秒"; };
  for (int i = 0; i < 16; ++i) {
    const int minutes = pick(25, 99), m = pick(1, 59), s = pick(1, 59), tenth = pick(0, 9), h = pick(1, 9);
    v.push_back({"span", "通過は" + std::to_string(minutes) + ":" + two(s) + "でした。", "通過は" + icu(minutes) + "分" + seconds(s) + "でした。"});
    v.push_back({"span", "最速で" + std::to_string(m) + ":" + two(s) + "." + std::to_string(tenth) + "だった",
                 "最速で" + icu(m) + "分" + icu(s) + "秒" + point[static_cast<size_t>(tenth)] + "だった"});
    v.push_back({"span", "[00:" + two(m) + ":" + two(s) + "] 冒頭", "[" + icu(m) + "分" + seconds(s) + "] 冒頭"});
    v.push_back({"span", "[0" + std::to_string(h) + ":" + two(m) + ":" + two(s) + "] 質問",
                 "[" + icu(h) + "時間" + icu(m) + "分" + seconds(s) + "] 質問"});
    v.push_back({"span", "会議は" + std::to_string(h + 10) + ":" + two(m) + "から", "会議は" + icu(h + 10) + "時" + icu(m) + "分から"});
  }
  for (int i = 0; i < 12; ++i) {
    const int yen = pick(3, 99999), base = pick(2, 99), power = pick(2, 30);
    v.push_back({"money", "合計¥" + std::to_string(yen) + ".00です。", "合計" + icu(yen) + "円です。"});
    static const char* small[] = {"\xE2\x81\xB0", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3", "\xE2\x81\xB4",
                                  "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7", "\xE2\x81\xB8", "\xE2\x81\xB9"};
    std::string raised;
    for (const char d : std::to_string(power)) raised += small[d - '0'];
    v.push_back({"power", "約" + std::to_string(base) + raised + "です", "約" + icu(base) + "の" + icu(power) + "乗です"});
    v.push_back({"power", "約6.02×10" + raised + "です", "約六点零二かける十の" + icu(power) + "乗です"});
    const std::string account = std::to_string(pick(1000000, 9999999));
    v.push_back({"account", "振込先：普通 " + account, "振込先：普通 " + testing::digitsSaid(account, zero)});
    const std::string isbn = "978-4-" + std::to_string(pick(10, 99)) + "-" + std::to_string(pick(100000, 999999)) + "-" + std::to_string(pick(0, 9));
    std::string isbnDigits;
    for (const char c : isbn) {
      if (c != '-') isbnDigits += c;
    }
    v.push_back({"isbn", "ISBN " + isbn, "ISBN " + testing::digitsSaid(isbnDigits, zero)});
    const int high = pick(100, 180), low = pick(50, 99);
    v.push_back({"pressure", "血圧は" + std::to_string(high) + "/" + std::to_string(low) + "mmHgでした。",
                 "血圧は" + icu(high) + "の" + icu(low) + "ミリメートル水銀柱でした。"});
    const int from = pick(40, 120), to = pick(121, 200);
    const char* per = std::vector<const char*>{"分", "秒", "時間", "日"}[static_cast<size_t>(i) % 4];
    v.push_back({"rate", "目標は" + std::to_string(from) + "〜" + std::to_string(to) + "拍/" + per + "です。",
                 "目標は" + icu(from) + "から" + icu(to) + "拍毎" + per + "です。"});
    const int block = pick(1, 30);
    v.push_back({"address", "千代田" + std::to_string(block) + "-" + std::to_string(block), "千代田" + icu(block) + "の" + icu(block)});
  }
  for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
           {"kPa", "キロパスカル"}, {"bit", "ビット"}, {"bpm", "ビーピーエム"}, {"PS", "馬力"}, {"mmHg", "ミリメートル水銀柱"},
           {"mmol/L", "ミリモル毎リットル"}, {"Wh", "ワット時"}, {"kΩ", "キロオーム"}}) {
    const int n = pick(3, 999);
    v.push_back({"measure", "約" + std::to_string(n) + unit + "です", "約" + icu(n) + said + "です"});
  }
  v.push_back({"range", "0-100km/h加速", "ゼロから百キロメートル毎時加速"});
  v.push_back({"range", "3-5ページ", "三から五ページ"});
  testing::expectVariants("ja", v, ja::normalize);
}

// Whole numbers read as ICU's words (below 千万, where both leave out the one before 千).
TEST(JapaneseGrammars, CardinalsReadAsIcuSpellsThem) {
  for (const int64_t n : testing::sampleNumbers(1200, 300, 10'000'000, 5)) {
    std::string icu = testing::spellOut("ja", "%spellout-numbering", n);
    if (n == 0) icu = "零";
    EXPECT_EQ(ja::normalize(std::to_string(n)), icu) << n;
  }
}

// A slash between numbers is a fraction where a writer means one, else a month and a day, or two
// numbers with the slash said.
TEST(JapaneseGrammars, FractionsAndSlashes) {
  for (int denominator = 2; denominator <= 99; denominator += 7) {
    for (const int numerator : {1, denominator - 1, denominator + 1}) {
      const std::string written = std::to_string(numerator) + "/" + std::to_string(denominator);
      const std::string over = ja::normalize(std::to_string(denominator)) + "分の" + ja::normalize(std::to_string(numerator));
      const std::string date = ja::normalize(std::to_string(numerator)) + "月" + ja::normalize(std::to_string(denominator)) + "日";
      const std::string apart =
          ja::normalize(std::to_string(numerator)) + "スラッシュ" + ja::normalize(std::to_string(denominator));
      const auto kind = testing::slashPairKind(numerator, denominator);
      EXPECT_EQ(ja::normalize(written), kind == testing::SlashPair::kFraction   ? over
                                        : kind == testing::SlashPair::kMonthDay ? date
                                                                                : apart)
          << written;
    }
  }
  expectReadings({
      {"1/100", "百分の一"},
      {"3/1000", "千分の三"},
      {"101/104 キー互換", "百一スラッシュ百四 キー互換"},
      {"24/7", "二十四スラッシュ七"},
  });
}

// Real text: versions are said number by number.
TEST(JapaneseGrammars, RealText) {
  expectReadings({
      {"Python 3.10.2をインストールする", "Python 三点十点二をインストールする"},
      {"iOS 16.4.1 にアップデート", "iOS 十六点四点一 にアップデート"},
      {"バージョン1.2.3", "バージョン一点二点三"},
      {"(2004-12-03)", "(二千四年十二月三日)"},
  });
}


// Sentences of the kind a meeting-notes application speaks, in the forms writers use (prices,
// dates, times, ranges, versions, telephone numbers, measures, ordinals, large numbers, addresses,
// percentages, fractions, money with cents, amounts per unit): each read whole and right.
TEST(JapaneseGrammars, MeetingNotesSentences) {
  const std::vector<std::pair<const char*, const char*>> sentences = {
      {"今期の予算は12,500円です。",
       "今期の予算は一万二千五百円です。"},
      {"売上は4.5%増えて320万円になりました。",
       "売上は四点五パーセント増えて三百二十万円になりました。"},
      {"会議は2025年3月4日の10:30からです。",
       "会議は二千二十五年三月四日の十時三十分からです。"},
      {"12月15日までに提出してください。",
       "十二月十五日までに提出してください。"},
      {"チケットは1枚4,500円です。",
       "チケットは一枚四千五百円です。"},
      {"お問い合わせは03-1234-5678までお願いします。",
       "お問い合わせはゼロ三の一二三四の五六七八までお願いします。"},
      {"携帯は090-1234-5678です。",
       "携帯はゼロ九ゼロの一二三四の五六七八です。"},
      {"サーバーのメモリは64GBです。",
       "サーバーのメモリは六十四ギガバイトです。"},
      {"通信速度は平均150Mbpsでした。",
       "通信速度は平均百五十メガビット毎秒でした。"},
      {"会議は午後2時から4時までです。",
       "会議は午後二時から四時までです。"},
      {"締め切りは6月3日から6月17日に延びました。",
       "締め切りは六月三日から六月十七日に延びました。"},
      {"約1,250人が登録しました。",
       "約千二百五十人が登録しました。"},
      {"毎週2.5kgのコーヒーが必要です。",
       "毎週二点五キログラムのコーヒーが必要です。"},
      {"バージョン3.14.2をリリースしました。",
       "バージョン三点十四点二をリリースしました。"},
      {"気温は-5℃まで下がりました。",
       "気温はマイナス五度まで下がりました。"},
      {"彼女は10kmを48分で走りました。",
       "彼女は十キロメートルを四十八分で走りました。"},
      {"月額980円、年額9,800円です。",
       "月額九百八十円、年額九千八百円です。"},
      {"2023年に15,000台を出荷しました。",
       "二千二十三年に一万五千台を出荷しました。"},
      {"会議は1時間45分続きました。",
       "会議は一時間四十五分続きました。"},
      {"目標は稼働率99.9%です。",
       "目標は稼働率九十九点九パーセントです。"},
      {"ファイルサイズは3.5MBです。",
       "ファイルサイズは三点五メガバイトです。"},
      {"NH123便は13:45に出発します。",
       "NH百二十三便は十三時四十五分に出発します。"},
      {"注文番号は20231105です。",
       "注文番号は二ゼロ二三一一ゼロ五です。"},
      {"金利は年6.25%です。",
       "金利は年六点二五パーセントです。"},
      {"土地は縦120m、横80mです。",
       "土地は縦百二十メートル、横八十メートルです。"},
      {"遅延が250ミリ秒から80ミリ秒に減りました。",
       "遅延が二百五十ミリ秒から八十ミリ秒に減りました。"},
      {"バスは7:05に出て8:50に着きます。",
       "バスは七時五分に出て八時五十分に着きます。"},
      {"参加者は120人中87人でした。",
       "参加者は百二十人中八十七人でした。"},
      {"請求額は合計10,450円でした。",
       "請求額は合計一万四百五十円でした。"},
      {"2019年から2021年にかけてコストが30%上がりました。",
       "二千十九年から二千二十一年にかけてコストが三十パーセント上がりました。"},
      {"投票は7対2でした。",
       "投票は七対二でした。"},
      {"利益率は約18.5%です。",
       "利益率は約十八点五パーセントです。"},
      {"時速120kmで走りました。",
       "時速百二十キロメートルで走りました。"},
      {"6時間ごとに5mlを加えます。",
       "六時間ごとに五ミリリットルを加えます。"},
      {"チームは8人から23人に増えました。",
       "チームは八人から二十三人に増えました。"},
      {"倉庫の広さは5万平方メートルです。",
       "倉庫の広さは五万平方メートルです。"},
      {"2,300件のレビューで平均4.8点です。",
       "二千三百件のレビューで平均四点八点です。"},
      {"ローンは3,000万円、30年です。",
       "ローンは三千万円、三十年です。"},
      {"彼女は1990年7月14日生まれです。",
       "彼女は千九百九十年七月十四日生まれです。"},
      {"第3四半期の売上は1.2億円でした。",
       "第三四半期の売上は一点二億円でした。"},
      {"電話は+81 3 1234 5678です。",
       "電話はプラス八一の三の一二三四の五六七八です。"},
      {"部屋番号は1808です。",
       "部屋番号は千八百八です。"},
      {"会議室は3階です。",
       "会議室は三階です。"},
      {"10〜15人を採用する予定です。",
       "十から十五人を採用する予定です。"},
      {"第5回の大会です。",
       "第五回の大会です。"},
      {"手数料は0.5%です。",
       "手数料は零点五パーセントです。"},
      {"夜8時までに返信してください。",
       "夜八時までに返信してください。"},
      {"3.5時間かかりました。",
       "三点五時間かかりました。"},
      {"ユーザーは1,024人です。",
       "ユーザーは千二十四人です。"},
      {"気温は20〜25度です。",
       "気温は二十から二十五度です。"},
      {"12月31日が最終日です。",
       "十二月三十一日が最終日です。"},
      {"あと2週間あります。",
       "あと二週間あります。"},
      {"参加費は¥3,000です。",
       "参加費は三千円です。"},
      {"距離は約1.5kmです。",
       "距離は約一点五キロメートルです。"},
      {"今回が第1回目の会議です。",
       "今回が第一回目の会議です。"},
      {"五万千五百人が参加しました。",
       "五万千五百人が参加しました。"},
      {"価格は1個200円です。",
       "価格は一個二百円です。"},
      {"午前9時半に集合です。",
       "午前九時半に集合です。"},
  };
  for (const auto& [written, spoken] : sentences) EXPECT_EQ(ja::normalize(written), spoken) << written;
}


// Digits named as an order, a booking or another code are said one by one; a word written after a
// number that starts with a number's character ("四半期") is no number and needs no pause.
TEST(JapaneseGrammars, DigitsAfterANamingWordAndWordsAfterNumbers) {
  const std::vector<std::string> said = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  const std::vector<std::string> cues = {"注文番号", "予約番号", "受付番号", "会員番号", "追跡番号", "お客様番号"};
  const std::vector<std::string> links = {"", "は", ":"};
  uint64_t x = 31;
  for (int i = 0; i < 36; ++i) {
    const std::string digits = testing::randomDigits(x, 2, 12);
    const std::string spoken = testing::digitsSaid(digits, said);
    const std::string cue = cues[static_cast<size_t>(i) % cues.size()] + links[static_cast<size_t>(i / 6) % links.size()];
    EXPECT_EQ(ja::normalize(cue + digits + "です。"), cue + spoken + "です。") << cue << digits;
  }
  for (const char* word : {"四半期", "一部", "二人", "十分"}) {
    for (int n = 1; n <= 12; ++n) {
      const std::string number = std::to_string(n);
      EXPECT_EQ(ja::normalize("第" + number + word), "第" + ja::normalize(number) + word) << n << word;
    }
  }
}

// A short number dialled after "#" ("#7119", "#8000") is said key by key after a word of calling,
// before a call, and wherever four digits stand after the sign; after a noun written against the
// sign, and with fewer digits, "#" before a number stays its 番.
TEST(JapaneseGrammars, DialledNumbersAfterTheNumberSign) {
  const std::vector<std::string> said = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"救急相談は", "へ。"},           {"迷ったら", "に電話してください。"}, {"電話相談", "をご利用ください。"},
      {"ダイヤル", "で受け付けます。"}, {"夜間は", "までお電話ください。"},   {"相談窓口：", "（年中無休）"}};
  uint64_t x = 7119;
  for (int i = 0; i < 24; ++i) {
    const std::string digits = std::to_string(1 + static_cast<int>(testing::randomDigits(x, 1, 1)[0] - '0') % 9) +
                               testing::randomDigits(x, 2 + i % 2, 2 + i % 2);
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    EXPECT_EQ(ja::normalize(before + "#" + digits + after),
              before + "シャープ" + testing::digitsSaid(digits, said) + after)
        << digits;
  }
  const std::vector<std::pair<std::string, std::string>> bare = {
      {"", "は子ども医療電話相談です。"}, {"救急安心センター事業（", "）"}, {"迷ったら", "！"},
      {"大人は", "、子どもは"},           {"警察の相談は「", "」"},         {"", ""}};
  for (int i = 0; i < 12; ++i) {
    const std::string digits = std::to_string(1 + static_cast<int>(testing::randomDigits(x, 1, 1)[0] - '0') % 9) +
                               testing::randomDigits(x, 3, 3);
    const auto& [before, after] = bare[static_cast<size_t>(i) % bare.size()];
    EXPECT_EQ(ja::normalize(before + "#" + digits + after),
              before + "シャープ" + testing::digitsSaid(digits, said) + after)
        << digits;
    EXPECT_EQ(ja::normalize("チケット#" + digits + "を"), "チケット" + ja::normalize(digits) + "番を") << digits;
  }
  expectReadings({{"チケット#8812", "チケット八千八百十二番"},
                  {"#5の選手", "五番の選手"},
                  {"整理番号#123。", "整理番号百二十三番。"},
                  {"#7119", "シャープ七一一九"},
                  {"#12345", "一万二千三百四十五番"},
                  {"#8000は", "シャープ八千は"},
                  {"相談は#8000へ", "相談はシャープ八千へ"}});
}

// Variants of the cases of the number, date and time classes: whole numbers and ordinals of every
// magnitude, decimals with signs and the words writers put after them, fractions in every written
// form, times of every hour with the words around them, dates in every layout, era and range,
// each alone and in a sentence.
TEST(JapaneseGrammars, VariantsOfTheClassCases) {
  // ICU's words for each group of four digits; a group of a thousand and more before a scale word
  // keeps its one ("一千万"), where ICU says 千.
  const auto words = [](int64_t n) {
    if (n == 0) return std::string("零");
    static const char* kScales[] = {"", "万", "億", "兆"};
    std::string out;
    for (int level = 3; level >= 0; --level) {
      int64_t scale = 1;
      for (int i = 0; i < level; ++i) scale *= 10000;
      const int64_t group = n / scale % 10000;
      if (group == 0) continue;
      if (level > 0 && group >= 1000 && group < 2000) out += "一";
      out += testing::spellOut("ja", "%spellout-numbering", group) + kScales[level];
    }
    return out;
  };
  const auto said = [](int64_t n) { return n == 0 ? std::string("零") : testing::spellOut("ja", "%spellout-numbering", n); };
  const std::vector<std::string> digit = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  uint64_t x = 43;
  const auto pick = [&](int64_t least, int64_t most) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return least + static_cast<int64_t>((x >> 11) % static_cast<uint64_t>(most - least + 1));
  };
  const auto number = [&](int digits) {
    std::string text = std::to_string(pick(1, 9));
    for (int d = 1; d < digits; ++d) text += pick(0, 2) == 0 ? std::to_string(pick(0, 9)) : (pick(0, 1) ? "0" : "1");
    return std::stoll(text);
  };
  std::vector<testing::Variant> v;
  for (int i = 0; i < 48; ++i) {
    const int64_t n = number(1 + i % 12);
    const std::string w = std::to_string(n), spoken = words(n);
    v.push_back({"cardinal", w, spoken});
    v.push_back({"cardinal", "-" + w, "マイナス" + spoken});
    v.push_back({"cardinal", "兵士" + w + "人を派遣する", "兵士" + spoken + "人を派遣する"});
    v.push_back({"cardinal", w + "円分の株式を買った", spoken + "円分の株式を買った"});
    v.push_back({"cardinal", "今年の収益は" + w + "になる", "今年の収益は" + spoken + "になる"});
    v.push_back({"cardinal", "年収益は" + w + "だそうだ。", "年収益は" + spoken + "だそうだ。"});
    // "143万9307", "3億500万": the scale words between the groups, four digits after the last.
    const int64_t low = n % 10000, middle = n / 10000 % 10000, high = n / 100000000;
    if (n >= 10000 && n < 100000000 && low >= 1000) {
      v.push_back({"cardinal", "従業員は" + std::to_string(n / 10000) + "万" + std::to_string(low) + "人", "従業員は" + spoken + "人"});
    }
    if (high > 0 && middle > 0 && (low >= 1000 || low == 0)) {
      v.push_back({"cardinal", std::to_string(high) + "億" + std::to_string(middle) + "万" + (low ? std::to_string(low) : "") + "円",
                   spoken + "円"});
    }
    v.push_back({"ordinal", "第" + w, "第" + spoken});
    v.push_back({"ordinal", w + "番目", spoken + "番目"});
    v.push_back({"ordinal", "第" + w + "回の会議", "第" + spoken + "回の会議"});
    v.push_back({"ordinal", "列の" + w + "番目の人。", "列の" + spoken + "番目の人。"});
  }
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"この本は", "センチの厚さです。"}, {"1リットルで", "キロ走ります。"}, {"彼の体重は", "キログラムです。"},
      {"昨日、", "キロの魚を釣りました。"}, {"つまり", "時間続きました。"}, {"最低気温は", "度でした。"},
      {"評価は", "ポイントでした。"},      {"斜面は", "度の傾斜があります。"}};
  for (int i = 0; i < 48; ++i) {
    const int64_t whole = i % 6 == 0 ? 0 : number(1 + i % 5);
    std::string fraction;
    for (int d = static_cast<int>(pick(1, 4)); d > 0; --d) fraction += std::to_string(pick(0, 9));
    const std::string w = std::to_string(whole) + "." + fraction;
    const std::string spoken = words(whole) + "点" + testing::digitsSaid(fraction, digit);
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string beforeSaid = before == "1リットルで" ? "一リットルで" : before;
    v.push_back({"decimal", w, spoken});
    v.push_back({"decimal", "-" + w, "マイナス" + spoken});
    v.push_back({"decimal", before + w + after, beforeSaid + spoken + after});
    v.push_back({"decimal", before + "-" + w + after, beforeSaid + "マイナス" + spoken + after});
    // Ranges of decimals and of percentages, with a dash, an en dash or a wave dash.
    const int64_t from = pick(0, 999), to = from + pick(1, 99);
    const std::string tenths = std::to_string(pick(1, 9));
    const std::string dash = i % 3 == 0 ? "-" : i % 3 == 1 ? "–" : "〜";
    const std::string range = std::to_string(from) + "." + tenths + dash + std::to_string(to) + ".5";
    const std::string rangeSaid = words(from) + "点" + digit[static_cast<size_t>(std::stoi(tenths))] + "から" + words(to) + "点五";
    v.push_back({"decimal", "重さは" + range + "kgです。", "重さは" + rangeSaid + "キログラムです。"});
    v.push_back({"decimal", range + "万円", rangeSaid + "万円"});
    v.push_back({"decimal", "上昇率は" + std::to_string(from) + "%" + dash + std::to_string(to) + "%の見込み",
                 "上昇率は" + words(from) + "パーセントから" + words(to) + "パーセントの見込み"});
  }
  for (int i = 0; i < 40; ++i) {
    const int64_t denominator = i % 5 == 4 ? 100 : pick(2, 99);
    int64_t numerator = testing::meantNumerator(pick(1, std::min<int64_t>(denominator - 1, denominator >= 10 ? 99 : 9)), denominator);
    // Shares of a hundred ("60/40") are a split.
    if (numerator + denominator == 100) --numerator;
    const std::string a = std::to_string(numerator), b = std::to_string(denominator);
    const std::string spoken = said(denominator) + "分の" + said(numerator);
    const std::string root = said(denominator) + "分のルート" + said(numerator);
    const int64_t whole = pick(1, 20);
    const std::string whole_ = std::to_string(whole);
    v.push_back({"fraction", a + "/" + b, spoken});
    v.push_back({"fraction", "-" + a + "/" + b, "マイナス" + spoken});
    v.push_back({"fraction", b + "分の" + a, spoken});
    v.push_back({"fraction", "-" + b + "分の" + a, "マイナス" + spoken});
    v.push_back({"fraction", "-√" + b + "分の" + a, "マイナスルート" + spoken});
    v.push_back({"fraction", whole_ + "荷" + a + "/" + b, said(whole) + "荷" + spoken});
    v.push_back({"fraction", "-" + whole_ + "荷" + a + "/" + b, "マイナス" + said(whole) + "荷" + spoken});
    v.push_back({"fraction", whole_ + "と" + a + "/" + b, said(whole) + "と" + spoken});
    v.push_back({"fraction", whole_ + "荷√" + a + "/" + b, said(whole) + "荷" + root});
    // A whole number spaced from its fraction is joined by と, as said ("33 1/3回転").
    v.push_back({"mixed", whole_ + " " + a + "/" + b, said(whole) + "と" + spoken});
    v.push_back({"mixed", "レコードは" + whole_ + " " + a + "/" + b + "回転で、",
                 "レコードは" + said(whole) + "と" + spoken + "回転で、"});
    v.push_back({"mixed", "約" + whole_ + " " + a + "/" + b + "。", "約" + said(whole) + "と" + spoken + "。"});
    v.push_back({"fraction", "全体の" + a + "/" + b + "が賛成した。", "全体の" + spoken + "が賛成した。"});
    // "4.6/5": a numerator with a point.
    v.push_back({"fraction", "満足度は" + a + ".5/" + b + "です。", "満足度は" + said(denominator) + "分の" + said(numerator) + "点五です。"});
  }
  for (int i = 0; i < 48; ++i) {
    const int64_t h = pick(0, 24), m = pick(1, 59), twelve = pick(0, 12), h2 = pick(0, 23), m2 = pick(1, 59);
    const std::string hw = std::to_string(h), mw = std::to_string(m), tw = std::to_string(twelve);
    const std::string hs = said(h) + "時", ms = said(m) + "分";
    v.push_back({"time", hw + "時" + mw + "分", hs + ms});
    v.push_back({"time", hw + "時", hs});
    v.push_back({"time", hw + "時" + mw + "分前", hs + ms + "前"});
    v.push_back({"time", hw + "時" + mw + "分過ぎ", hs + ms + "過ぎ"});
    v.push_back({"time", hw + "時半", hs + "半"});
    v.push_back({"time", hw + "時頃", hs + "頃"});
    v.push_back({"time", "午前" + tw + "時" + mw + "分", "午前" + said(twelve) + "時" + ms});
    v.push_back({"time", "午後" + tw + "時", "午後" + said(twelve) + "時"});
    v.push_back({"time", "午後" + tw + "時台", "午後" + said(twelve) + "時台"});
    v.push_back({"time", "今晩" + tw + "時" + mw + "分", "今晩" + said(twelve) + "時" + ms});
    v.push_back({"time", hw + "時" + mw + "分から" + std::to_string(h2) + "時" + std::to_string(m2) + "分",
                 hs + ms + "から" + said(h2) + "時" + said(m2) + "分"});
    v.push_back({"time", "会議は" + hw + "時" + mw + "分に始まる。", "会議は" + hs + ms + "に始まる。"});
  }
  const std::vector<std::string> weekdays = {"月", "火", "水", "木", "金", "土", "日"};
  const std::vector<std::string> eras = {"令和", "平成", "昭和", "大正", "明治"};
  const std::vector<std::string> parts = {"中", "初旬", "中旬", "下旬", "末", "半ば", "上旬"};
  const auto two = [](int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  for (int i = 0; i < 40; ++i) {
    const int64_t y = pick(1868, 2099), m = pick(1, 12), d = pick(1, 28), m2 = pick(1, 12), d2 = d + pick(1, 3);
    const std::string yw = std::to_string(y), mw = std::to_string(m), dw = std::to_string(d), d2w = std::to_string(d2);
    const std::string ys = said(y) + "年", ms = said(m) + "月", ds = said(d) + "日";
    const std::string day = weekdays[static_cast<size_t>(i) % weekdays.size()];
    v.push_back({"date", yw + "/" + two(m) + "/" + two(d), ys + ms + ds});
    v.push_back({"date", yw + "年" + mw + "月" + dw + "日", ys + ms + ds});
    v.push_back({"date", yw + "年" + mw + "月", ys + ms});
    v.push_back({"date", yw + "年", ys});
    v.push_back({"date", mw + "月" + dw + "日", ms + ds});
    v.push_back({"date", yw + "年" + mw + "月" + dw + "日(" + day + ")", ys + ms + ds + day + "曜日"});
    v.push_back({"date", mw + "月" + dw + "日（" + day + "）", ms + ds + day + "曜日"});
    v.push_back({"date", dw + "日" + day + "曜日", ds + day + "曜日"});
    v.push_back({"date", mw + "月" + parts[static_cast<size_t>(i) % parts.size()], ms + parts[static_cast<size_t>(i) % parts.size()]});
    v.push_back({"date", yw + "年" + mw + "月末", ys + ms + "末"});
    const int64_t decade = pick(186, 209) * 10;
    v.push_back({"date", std::to_string(decade) + "年代", said(decade) + "年代"});
    v.push_back({"date", std::to_string(decade % 100) + "年代", said(decade % 100) + "年代"});
    const std::string era = eras[static_cast<size_t>(i) % eras.size()];
    const int64_t ey = pick(2, 45);
    v.push_back({"date", era + std::to_string(ey) + "年", era + said(ey) + "年"});
    v.push_back({"date", era + std::to_string(ey) + "年" + mw + "月" + dw + "日", era + said(ey) + "年" + ms + ds});
    v.push_back({"date", era + "元年" + mw + "月", era + "元年" + ms});
    v.push_back({"date", era + std::to_string(ey) + "〜" + std::to_string(ey + 2) + "年", era + said(ey) + "から" + said(ey + 2) + "年"});
    const int64_t short_year = pick(10, 30);
    v.push_back({"date", std::to_string(short_year) + "年上半期", said(short_year) + "年上半期"});
    v.push_back({"date", std::to_string(short_year) + "年" + mw + "月" + dw + "日", said(short_year) + "年" + ms + ds});
    v.push_back({"date", mw + "月" + dw + "日〜" + d2w + "日", ms + ds + "から" + said(d2) + "日"});
    v.push_back({"date", mw + "月" + dw + "〜" + d2w + "日", ms + said(d) + "から" + said(d2) + "日"});
    v.push_back({"date", mw + "月" + dw + "日から" + std::to_string(m2) + "月" + d2w + "日まで",
                 ms + ds + "から" + said(m2) + "月" + said(d2) + "日まで"});
    v.push_back({"date", mw + "月〜" + std::to_string(m2) + "月", ms + "から" + said(m2) + "月"});
    v.push_back({"date", yw + "〜" + std::to_string(y + 10) + "年予測", said(y) + "から" + said(y + 10) + "年予測"});
    v.push_back({"date", "今月" + dw + "日、" + d2w + "日", "今月" + ds + "、" + said(d2) + "日"});
    v.push_back({"date", "先月" + dw + "〜" + d2w + "日", "先月" + said(d) + "から" + said(d2) + "日"});
    v.push_back({"date", "再来週" + dw + "日", "再来週" + ds});
    v.push_back({"date", mw + "月と" + std::to_string(m2) + "月", ms + "と" + said(m2) + "月"});
  }
  testing::expectVariants("ja", v, ja::normalize);
}


// The shapes beside the classes' cases: every currency sign the grammar knows (full-width ones too)
// before an amount grouped with ASCII or full-width commas; every unit with and without a space,
// signed and in products; dates written with hyphens, slashes and dots and months and days with a
// slash among the words that tell a date; times joined by every dash; durations with padded
// minutes; offsets of time zones; scale words between comma groups; ratios; numbers dialled in
// groups, postal codes; codes.
TEST(JapaneseGrammars, ShapesBesideTheClassCases) {
  const auto said = [](int64_t n) { return n == 0 ? std::string("零") : testing::spellOut("ja", "%spellout-numbering", n); };
  // Below 億: a thousands group before 万 keeps its one ("一千万").
  const auto words = [&](int64_t n) {
    if (n < 10000) return said(n);
    const int64_t high = n / 10000, low = n % 10000;
    return (high >= 1000 && high < 2000 ? "一" : "") + said(high) + "万" + (low ? said(low) : "");
  };
  const std::vector<std::string> digit = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  uint64_t x = 73;
  const auto pick = [&](int64_t least, int64_t most) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return least + static_cast<int64_t>((x >> 11) % static_cast<uint64_t>(most - least + 1));
  };
  const auto amount = [&](int digits) {
    std::string text = std::to_string(pick(1, 9));
    for (int d = 1; d < digits; ++d) text += std::to_string(pick(0, 9));
    return std::stoll(text);
  };
  const auto grouped = [](int64_t n, const std::string& separator) { return testing::groupedThousands(n, separator); };
  const auto wide = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += c >= '0' && c <= '9' ? std::string{'\xEF', '\xBC', static_cast<char>(0x90 + c - '0')} : std::string(1, c);
    return out;
  };
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::vector<std::string>, std::string>> currencies = {
      {{"¥", "￥", "JPY"}, "円"},   {{"$", "＄", "US$", "USD"}, "ドル"}, {{"€", "EUR"}, "ユーロ"},
      {{"£", "￡", "GBP"}, "ポンド"}, {{"₩", "￦", "KRW"}, "ウォン"},      {{"CNY", "RMB"}, "元"},
      {{"HK$", "HKD"}, "香港ドル"}, {{"A$", "AUD"}, "豪ドル"},           {{"C$", "CAD"}, "カナダドル"},
      {{"₹", "INR"}, "ルピー"},     {{"CHF"}, "スイスフラン"}};
  for (const auto& [signs, spoken] : currencies) {
    for (const auto& sign : signs) {
      const int64_t n = amount(static_cast<int>(pick(4, 7)));
      const std::string comma = pick(0, 1) ? "," : "，";
      v.push_back({"money", "合計" + sign + grouped(n, comma) + "です。", "合計" + words(n) + spoken + "です。"});
      const int64_t cents = pick(10, 99);
      v.push_back({"money", sign + std::to_string(n) + "." + std::to_string(cents),
                   words(n) + "点" + said(cents / 10) + said(cents % 10) + spoken});
    }
  }
  // A currency's word written again after a sign's amount is said once, and it is the word written
  // that is said ("$100香港ドル"); a sign glued to the word before it and spaced from its amount is
  // read with the amount ("価格￥ 399").
  for (const auto& [signs, spoken] : currencies) {
    for (const auto& sign : signs) {
      const int64_t n = amount(static_cast<int>(pick(3, 6)));
      const std::string& other = currencies[static_cast<size_t>(pick(0, static_cast<int64_t>(currencies.size()) - 1))].second;
      v.push_back({"money", "請求額：" + sign + grouped(n, ",") + spoken + "（税込）", "請求額：" + words(n) + spoken + "（税込）"});
      v.push_back({"money", sign + wide(grouped(n, "，")) + other, words(n) + other});
      v.push_back({"money", "価格" + sign + " " + std::to_string(n) + "。", "価格" + words(n) + spoken + "。"});
    }
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> units = {
      {{"mm"}, "ミリメートル"}, {{"cm"}, "センチメートル"}, {{"m"}, "メートル"}, {{"km"}, "キロメートル"},
      {{"nm"}, "ナノメートル"}, {{"μm", "µm"}, "マイクロメートル"}, {{"mg"}, "ミリグラム"}, {{"g"}, "グラム"},
      {{"kg"}, "キログラム"}, {{"t"}, "トン"}, {{"ml", "mL"}, "ミリリットル"}, {{"l", "L"}, "リットル"},
      {{"cc"}, "シーシー"}, {{"m²", "m2"}, "平方メートル"}, {{"km²", "km2"}, "平方キロメートル"},
      {{"cm²", "cm2"}, "平方センチメートル"}, {{"m³", "m3"}, "立方メートル"}, {{"cm³", "cm3"}, "立方センチメートル"},
      {{"ha"}, "ヘクタール"}, {{"h", "hr"}, "時間"}, {{"min"}, "分"}, {{"s", "sec"}, "秒"}, {{"ms"}, "ミリ秒"},
      {{"km/h"}, "キロメートル毎時"}, {{"m/s"}, "メートル毎秒"}, {{"°C", "℃"}, "度"}, {{"°F", "℉"}, "華氏度"},
      {{"mi"}, "マイル"}, {{"ft"}, "フィート"}, {{"yd"}, "ヤード"}, {{"lb", "lbs"}, "ポンド"}, {{"oz"}, "オンス"},
      {{"V"}, "ボルト"}, {{"W"}, "ワット"}, {{"kW"}, "キロワット"}, {{"kWh"}, "キロワット時"},
      {{"mA"}, "ミリアンペア"}, {{"mAh"}, "ミリアンペア時"}, {{"Hz"}, "ヘルツ"}, {{"kHz"}, "キロヘルツ"},
      {{"MHz"}, "メガヘルツ"}, {{"GHz"}, "ギガヘルツ"}, {{"KB", "kB"}, "キロバイト"}, {{"MB"}, "メガバイト"},
      {{"GB"}, "ギガバイト"}, {{"TB"}, "テラバイト"}, {{"kbps"}, "キロビット毎秒"}, {{"Mbps"}, "メガビット毎秒"},
      {{"Gbps"}, "ギガビット毎秒"}, {{"kcal"}, "キロカロリー"}, {{"cal"}, "カロリー"}, {{"hPa"}, "ヘクトパスカル"},
      {{"dB"}, "デシベル"}};
  const std::vector<std::string> dashes = {"-", "–", "—", "～", "〜", "~"};
  for (const auto& [spellings, spoken] : units) {
    for (const auto& unit : spellings) {
      const int64_t n = amount(static_cast<int>(pick(1, 4))), m = amount(static_cast<int>(pick(1, 4)));
      const std::string space = pick(0, 1) ? " " : "";
      v.push_back({"measure", "約" + std::to_string(n) + space + unit + "。", "約" + words(n) + spoken + "。"});
      const int64_t tenth = pick(1, 9);
      v.push_back({"measure", "-" + std::to_string(n) + "." + std::to_string(tenth) + unit, "マイナス" + words(n) + "点" + said(tenth) + spoken});
      v.push_back({"measure", std::to_string(n) + unit + "×" + std::to_string(m) + unit, words(n) + spoken + "かける" + words(m) + spoken});
    }
  }
  for (int i = 0; i < 8; ++i) {
    const int64_t a = amount(static_cast<int>(pick(1, 3))), b = amount(static_cast<int>(pick(1, 3)));
    v.push_back({"cardinal", std::to_string(a) + " × " + std::to_string(b), said(a) + "かける" + said(b)});
  }
  // Dates in every numeric layout, in brackets and quotes too.
  for (const char* mark : {"-", "/", "."}) {
    for (int i = 0; i < 4; ++i) {
      const int64_t y = pick(1990, 2099), m = pick(1, 12), d = pick(1, 28);
      const std::string two_m = (m < 10 ? "0" : "") + std::to_string(m), two_d = (d < 10 ? "0" : "") + std::to_string(d);
      v.push_back({"date", "「" + std::to_string(y) + mark + two_m + mark + two_d + "」まで",
                   "「" + said(y) + "年" + said(m) + "月" + said(d) + "日」まで"});
    }
  }
  // Months and days with a slash, told a date by the words around them.
  for (const char* before : {"期限：", "締切：", "締め切り", "〆切", "日付：", "予定日", "発売日", "日時："}) {
    const int64_t m = pick(1, 12), d = pick(1, 31);
    v.push_back({"date", std::string("（") + before + std::to_string(m) + "/" + std::to_string(d) + "）",
                 std::string("（") + before + said(m) + "月" + said(d) + "日）"});
  }
  for (const char* after : {"予定", "締切", "発売", "開始", "開催", "公開", "以降", "以前", "頃", "ごろ", "当日", "着", "発", "午後"}) {
    const int64_t m = pick(1, 12), d = pick(1, 31);
    v.push_back({"date", "新機能は" + std::to_string(m) + "/" + std::to_string(d) + after,
                 "新機能は" + said(m) + "月" + said(d) + "日" + after});
  }
  // Elsewhere a slash between numbers is a fraction still.
  v.push_back({"fraction", "進捗は3/4まで", "進捗は四分の三まで"});
  v.push_back({"fraction", "約11/20の票", "約二十分の十一の票"});
  // Times joined by every dash and wave; durations with padded minutes.
  for (const std::string& dash : dashes) {
    const int64_t h = pick(0, 22), m = pick(1, 59);
    const std::string mm = (m < 10 ? "0" : "") + std::to_string(m);
    v.push_back({"time", "会議は" + std::to_string(h) + ":" + mm + dash + std::to_string(h + 1) + ":00です。",
                 "会議は" + said(h) + "時" + said(m) + "分から" + said(h + 1) + "時です。"});
  }
  for (int m = 1; m <= 9; ++m) {
    const int64_t h = pick(1, 30);
    v.push_back({"time", std::to_string(h) + "時間0" + std::to_string(m) + "分で完走", said(h) + "時間" + said(m) + "分で完走"});
    v.push_back({"time", std::to_string(h) + "分0" + std::to_string(m) + "秒", said(h) + "分" + said(m) + "秒"});
  }
  // Offsets of time zones.
  for (int h = 0; h <= 14; ++h) {
    const std::string zone = h % 2 ? "UTC" : "GMT";
    v.push_back({"time", "時間帯：" + zone + "+" + std::to_string(h) + "、", "時間帯：" + zone + "プラス" + said(h) + "、"});
    v.push_back({"time", zone + "-" + std::to_string(h) + ":00", zone + "マイナス" + said(h)});
  }
  // Scale words between groups written with commas; ratios with a side of three digits or more.
  for (int i = 0; i < 12; ++i) {
    const int64_t high = amount(static_cast<int>(pick(1, 3))), low = amount(4);
    v.push_back({"cardinal", "約" + std::to_string(high) + "億" + grouped(low, ",") + "万人",
                 "約" + said(high) + "億" + (low >= 1000 && low < 2000 ? "一" : "") + said(low) + "万人"});
    const int64_t side = amount(static_cast<int>(pick(3, 6)));
    v.push_back({"cardinal", "縮尺1:" + std::to_string(side), "縮尺一対" + words(side)});
  }
  // Numbers dialled in groups after the word that names them, postal codes.
  for (const char* cue : {"会議ID：", "会議ID", "ミーティングID：", "会議番号", "暗証番号：", "予約番号は"}) {
    const std::string a = testing::randomDigits(x, 3, 4), b = testing::randomDigits(x, 3, 4), c = testing::randomDigits(x, 3, 4);
    v.push_back({"telephone", std::string(cue) + a + " " + b + " " + c + "。",
                 std::string(cue) + testing::digitsSaid(a, digit) + "の" + testing::digitsSaid(b, digit) + "の" +
                     testing::digitsSaid(c, digit) + "。"});
  }
  for (int i = 0; i < 6; ++i) {
    const std::string a = testing::randomDigits(x, 3, 3), b = testing::randomDigits(x, 4, 4);
    const std::string read = testing::digitsSaid(a, digit) + "の" + testing::digitsSaid(b, digit);
    v.push_back({"telephone", "〒" + a + "-" + b + " 東京都", "郵便番号" + read + " 東京都"});
    v.push_back({"telephone", "郵便番号は〒" + a + "-" + b + "です。", "郵便番号は" + read + "です。"});
    v.push_back({"telephone", "郵便番号：" + a + "-" + b, "郵便番号：" + read});
  }
  // Telephone numbers with the exchange in parentheses, or with the exchange and the line run on;
  // alcohol by volume, its letters unsaid.
  for (int i = 0; i < 8; ++i) {
    const std::string area = "0" + testing::randomDigits(x, 1, 3), exchange = testing::randomDigits(x, 2, 4),
                      line = testing::randomDigits(x, 4, 4), run = testing::randomDigits(x, 6, 8);
    v.push_back({"telephone", "電話" + area + "(" + exchange + ")" + line + "まで",
                 "電話" + testing::digitsSaid(area, digit) + "の" + testing::digitsSaid(exchange, digit) + "の" +
                     testing::digitsSaid(line, digit) + "まで"});
    v.push_back({"telephone", "お問い合わせは" + area + "-" + run + "へ",
                 "お問い合わせは" + testing::digitsSaid(area, digit) + "の" + testing::digitsSaid(run, digit) + "へ"});
    const int whole = static_cast<int>(pick(5, 16)), tenth = static_cast<int>(pick(1, 9));
    const std::string vol = std::vector<std::string>{"%vol", "% vol.", "% Vol"}[static_cast<size_t>(pick(0, 2))];
    v.push_back({"percent", "アルコール分" + std::to_string(whole) + "." + std::to_string(tenth) + vol + "です",
                 "アルコール分" + said(whole) + "点" + said(tenth) + "パーセントです"});
  }
  // A hyphen closing a price is unsaid; one an amount follows makes a range.
  for (int i = 0; i < 8; ++i) {
    const int thousands = static_cast<int>(pick(1, 99)), rest = static_cast<int>(pick(0, 999));
    std::string tail = std::to_string(rest);
    while (tail.size() < 3) tail = "0" + tail;
    const std::string yen = std::to_string(thousands) + "," + tail;
    v.push_back({"money", "定価¥" + yen + "-(税込)", "定価" + said(thousands * 1000 + rest) + "円(税込)"});
    v.push_back({"money", "¥" + yen + "-¥" + std::to_string(thousands + 1) + ",000",
                 said(thousands * 1000 + rest) + "円から" + said((thousands + 1) * 1000) + "円"});
    v.push_back({"money", "予算は¥" + std::to_string(thousands) + "〜" + std::to_string(thousands + 5) + "です",
                 "予算は" + said(thousands) + "から" + said(thousands + 5) + "円です"});
  }
  v.push_back({"stays", "音量は20% volumeで", "音量は二十パーセント volumeで"});
  // Codes of capitals and hyphenated digit groups, and letters with four digits or more.
  for (int i = 0; i < 8; ++i) {
    const std::string caps = std::string(1, static_cast<char>('A' + pick(0, 25))) + static_cast<char>('A' + pick(0, 25));
    const std::string a = testing::randomDigits(x, 1, 5), b = testing::randomDigits(x, 1, 5);
    v.push_back({"code", "番号：" + caps + "-" + a + "-" + b,
                 "番号：" + caps + testing::digitsSaid(a, digit) + "の" + testing::digitsSaid(b, digit)});
    const std::string low = "pass" + testing::randomDigits(x, 4, 8);
    v.push_back({"code", "パスワードは" + low + "です", "パスワードはpass" + testing::digitsSaid(low.substr(4), digit) + "です"});
  }
  testing::expectVariants("ja", v, ja::normalize);
}

// The words around numbers that decide how they read: a version after a product or a version
// word, before 版 and listed or in a range after another, a plus sign, every dash of a range,
// units in one square character, words ending in 点.
TEST(JapaneseGrammars, WordsAroundNumbers) {
  const auto said = [](int64_t n) { return n == 0 ? std::string("零") : testing::spellOut("ja", "%spellout-numbering", n); };
  uint64_t x = 8;
  const auto pick = [&](int64_t least, int64_t most) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return least + static_cast<int64_t>((x >> 11) % static_cast<uint64_t>(most - least + 1));
  };
  std::vector<testing::Variant> v;
  // "3.12" after a product: 三点十二.
  const auto version = [&]() {
    const int64_t major = pick(1, 20), minor = pick(1, 30);
    return std::pair{std::to_string(major) + "." + std::to_string(minor), said(major) + "点" + said(minor)};
  };
  for (const char* product : {"Python ", "iOS ", "バージョン", "バージョン "}) {
    const auto [first, firstSaid] = version();
    const auto [second, secondSaid] = version();
    v.push_back({"version", std::string(product) + first + "に更新。", std::string(product) + firstSaid + "に更新。"});
    v.push_back({"version", std::string(product) + first + "と" + second, std::string(product) + firstSaid + "と" + secondSaid});
    for (const char* dash : {"-", "〜", "～", "~"}) {
      v.push_back({"version", std::string(product) + first + dash + second + "に対応",
                   std::string(product) + firstSaid + "から" + secondSaid + "に対応"});
    }
  }
  {
    const auto [written, spoken] = version();
    v.push_back({"version", "新しい" + written + "版", "新しい" + spoken + "版"});
  }
  // A plus before a number where a minus would be a sign is プラス.
  for (const char* plus : {"+", "＋"}) {
    const int64_t n = pick(1, 40);
    v.push_back({"measure", std::string("前年比") + plus + std::to_string(n) + "%。", "前年比プラス" + said(n) + "パーセント。"});
    v.push_back({"measure", std::string("気温は") + plus + std::to_string(n) + "℃", "気温はプラス" + said(n) + "度"});
  }
  // Every dash and wave between two numbers of a range.
  for (const char* dash : {"-", "–", "—", "‐", "‑", "‒", "－", "~", "～", "〜"}) {
    const int64_t from = pick(3, 9), to = from + pick(1, 20);
    v.push_back({"range", std::to_string(from) + dash + std::to_string(to) + "ページ", said(from) + "から" + said(to) + "ページ"});
    const int64_t low = pick(11, 99) * 1000, high = low + pick(1, 50) * 1000;
    v.push_back({"range", "月給" + std::to_string(low) + dash + std::to_string(high) + "円", "月給" + said(low) + "から" + said(high) + "円"});
  }
  // A unit written as one square character.
  for (const auto& [sign, unit] : std::vector<std::pair<std::string, std::string>>{
           {"㎡", "平方メートル"}, {"㎢", "平方キロメートル"}, {"㎠", "平方センチメートル"}, {"㎥", "立方メートル"},
           {"㎜", "ミリメートル"}, {"㎝", "センチメートル"}, {"㎞", "キロメートル"}, {"㎏", "キログラム"},
           {"㎎", "ミリグラム"}, {"㎖", "ミリリットル"}, {"ℓ", "リットル"}, {"㏄", "シーシー"}, {"㎐", "ヘルツ"},
           {"㎓", "ギガヘルツ"}, {"㎾", "キロワット"}, {"㏈", "デシベル"}, {"㏊", "ヘクタール"}, {"㍱", "ヘクトパスカル"}}) {
    const int64_t n = pick(3, 999);
    v.push_back({"measure", "面積は" + std::to_string(n) + sign + "、", "面積は" + said(n) + unit + "、"});
  }
  // A word passed through as written that ends in 点 is no number: no pause after it.
  for (const char* word : {"勝ち点", "得点", "満点", "合計点", "地点", "時点"}) {
    const int64_t n = pick(3, 99);
    v.push_back({"cardinal", std::string(word) + std::to_string(n) + "で", std::string(word) + said(n) + "で"});
  }
  testing::expectVariants("ja", v, ja::normalize);
}

// Text of other registers, written for this check and never fitted: e-mails, chat messages,
// minutes with headings and bullets, calendar invitations and transcripts with speakers, with the
// marks real writers use (full-width digits, commas and signs, curly quotes and corner brackets,
// every dash, no-break and narrow no-break spaces, ellipses, brackets, line breaks).
TEST(JapaneseGrammars, TextOfOtherRegisters) {
  const std::vector<std::pair<const char*, const char*>> texts = {
      {"田中様\nいつもお世話になっております。次回の打ち合わせは１２月１８日（木）１５時からでお願いいたします。",
       "田中様\nいつもお世話になっております。次回の打ち合わせは十二月十八日木曜日十五時からでお願いいたします。"},
      {"お見積り金額は￥１，２８０，０００（税込）です。", "お見積り金額は百二十八万円（税込）です。"},
      {"ご請求額：¥45,800円", "ご請求額：四万五千八百円"},
      {"資料は第２版をお送りします。", "資料は第二版をお送りします。"},
      {"締め切りは2026年1月15日（木）17:00です。", "締め切りは二千二十六年一月十五日木曜日十七時です。"},
      {"お問い合わせ：03-1234-5678（平日9:00～18:00）",
       "お問い合わせ：ゼロ三の一二三四の五六七八（平日九時から十八時）"},
      {"携帯：090-1234-5678までご連絡ください。", "携帯：ゼロ九ゼロの一二三四の五六七八までご連絡ください。"},
      {"郵便番号は〒100-0001です。", "郵便番号は一ゼロゼロのゼロゼロゼロ一です。"},
      {"添付ファイルは全部で３点です。", "添付ファイルは全部で三点です。"},
      {"ご注文番号：A-2025-0042", "ご注文番号：A二ゼロ二五のゼロゼロ四二"},
      {"明日10時でいい？", "明日十時でいい？"},
      {"ごめん、5分遅れる🙏", "ごめん、五分遅れる🙏"},
      {"了解！駅の２番出口で", "了解！駅の二番出口で"},
      {"チケット１枚３，５００円だって", "チケット一枚三千五百円だって"},
      {"今１５：３０だよ", "今十五時三十分だよ"},
      {"あと1時間くらいかかるかも…", "あと一時間くらいかかるかも…"},
      {"気温－２℃、寒すぎ", "気温マイナス二度、寒すぎ"},
      {"URLはこちら→https://example.jp/event?id=7",
       "URLはこちら→httpsコロンスラッシュスラッシュexampleドットjpスラッシュeventクエスチョンidイコール七"},
      {"Wi-Fiのパスワード：abc12345", "Wi-Fiのパスワード：abc一二三四五"},
      {"それ、v3.2で直ってるよ", "それ、v三点二で直ってるよ"},
      {"■ 議事録（2025年11月6日）", "■ 議事録（二千二十五年十一月六日）"},
      {"・出席者：８名", "・出席者：八名"},
      {"・議題１：第４四半期の売上目標（３億円）", "・議題一：第四四半期の売上目標（三億円）"},
      {"・議題２：新サービスのリリース日（12/1予定）", "・議題二：新サービスのリリース日（十二月一日予定）"},
      {"・議題３：コストを10％～15％削減", "・議題三：コストを十パーセントから十五パーセント削減"},
      {"- 次回：11月13日（木）10:00–11:00", "- 次回：十一月十三日木曜日十時から十一時"},
      {"1. 予算案の承認", "一. 予算案の承認"},
      {"2. 第3期の採用計画（5名）", "二. 第三期の採用計画（五名）"},
      {"決定事項：広告費を20%増やす。", "決定事項：広告費を二十パーセント増やす。"},
      {"担当：佐藤（期限：11/20）", "担当：佐藤（期限：十一月二十日）"},
      {"【宿題】各自、A4で２ページ以内にまとめる。", "【宿題】各自、A四で二ページ以内にまとめる。"},
      {"件名：定例会議\n日時：2025年12月22日（月）14:00〜15:30\n場所：本社5階 第2会議室",
       "件名：定例会議\n日時：二千二十五年十二月二十二日月曜日十四時から十五時三十分\n場所：本社五階 第二会議室"},
      {"開始：午前9時30分", "開始：午前九時三十分"},
      {"リマインダー：開始の10分前", "リマインダー：開始の十分前"},
      {"時間帯：UTC+9", "時間帯：UTCプラス九"},
      {"毎週火曜日 18:00", "毎週火曜日 十八時"},
      {"会議ID：987 654 321", "会議ID：九八七の六五四の三二一"},
      {"司会：それでは第１部を始めます。", "司会：それでは第一部を始めます。"},
      {"佐藤：売上は前年比１２０％でした。", "佐藤：売上は前年比百二十パーセントでした。"},
      {"鈴木：えっと、3,000万円くらいですかね…", "鈴木：えっと、三千万円くらいですかね…"},
      {"田中：（笑）それは2019年の話ですよ。", "田中：（笑）それは二千十九年の話ですよ。"},
      // A recording's place in brackets is a span from its start, no time of day.
      {"[00:05:12] 山田：はい、聞こえます。", "[五分十二秒] 山田：はい、聞こえます。"},
      {"Q：何人くらい来ますか？\nA：50～60人です。", "Q：何人くらい来ますか？\nA：五十から六十人です。"},
      {"彼は「価格は200〜300円です」と言った。", "彼は「価格は二百から三百円です」と言った。"},
      {"“第5条”によると、有給休暇は年10日です。", "“第五条”によると、有給休暇は年十日です。"},
      {"重さは約2.5 kg、容積は0.3 m³です。", "重さは約二点五キログラム、容積は零点三立方メートルです。"},
      {"距離は約12 km、車で20分ほど。", "距離は約十二キロメートル、車で二十分ほど。"},
      {"温度範囲：-20°C～50°C", "温度範囲：マイナス二十度から五十度"},
      {"比率は３：２です。", "比率は三対二です。"},
      {"２０２５年度決算", "二千二十五年度決算"},
      {"売上高は前年比８．５％増", "売上高は前年比八点五パーセント増"},
      {"電話：(03) 6234-5678", "電話：ゼロ三の六二三四の五六七八"},
      {"面積は150平方メートル（約45坪）です。", "面積は百五十平方メートル（約四十五坪）です。"},
      {"最高速度は120km/h。", "最高速度は百二十キロメートル毎時。"},
      {"価格は＄１，２９９です。", "価格は千二百九十九ドルです。"},
      {"応募者は1.2万人、合格率は約5%。", "応募者は一点二万人、合格率は約五パーセント。"},
      {"「2025-12-31」までに提出してください。", "「二千二十五年十二月三十一日」までに提出してください。"},
      {"フリーダイヤル0120-123-456", "フリーダイヤルゼロ一二ゼロの一二三の四五六"},
      {"10〜12ページに詳細があります。", "十から十二ページに詳細があります。"},
      {"42.195kmを3時間05分で走った。", "四十二点一九五キロメートルを三時間五分で走った。"},
      {"価格が¥980から¥780に下がった。", "価格が九百八十円から七百八十円に下がった。"},
      {"ユーザー数は5,000,000人を突破。", "ユーザー数は五百万人を突破。"},
      {"重さ189g、画面は6.1インチ。", "重さ百八十九グラム、画面は六点一インチ。"},
      {"３人で、１人2,000円ずつ。", "三人で、一人二千円ずつ。"},
      {"第３位は大阪でした。", "第三位は大阪でした。"},
      {"時刻：午前９：３０", "時刻：午前九時三十分"},
      {"音量を50%くらいにして。", "音量を五十パーセントくらいにして。"},
      {"残高：￥0.01", "残高：零点零一円"},
      {"会議は15:00—16:00です。", "会議は十五時から十六時です。"},
      {"約1/3が賛成した。", "約三分の一が賛成した。"},
      {"人口は約1億2,500万人。", "人口は約一億二千五百万人。"},
      {"重さは2.5\u00A0kgで、容積は3\u00A0m³です。", "重さは二点五キログラムで、容積は三立方メートルです。"},
      {"会議時間：10:00\u202F–\u202F11:30", "会議時間：十時から十一時三十分"},
      {"気温：-5\u202F℃～3\u202F℃", "気温：マイナス五度から三度"},
      {"・予算：¥120,000\n・締切：12月31日\n・担当：佐藤", "・予算：十二万円\n・締切：十二月三十一日\n・担当：佐藤"},
      {"Ｑ３の売上は２，５００万円。", "Ｑ三の売上は二千五百万円。"},
      {"参加者：（約）３０名", "参加者：（約）三十名"},
      {"「12月5日」までに提出してください……", "「十二月五日」までに提出してください……"},
      {"価格は【¥1,980】から", "価格は【千九百八十円】から"},
  };
  for (const auto& [written, spoken] : texts) EXPECT_EQ(ja::normalize(written), spoken) << written;
}

// Sentences mixed from every kind of token: each read whole, no digit or sign left, no word doubled.
TEST(JapaneseGrammars, MixturesOfTokensReadWhole) {
  const testing::MixtureWords pool = {{"会議", "私たちは", "予算は", "約", "今日", "ご注意", "報告では", "価格"},
       {"kg", "km", "cm", "℃", "GB", "ml", "m²", "km/h", "キロ", "個"},
       {"円", "ドル", "ユーロ", "ポンド", "キログラム", "キロメートル", "センチメートル", "度", "ミリリットル"}};
  EXPECT_EQ(testing::checkMixtures("ja", ja::normalize, pool, 3000), 0);
}

// More sentences of a meeting's notes, written for this check and never fitted: prices, dates,
// times, ranges (dash, en dash, wave dash, tilde), versions, telephone numbers, addresses,
// measures, ordinals, large numbers, abbreviations, web and e-mail addresses, percentages,
// scores and durations, each read whole.
TEST(JapaneseGrammars, FreshMeetingNotesSentences) {
  const std::vector<std::pair<const char*, const char*>> sentences = {
      {"新しいサーバーの見積もりは128,000円です。", "新しいサーバーの見積もりは十二万八千円です。"},
      {"次の定例会は2026年1月8日15時からです。", "次の定例会は二千二十六年一月八日十五時からです。"},
      {"金曜日の17:30までに資料を送ってください。", "金曜日の十七時三十分までに資料を送ってください。"},
      {"プロジェクトの期間は3〜6か月です。", "プロジェクトの期間は三から六か月です。"},
      {"アプリ2.3.1でログインの問題が直りました。", "アプリ二点三点一でログインの問題が直りました。"},
      {"お問い合わせは0120-123-456までお電話ください。",
       "お問い合わせはゼロ一二ゼロの一二三の四五六までお電話ください。"},
      {"本社の住所は東京都千代田区丸の内1-9-1です。", "本社の住所は東京都千代田区丸の内一の九の一です。"},
      {"スーツケースの重さは23.5kgでした。", "スーツケースの重さは二十三点五キログラムでした。"},
      {"彼は大会で第2位になりました。", "彼は大会で第二位になりました。"},
      {"日本の人口は約124000000人です。", "日本の人口は約一億二千四百万人です。"},
      {"今期のKPIは85%達成しました。", "今期のKPIは八十五パーセント達成しました。"},
      {"会議のリンクはhttps://meet.example.jp/j/123です。",
       "会議のリンクはhttpsコロンスラッシュスラッシュmeetドットexampleドットjpスラッシュjスラッシュ一二三です。"},
      {"ご質問はsupport@example.jpまでお送りください。",
       "ご質問はsupportアットマークexampleドットjpまでお送りください。"},
      {"コンバージョン率は2.1%から3.4%に上がりました。",
       "コンバージョン率は二点一パーセントから三点四パーセントに上がりました。"},
      {"昨夜の試合は3-2で勝ちました。", "昨夜の試合は三対二で勝ちました。"},
      {"全体の手続きには約45分かかります。", "全体の手続きには約四十五分かかります。"},
      {"第1フェーズの予算は350万円です。", "第一フェーズの予算は三百五十万円です。"},
      {"エアコンを26℃に設定してください。", "エアコンを二十六度に設定してください。"},
      {"今回のイベントには1,200人の社員が参加しました。", "今回のイベントには千二百人の社員が参加しました。"},
      {"来週水曜日（3/18）にレビューを行います。", "来週水曜日（三月十八日）にレビューを行います。"},
      {"四半期の売上は前年比12.8%増でした。", "四半期の売上は前年比十二点八パーセント増でした。"},
      {"このノートパソコンの画面は15.6インチです。", "このノートパソコンの画面は十五点六インチです。"},
      {"第4四半期に3つのバージョンをリリースします。", "第四四半期に三つのバージョンをリリースします。"},
      {"担当の田中さんの携帯は090-1234-5678です。", "担当の田中さんの携帯はゼロ九ゼロの一二三四の五六七八です。"},
      {"サーバーのCPU使用率が95%に達しました。", "サーバーのCPU使用率が九十五パーセントに達しました。"},
      {"データベースをMySQL 5.7から8.0にアップグレードします。",
       "データベースをMySQL 五点七から八点零にアップグレードします。"},
      {"会議は9:30から11:45までです。", "会議は九時三十分から十一時四十五分までです。"},
      {"2024年にシリーズAで5000万ドルを調達しました。", "二千二十四年にシリーズAで五千万ドルを調達しました。"},
      {"契約期間は2025年7月1日から2027年6月30日までです。",
       "契約期間は二千二十五年七月一日から二千二十七年六月三十日までです。"},
      {"このファイルは2.4MBです。", "このファイルは二点四メガバイトです。"},
      {"オフィスの面積は180m²です。", "オフィスの面積は百八十平方メートルです。"},
      {"3日以内に返信してください。", "三日以内に返信してください。"},
      {"今年3回目の取締役会は来月開かれます。", "今年三回目の取締役会は来月開かれます。"},
      {"新システムは最大10000人の同時接続に対応します。", "新システムは最大一万人の同時接続に対応します。"},
      {"割引後の価格は$39.99です。", "割引後の価格は三十九点九九ドルです。"},
      {"純利益率は-2.5%でした。", "純利益率はマイナス二点五パーセントでした。"},
      {"空港までは約35kmで、車で40分です。", "空港までは約三十五キロメートルで、車で四十分です。"},
      {"2030年にはユーザー数が1.5億人に達する見込みです。", "二千三十年にはユーザー数が一点五億人に達する見込みです。"},
      {"第12回年次総会は大阪で開催されます。", "第十二回年次総会は大阪で開催されます。"},
      {"送料は1kgあたり850円です。", "送料は一キログラムあたり八百五十円です。"},
      {"夜8時からオンライン会議があります。", "夜八時からオンライン会議があります。"},
      {"平均応答時間は120msです。", "平均応答時間は百二十ミリ秒です。"},
      {"レポートは3000字以内にまとめてください。", "レポートは三千字以内にまとめてください。"},
      {"2ページ目の表を修正してください。", "二ページ目の表を修正してください。"},
      {"毎年5%の社員が離職しています。", "毎年五パーセントの社員が離職しています。"},
      {"会議は午後2時30分に始まります。", "会議は午後二時三十分に始まります。"},
      {"締め切りは12月15日（月）です。", "締め切りは十二月十五日月曜日です。"},
      {"気温は-3℃まで下がりました。", "気温はマイナス三度まで下がりました。"},
      {"参加費は一人3,000円です。", "参加費は一人三千円です。"},
      {"平成31年4月30日に退任しました。", "平成三十一年四月三十日に退任しました。"},
      {"新規ユーザーは約3.2万人で、前月比15%増でした。",
       "新規ユーザーは約三点二万人で、前月比十五パーセント増でした。"},
      {"上昇率は5%〜8%の見込みです。", "上昇率は五パーセントから八パーセントの見込みです。"},
      {"予想気温は18〜25℃です。", "予想気温は十八から二十五度です。"},
      {"会議は3月4日〜5日に変更になりました。", "会議は三月四日から五日に変更になりました。"},
      {"2025/3/4までに提出してください。", "二千二十五年三月四日までに提出してください。"},
      {"v2.1のインストーラーをダウンロードしてください。", "v二点一のインストーラーをダウンロードしてください。"},
      {"本社の電話番号は+81 3-1234-5678です。", "本社の電話番号はプラス八一の三の一二三四の五六七八です。"},
      {"このプロジェクトの総投資額は2,500,000円です。", "このプロジェクトの総投資額は二百五十万円です。"},
      {"今回の資金調達額は1.8億ドルです。", "今回の資金調達額は一点八億ドルです。"},
      {"会議は10:00–11:30に行われます。", "会議は十時から十一時三十分に行われます。"},
      {"上半期の売上は¥3.6億でした。", "上半期の売上は三点六億円でした。"},
      {"彼は3時間25分で完走しました。", "彼は三時間二十五分で完走しました。"},
      {"株価は0.75%下落しました。", "株価は零点七五パーセント下落しました。"},
      {"この道路の制限速度は60km/hです。", "この道路の制限速度は六十キロメートル毎時です。"},
      {"今月の第3週からテストを始めます。", "今月の第三週からテストを始めます。"},
      {"予算は約€1,500です。", "予算は約千五百ユーロです。"},
      {"締め切りは2023年12月31日23:59です。", "締め切りは二千二十三年十二月三十一日二十三時五十九分です。"},
      {"荷物の重さは0.8kgです。", "荷物の重さは零点八キログラムです。"},
      {"進捗は3/4まで終わりました。", "進捗は四分の三まで終わりました。"},
      {"顧客満足度は92.5%に達しました。", "顧客満足度は九十二点五パーセントに達しました。"},
      {"午前10時〜午後3時まで営業しています。", "午前十時から午後三時まで営業しています。"},
      {"会議は10:30amに始まります。", "会議は午前十時三十分に始まります。"},
      {"2月29日は会社の創立記念日です。", "二月二十九日は会社の創立記念日です。"},
      {"従業員は1万2000人を超えました。", "従業員は一万二千人を超えました。"},
      {"令和7年度の予算案が発表されました。", "令和七年度の予算案が発表されました。"},
      {"午後3時半に3階の会議室で会いましょう。", "午後三時半に三階の会議室で会いましょう。"},
      {"大阪支社の電話番号は06-6123-4567です。", "大阪支社の電話番号はゼロ六の六一二三の四五六七です。"},
      {"新製品は5Gと4Kに対応しています。", "新製品はファイブジーと四Kに対応しています。"},
      {"お昼の12:00-13:00は休憩時間です。", "お昼の十二時から十三時は休憩時間です。"},
      {"誤差は±0.5mm以内です。", "誤差はプラスマイナス零点五ミリメートル以内です。"},
      {"システムをV3.0にアップグレードしました。", "システムをV三点零にアップグレードしました。"},
      {"1〜3位には賞金が出ます。", "一から三位には賞金が出ます。"},
      {"従業員数は2.3万人に達しました。", "従業員数は二点三万人に達しました。"},
      {"このパソコンはWindows 11です。", "このパソコンはWindows 十一です。"},
      {"議事録はli.wei@example.comに送りました。", "議事録はliドットweiアットマークexampleドットcomに送りました。"},
      {"年次総会は2025年1月18日（土）です。", "年次総会は二千二十五年一月十八日土曜日です。"},
      {"単価は¥4,500から¥3,900に下がりました。", "単価は四千五百円から三千九百円に下がりました。"},
      {"今回の注文は合計3,456個です。", "今回の注文は合計三千四百五十六個です。"},
      {"最低気温は-12°Cでした。", "最低気温はマイナス十二度でした。"},
      {"イベントは毎日9:00〜18:00です。", "イベントは毎日九時から十八時です。"},
      {"7日間で第1版を完成させました。", "七日間で第一版を完成させました。"},
      {"売上は去年の2倍になりました。", "売上は去年の二倍になりました。"},
      {"ウェブサイトはwww.example.co.jpです。", "ウェブサイトはwwwドットexampleドットcoドットjpです。"},
      {"四半期の成長率は8%〜12%です。", "四半期の成長率は八パーセントから十二パーセントです。"},
      {"彼の身長は1.85mです。", "彼の身長は一点八五メートルです。"},
      {"詳しいデータはレポートの15ページにあります。", "詳しいデータはレポートの十五ページにあります。"},
      {"給料は毎月25日に支払われます。", "給料は毎月二十五日に支払われます。"},
      {"この注文の合計はUSD 12,000です。", "この注文の合計は一万二千ドルです。"},
      {"48時間以内に対応してください。", "四十八時間以内に対応してください。"},
      {"参加者は50人から120人に増えました。", "参加者は五十人から百二十人に増えました。"},
      {"会議は10時から11時30分までです。", "会議は十時から十一時三十分までです。"},
      {"第3四半期の営業利益は12億円でした。", "第三四半期の営業利益は十二億円でした。"},
      {"チケットは1枚2,500円です。", "チケットは一枚二千五百円です。"},
      {"バッテリーは5000mAhです。", "バッテリーは五千ミリアンペア時です。"},
      {"上昇率は5%-8%の見込みです。", "上昇率は五パーセントから八パーセントの見込みです。"},
      {"重さは2.5-3kgです。", "重さは二点五から三キログラムです。"},
      {"予算は1.5万-2万円です。", "予算は一点五万から二万円です。"},
      {"総額は3億5000万円です。", "総額は三億五千万円です。"},
      {"会議は明日の午前9時15分に変更です。", "会議は明日の午前九時十五分に変更です。"},
      {"日間アクティブユーザーが100万人を突破しました。", "日間アクティブユーザーが百万人を突破しました。"},
      {"新バージョンは6月末にリリース予定です。", "新バージョンは六月末にリリース予定です。"},
      {"1回の呼び出しコストは約0.002ドルです。", "一回の呼び出しコストは約零点零零二ドルです。"},
      {"このAPIのタイムアウトは30秒です。", "このAPIのタイムアウトは三十秒です。"},
      {"2月14日（金）17時までにご確認ください。", "二月十四日金曜日十七時までにご確認ください。"},
      {"売上は1,200万円から1,850万円に増えました。", "売上は千二百万円から千八百五十万円に増えました。"},
      {"業界で第3位です。", "業界で第三位です。"},
      {"プリンターは5階の東側にあります。", "プリンターは五階の東側にあります。"},
      {"今週は3件の顧客訪問があります。", "今週は三件の顧客訪問があります。"},
      {"満足度は4.6点でした。", "満足度は四点六点でした。"},
      {"移動には約2.5時間かかります。", "移動には約二点五時間かかります。"},
      {"予算は50万円以内に抑えてください。", "予算は五十万円以内に抑えてください。"},
      {"現在12件のバグが未修正です。", "現在十二件のバグが未修正です。"},
      {"先月の返品率は3.2%でした。", "先月の返品率は三点二パーセントでした。"},
      {"発表会は10月15日14:00に始まります。", "発表会は十月十五日十四時に始まります。"},
      {"ROIは15%〜20%の見込みです。", "ROIは十五パーセントから二十パーセントの見込みです。"},
      {"サンプルは大阪市北区梅田2-4-9に送ってください。", "サンプルは大阪市北区梅田二の四の九に送ってください。"},
      {"会議室は3名〜5名で利用できます。", "会議室は三名から五名で利用できます。"},
      {"午後1時から2時まで外出します。", "午後一時から二時まで外出します。"},
      {"満足度は4.6/5です。", "満足度は五分の四点六です。"},
      {"研修は10:00～12:00です。", "研修は十時から十二時です。"},
      {"承認には通常3-5営業日かかります。", "承認には通常三から五営業日かかります。"},
      {"市場シェアは約50%～60%です。", "市場シェアは約五十パーセントから六十パーセントです。"},
      {"新しいiPhone 15 Proは使いやすいです。", "新しいiPhone 十五 Proは使いやすいです。"},
      {"お電話は050-1234-5678までお願いします。", "お電話はゼロ五ゼロの一二三四の五六七八までお願いします。"},
      {"今期の新規契約は27件、総額860万円です。", "今期の新規契約は二十七件、総額八百六十万円です。"},
      {"2025年度第2四半期に開催します。", "二千二十五年度第二四半期に開催します。"},
      {"1件あたりの平均利益は¥12.5です。", "一件あたりの平均利益は十二点五円です。"},
      {"このモニターは27インチです。", "このモニターは二十七インチです。"},
      {"午前中に会議が2つ、午後に1つあります。", "午前中に会議が二つ、午後に一つあります。"},
      {"今回の調査では1,536件の回答を得ました。", "今回の調査では千五百三十六件の回答を得ました。"},
      {"12月上旬に第2版の提案書を提出しました。", "十二月上旬に第二版の提案書を提出しました。"},
      {"価格は1,980円（税込）です。", "価格は千九百八十円（税込）です。"},
      {"本社は+81-3-1234-5678です。", "本社はプラス八一の三の一二三四の五六七八です。"},
      {"フリーダイヤルは0120-12-3456です。", "フリーダイヤルはゼロ一二ゼロの一二の三四五六です。"},
  };
  for (const auto& [written, spoken] : sentences) EXPECT_EQ(ja::normalize(written), spoken) << written;
}

// Units of power and amounts per volume, with any number before them.
TEST(JapaneseGrammars, UnitsOfPowerAndVolume) {
  const auto icu = [](int64_t n) { return testing::spellOut("ja", "%spellout-numbering", n); };
  testing::CasePicker pick{61};
  std::vector<testing::Variant> v;
  for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
           {"MW", "メガワット"}, {"mg/dL", "ミリグラム毎デシリットル"}, {"ng/mL", "ナノグラム毎ミリリットル"},
           {"km/L", "キロメートル毎リットル"}}) {
    for (int i = 0; i < 4; ++i) {
      const int n = pick(2, 999);
      v.push_back({"unit", "値は" + std::to_string(n) + unit + "でした。", "値は" + icu(n) + said + "でした。"});
      v.push_back({"unit", std::to_string(n) + ".3" + unit, icu(n) + "点三" + said});
    }
  }
  testing::expectVariants("ja", v, ja::normalize);
}

// "No.52", "φ10", "180μS/cm" are said; a digit inside a name of letters ("HbA1c") is the name's.
TEST(JapaneseGrammars, SignsAndLettersBesideNumbers) {
  const auto icu = [](int64_t n) { return testing::spellOut("ja", "%spellout-numbering", n); };
  testing::CasePicker pick{61};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 30; ++i) {
    const int n = pick(1, 999), d = pick(1, 9);
    const std::string no = std::vector<std::string>{"No.", "No. ", "NO."}[static_cast<size_t>(pick(0, 2))];
    v.push_back({"number", "字幕" + no + std::to_string(n) + "です。", "字幕ナンバー" + no.substr(3) + icu(n) + "です。"});
    v.push_back({"phi", "工具径φ" + std::to_string(n) + "の", "工具径ファイ" + icu(n) + "の"});
    v.push_back({"unit", "電気伝導率は" + std::to_string(n) + "μS/cm", "電気伝導率は" + icu(n) + "マイクロジーメンス毎センチメートル"});
    const std::string name = std::vector<std::string>{"HbA", "Hb", "mp", "Gen"}[static_cast<size_t>(pick(0, 3))] +
                             std::to_string(d) + std::vector<std::string>{"c", "s", "x"}[static_cast<size_t>(pick(0, 2))];
    v.push_back({"name", name + "は" + std::to_string(n) + "です", name + "は" + icu(n) + "です"});
  }
  // A letter before the digits alone keeps its reading ("SpO2").
  v.push_back({"name", "SpO2 96%", "SpO二 九十六パーセント"});
  testing::expectVariants("ja", v, ja::normalize);
}

}  // namespace japanese_test
}  // namespace
}  // namespace normwright::grammar
