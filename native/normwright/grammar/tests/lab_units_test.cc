// A laboratory's units per a volume ("40 U/L", "2,1 mUI/mL", "140 mEq/L") and a dose per day by
// its letter ("2 mg/d", "2 mg/j"), read as units after any number, in the languages of Latin script.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar {
namespace {
namespace lab_units_test {

struct LabLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::vector<std::pair<std::string, std::string>> units;  // written, said after more than one
};

TEST(LabUnits, ActivitiesAndSaltsPerVolumeAndDosesPerDay) {
  const std::vector<LabLanguage> languages = {
      {"en",
       en::normalize,
       {{"U/L", "units per liter"},
        {"IU/mL", "international units per milliliter"},
        {"mIU/mL", "milli-international units per milliliter"},
        {"mEq/L", "milliequivalents per liter"},
        {"mg/d", "milligrams per day"}}},
      {"de",
       de::normalize,
       {{"U/l", "einheiten pro liter"},
        {"mIU/ml", "milli internationale einheiten pro milliliter"},
        {"mEq/l", "milliäquivalent pro liter"},
        {"mg/d", "milligramm pro tag"},
        {"gsm", "gramm pro quadrat meter"}}},
      {"es",
       es::normalize,
       {{"U/L", "unidades por litro"},
        {"mUI/mL", "miliunidades internacionales por mililitro"},
        {"mEq/L", "miliequivalentes por litro"},
        {"mg/d", "miligramos por día"},
        {"gsm", "gramos por metro cuadrado"}}},
      {"fr",
       fr::normalize,
       {{"U/L", "unités par litre"},
        {"mUI/mL", "milli-unités internationales par millilitre"},
        {"mEq/L", "milliéquivalents par litre"},
        {"mg/j", "milligrammes par jour"}}},
  };
  testing::CasePicker pick{2330};
  for (const auto& l : languages) {
    for (size_t i = 0; i < l.units.size() * 4; ++i) {
      const auto& [written, said] = l.units[i % l.units.size()];
      int value = pick(2, 99);       // below the hundreds, which agree with a feminine unit in Spanish
      if (value % 10 == 1) ++value;  // a one before a noun agrees with it in Spanish and French
      const std::string text = "Wert " + std::to_string(value) + " " + written + " heute";
      EXPECT_EQ(l.normalize(text), "Wert " + l.normalize(std::to_string(value)) + " " + said + " heute")
          << l.code << ": " << text;
    }
  }
}

}  // namespace lab_units_test
}  // namespace
}  // namespace normwright::grammar
