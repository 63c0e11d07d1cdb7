// A radio signal report after its word ("señal 5/9", "Reçu 5/7", "signal report 5/9"): its readability, strength and
// any tone, each digit said alone; the same digits with no such word stay a fraction.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar {
namespace {
namespace signal_reports_test {

struct Context {
  std::string before, after;  // as written and as said alike
};

struct ReportLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::vector<Context> strong;                                 // before a report of any digits
  std::vector<Context> weak;                                   // before a station's report only
  std::vector<std::pair<std::string, std::string>> fractions;  // written and said: no report
};

TEST(SignalReports, DigitsSaidAloneAfterTheirWords) {
  const std::vector<ReportLanguage> languages = {
      {"es",
       es::normalize,
       {{"Recibido con señal ", " desde Lugo."},
        {"Reporte ", " en cuarenta metros."},
        {"RST: ", ""},
        {"Me da un control de ", "."}},
       {{"Te copio ", ", buena señal."}, {"Recibido ", " desde Lugo."}},
       {{"Los 5/9 de la población.", "Los cinco novenos de la población."},
        {"Recibido 1/2 del pago.", "Recibido un medio del pago."}}},
      {"fr",
       fr::normalize,
       {{"Signal ", " avec du QSB."},
        {"Report ", " sur quarante mètres"},
        {"RST : ", "."},
        {"Un contrôle de ", " ici."}},
       {{"Reçu ", " depuis Lyon."}, {"Je te reçois ", "."}},
       {{"Les 5/9 de la population.", "Les cinq neuvièmes de la population."},
        {"Il a reçu 1/3 de l'héritage.", "Il a reçu un tiers de l'héritage."}}},
      {"en",
       en::normalize,
       {{"Worked him on forty meters, signal report ", "."},
        {"He gave me a report of ", " and"},
        {"RST: ", ""},
        {"RS ", " both ways."},
        {"Signal strength ", " from the hill."}},
       {{"You're ", " here in Ohio."}, {"I copied him ", " on the first call."}, {"Received ", " from the station."}},
       {{"She won 5/9 of the votes.", "She won five ninths of the votes."},
        {"About 3/5 of the students came.", "About three fifths of the students came."},
        {"He received 1/2 of the estate.", "He received one half of the estate."}}}};
  testing::CasePicker pick{59};
  for (const auto& l : languages) {
    const auto report = [&](const std::vector<int>& digits, const char* join, std::string& said) {
      std::string written;
      said.clear();
      for (const int d : digits) {
        written += (written.empty() ? "" : join) + std::to_string(d);
        said += (said.empty() ? "" : " ") + l.normalize(std::to_string(d));
      }
      return written;
    };
    for (int i = 0; i < 24; ++i) {
      std::vector<int> any = {pick(1, 5), pick(1, 9)};
      if (i % 4 == 3) any.push_back(pick(1, 9));
      std::string said;
      const std::string written = report(any, i % 5 == 4 ? "-" : "/", said);
      const Context& c = l.strong[static_cast<size_t>(i) % l.strong.size()];
      EXPECT_EQ(l.normalize(c.before + written + c.after), c.before + said + c.after) << l.code << ": " << written;
      const std::string heard = report({pick(3, 5), pick(5, 9)}, "/", said);
      const Context& w = l.weak[static_cast<size_t>(i) % l.weak.size()];
      EXPECT_EQ(l.normalize(w.before + heard + w.after), w.before + said + w.after) << l.code << ": " << heard;
    }
    for (const auto& [text, spoken] : l.fractions) EXPECT_EQ(l.normalize(text), spoken) << l.code;
  }
}

// After "RST" or "RS" an English report may be written as one run of its digits ("RST 599"); the
// same run after other words stays a number.
TEST(SignalReports, EnglishDigitsRunTogetherAfterTheirLetters) {
  testing::CasePicker pick{599};
  const std::vector<std::pair<std::string, std::string>> contexts = {{"Worked him with RST ", " both ways."},
                                                                     {"RS ", "."},
                                                                     {"rst: ", " from Ohio"},
                                                                     {"He gave me RST ", ", then QRT."}};
  for (int i = 0; i < 16; ++i) {
    std::vector<int> digits = {pick(1, 5), pick(1, 9)};
    if (i % 2 == 0) digits.push_back(pick(1, 9));
    std::string written, said;
    for (const int d : digits) {
      written += std::to_string(d);
      said += (said.empty() ? "" : " ") + en::normalize(std::to_string(d));
    }
    const auto& [before, after] = contexts[static_cast<size_t>(i) % contexts.size()];
    EXPECT_EQ(en::normalize(before + written + after), before + said + after) << written;
  }
  EXPECT_EQ(en::normalize("Room 599 is free."), "Room five hundred and ninety nine is free.");
}

// Chinese and Japanese write the report as one number after its word ("信号报告59", "RST 599") or
// before the word of hearing ("59で入感"); each digit is said alone, and the same number elsewhere
// stays a number.
TEST(SignalReports, HanReportsAreDigitsAfterTheirWord) {
  const char* const kHan[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  struct HanLanguage {
    const char* code;
    std::string (*normalize)(std::string_view);
    std::vector<Context> contexts;
    std::vector<std::pair<std::string, std::string>> numbers;  // written and said: no report
  };
  const std::vector<HanLanguage> languages = {
      {"zh",
       zh::normalize,
       {{"对方给的信号报告", "，很清楚。"}, {"RST ", "，谢谢。"}, {"信号报告：", ""}, {"收到，信号报告是", "。"}},
       {{"报告59页。", "报告五十九页。"}, {"信号塔高59米", "信号塔高五十九米"}}},
      {"ja",
       ja::normalize,
       {{"シグナルレポート", "です。"},
        {"RST ", "をいただきました。"},
        {"こちらには", "で入感しています。"},
        {"シグナルレポートは", "、了解です。"}},
       {{"レポートは59ページです。", "レポートは五十九ページです。"}, {"59で割る", "五十九で割る"}}}};
  testing::CasePicker pick{599};
  for (const auto& l : languages) {
    for (int i = 0; i < 24; ++i) {
      std::vector<int> digits = {pick(1, 5), pick(1, 9)};
      if (i % 3 == 2) digits.push_back(pick(1, 9));
      std::string written, said;
      for (const int d : digits) written += std::to_string(d), said += kHan[d];
      const Context& c = l.contexts[static_cast<size_t>(i) % l.contexts.size()];
      EXPECT_EQ(l.normalize(c.before + written + c.after), c.before + said + c.after) << l.code << ": " << written;
    }
    for (const auto& [text, spoken] : l.numbers) EXPECT_EQ(l.normalize(text), spoken) << l.code;
  }
}

}  // namespace signal_reports_test
}  // namespace
}  // namespace normwright::grammar
