#include <gtest/gtest.h>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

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
      {"1 1/2", "一荷二分の一"},
      {"½", "二分の一"},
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
      {"詳細はhttps://docs.example.jp/v2をご覧ください。", "詳細はhttps://docs.example.jp/v2をご覧ください。"},
      {"詳細はhttps://docs.example.jp/v2.", "詳細はhttps://docs.example.jp/v2."},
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
    EXPECT_EQ(ja::normalize(a + "万" + b + "人"), ja::normalize(a + "万") + "、" + ja::normalize(b + "人")) << a << b;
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
    // Two numbers stay a range.
    EXPECT_EQ(ja::normalize(a + "-" + b + "ページ"), ja::normalize(a) + "から" + ja::normalize(b) + "ページ") << a << b;
    std::string code = std::to_string((x >> 20) % 10000);
    while (code.size() < 4) code = "0" + code;
    std::string spelled;
    for (const char d : code) spelled += digits[d - '0'];
    for (const char* cue : {"末尾", "内線"}) {
      EXPECT_EQ(ja::normalize(std::string(cue) + code + "です"), std::string(cue) + spelled + "です") << cue << code;
    }
    const std::string s = std::to_string((x >> 40) % 10);
    EXPECT_EQ(ja::normalize("スコアは" + a + ":" + s), "スコアは" + ja::normalize(a) + "対" + ja::normalize(s)) << a << s;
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

// Whole numbers read as ICU's words (below 千万, where both leave out the one before 千).
TEST(JapaneseGrammars, CardinalsReadAsIcuSpellsThem) {
  for (const int64_t n : testing::sampleNumbers(1200, 300, 10'000'000, 5)) {
    std::string icu = testing::spellOut("ja", "%spellout-numbering", n);
    if (n == 0) icu = "零";
    EXPECT_EQ(ja::normalize(std::to_string(n)), icu) << n;
  }
}

// A slash between numbers is a fraction when the denominator has one or two digits or is round
// and the numerator is no longer than it; otherwise two numbers and the slash.
TEST(JapaneseGrammars, FractionsAndSlashes) {
  for (int denominator = 2; denominator <= 99; denominator += 7) {
    for (const int numerator : {1, denominator - 1, denominator + 1}) {
      const std::string written = std::to_string(numerator) + "/" + std::to_string(denominator);
      const std::string over = ja::normalize(std::to_string(denominator)) + "分の" + ja::normalize(std::to_string(numerator));
      const bool fraction = std::to_string(numerator).size() <= std::to_string(denominator).size();
      const std::string apart =
          ja::normalize(std::to_string(numerator)) + "/" + ja::normalize(std::to_string(denominator));
      EXPECT_EQ(ja::normalize(written), fraction ? over : apart) << written;
    }
  }
  expectReadings({
      {"1/100", "百分の一"},
      {"3/1000", "千分の三"},
      {"101/104 キー互換", "百一/百四 キー互換"},
      {"24/7", "二十四/七"},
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

}  // namespace japanese_test
}  // namespace
}  // namespace normwright::grammar
