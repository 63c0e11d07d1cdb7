// A day and a month written with a slash right after a weekday's name are a date, read as the same
// two numbers read after a word that already tells a date ("el 6/11", "截至6/11"), with or without
// a space between; beside them the fractions that stay where no weekday stands before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar {
namespace {
namespace weekday_dates_test {

struct WeekdayLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  bool dayFirst;
  std::string before, dateCue, after;  // "dateCue D/M" reads as a date
  std::vector<std::string> weekdays, gaps;
};

// What `dateCue` plus the pair reads as, without the cue: the date's own words.
std::string dateWords(const WeekdayLanguage& l, const std::string& pair) {
  const std::string cue = l.normalize(l.before + l.dateCue + pair + l.after);
  const std::string head = l.normalize(l.before + l.dateCue), tail = l.after;
  EXPECT_EQ(cue.compare(0, head.size(), head), 0) << cue;
  EXPECT_GE(cue.size(), head.size() + tail.size()) << cue;
  std::string words = cue.substr(head.size(), cue.size() - head.size() - tail.size());
  return words.erase(0, words.find_first_not_of(' '));
}

TEST(WeekdayDates, ADayAndMonthAfterAWeekdayAreADate) {
  const std::vector<WeekdayLanguage> languages = {
      {"es",
       es::normalize,
       true,
       "Cita: ",
       "el ",
       " a las diez.",
       {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo", "Jueves", "SÁBADO"},
       {" "}},
      {"fr",
       fr::normalize,
       true,
       "Rendez-vous ",
       "le ",
       " au matin.",
       {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche", "Jeudi"},
       {" "}},
      {"zh",
       zh::normalize,
       false,
       "会议",
       "截至",
       "上午",
       {"周一", "周四", "周日", "周天", "星期三", "星期日", "礼拜五", "礼拜天"},
       {"", " "}},
      {"ja", ja::normalize, false, "予約は", "期限", "に", {"月曜", "木曜", "日曜", "火曜日", "土曜日"}, {"", " "}},
  };
  testing::CasePicker pick{2311};
  for (const auto& l : languages) {
    for (size_t i = 0; i < l.weekdays.size() * 3; ++i) {
      const int day = pick(1, 28), month = pick(1, 12);
      const std::string pair = l.dayFirst ? std::to_string(day) + "/" + std::to_string(month)
                                          : std::to_string(month) + "/" + std::to_string(day);
      const std::string& weekday = l.weekdays[i % l.weekdays.size()];
      const std::string& gap = l.gaps[i % l.gaps.size()];
      const std::string written = l.before + weekday + gap + pair + l.after;
      EXPECT_EQ(l.normalize(written), l.normalize(l.before + weekday) + gap + dateWords(l, pair) + l.after)
          << l.code << ": " << written;
    }
  }
  // The fractions keep their reading: none of them has a weekday before it.
  EXPECT_EQ(es::normalize("Saca 6/11 en el examen."), "Saca seis onceavos en el examen.");
  EXPECT_EQ(fr::normalize("Il a mangé 2/11 du gâteau."), "Il a mangé deux onzièmes du gâteau.");
  EXPECT_EQ(zh::normalize("约有2/3"), "约有三分之二");
  EXPECT_EQ(ja::normalize("全体の2/3"), "全体の三分の二");
}

}  // namespace weekday_dates_test
}  // namespace
}  // namespace normwright::grammar
