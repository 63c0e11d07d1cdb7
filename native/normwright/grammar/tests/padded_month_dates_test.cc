// A day and a month with a slash after an article or a preposition are a date whichever of them has
// a leading zero ("le 5/03", "el 05/3", "du 1/09 au 15/09"); the same pair where no article stands
// before it keeps its reading as a mark or a ratio.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar {
namespace {
namespace padded_month_dates_test {

struct DateLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  const char* first;      // the first day's word
  const char* monthJoin;  // between the day and the month
  std::vector<std::string> months;
  std::vector<std::string> cues;             // before a lone date
  std::pair<std::string, std::string> span;  // "du", "au"
};

std::string written(int v, bool zero) { return (zero && v < 10 ? "0" : "") + std::to_string(v); }

TEST(PaddedMonthDates, ADayAndMonthAfterAnArticleAreADate) {
  const std::vector<DateLanguage> languages = {
      {"fr",
       fr::normalize,
       "premier",
       " ",
       {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
        "décembre"},
       {"Expédiée le ", "Le ", "avant le ", "À régler au plus tard le ", "Livraison prévue jusqu'au "},
       {"Soldes du ", " au "}},
      {"es",
       es::normalize,
       "primero",
       " de ",
       {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
        "diciembre"},
       {"Llega el ", "El ", "Válido hasta el ", "antes del ", "Nos vemos el "},
       {"Rebajas del ", " al "}},
  };
  testing::CasePicker pick{2503};
  for (const auto& l : languages) {
    const auto said = [&](int day, int month) {
      return (day == 1 ? std::string(l.first) : l.normalize(std::to_string(day))) + l.monthJoin +
             l.months[static_cast<size_t>(month - 1)];
    };
    for (int i = 0; i < 40; ++i) {
      const int day = pick(1, 28), month = pick(1, 9), last = pick(day, 28);
      const bool zeroDay = i % 3 == 0;
      const std::string& cue = l.cues[static_cast<size_t>(i) % l.cues.size()];
      const std::string date = written(day, zeroDay) + "/" + written(month, true);
      const std::string after = i % 2 ? ", merci." : ".";
      EXPECT_EQ(l.normalize(cue + date + after), l.normalize(cue) + " " + said(day, month) + after)
          << l.code << ": " << date;
      const std::string span = l.span.first + written(day, zeroDay) + "/" + written(month, true) + l.span.second +
                               std::to_string(last) + "/" + written(month, true);
      EXPECT_EQ(l.normalize(span + after),
                l.normalize(l.span.first) + " " + said(day, month) + l.span.second + said(last, month) + after)
          << l.code << ": " << span;
      // With its year after it the date keeps the year: "del 27/09/2025" is no date and a "/2025".
      const int year = pick(1990, 2030);
      const std::string full = cue + date + "/" + std::to_string(year) + after;
      EXPECT_EQ(l.normalize(full), l.normalize(cue) + " " + said(day, month) +
                                       (l.code == std::string("es") ? " de " : " ") +
                                       l.normalize(std::to_string(year)) + after)
          << l.code << ": " << full;
    }
  }
  // A span whose last date has its year.
  EXPECT_EQ(fr::normalize("Ouvert du 1/09 au 15/09/2025."),
            "Ouvert du premier septembre au quinze septembre deux mille vingt-cinq.");
  EXPECT_EQ(es::normalize("Abierto del 1/09 al 15/09/2025."),
            "Abierto del primero de septiembre al quince de septiembre de dos mil veinticinco.");
}

TEST(PaddedMonthDates, PairsWithoutAnArticleKeepTheirReading) {
  EXPECT_EQ(fr::normalize("Le score était de 5/03 hier."), "Le score était de cinq sur zéro trois hier.");
  EXPECT_EQ(fr::normalize("une pente de 3/10 environ"), "une pente de trois sur dix environ");
  EXPECT_EQ(fr::normalize("Il a mangé 2/11 du gâteau."), "Il a mangé deux onzièmes du gâteau.");
  EXPECT_EQ(fr::normalize("Verser 1/2 du lait."), "Verser un demi du lait.");
  EXPECT_EQ(es::normalize("una pendiente de 3/10"), "una pendiente de tres décimos");
  EXPECT_EQ(es::normalize("Saca 6/11 en el examen."), "Saca seis onceavos en el examen.");
}

}  // namespace padded_month_dates_test
}  // namespace
}  // namespace normwright::grammar
