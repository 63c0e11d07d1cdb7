// A radio amateur's call sign, one or two capitals, a digit and one to three capitals ("EA4ABC",
// "F4ABC"), is spelled letter by letter on both sides of its digit; designations and locators
// of other shapes keep their readings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar {
namespace {
namespace call_signs_test {

struct CallSignLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::vector<std::string> digits;  // 0 to 9
  std::vector<std::string> prefixes;
  std::vector<std::pair<std::string, std::string>> places;  // before and after the sign
  std::vector<std::pair<std::string, std::string>> neighbours;
};

TEST(CallSigns, SpelledOnBothSidesOfTheDigit) {
  const std::vector<CallSignLanguage> languages = {
      {"es",
       es::normalize,
       {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"},
       {"EA", "EB", "EC", "ED", "EE", "EF", "EG", "EH", "LU", "CE", "XE", "K", "F"},
       {{"", " contactó con Japón."}, {"Hablé con ", " ayer."}, {"Mi indicativo es ", "."}, {"(", ")"}},
       {{"Tu localizador es XK4T9P.", "Tu localizador es XK cuatro T nueve P."},
        {"el avión A321XLR", "el avión A trescientos veintiuno X L R"},
        {"el vuelo IB3456 sale", "el vuelo IB tres mil cuatrocientos cincuenta y seis sale"},
        {"el código AB12C", "el código AB doce C"},
        {"el modelo B4A", "el modelo B cuatro A"},
        {"un archivo MP3", "un archivo MP tres"}}},
      {"fr",
       fr::normalize,
       {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"},
       {"F", "TM", "FK", "FY", "ON", "HB", "EA"},
       {{"", " a contacté le Japon."}, {"J'ai contacté ", " hier."}, {"Mon indicatif est ", "."}, {"(", ")"}},
       {{"Votre référence XK4T9P.", "Votre référence XK quatre T neuf P."},
        {"l'avion A321XLR", "l'avion A trois cent vingt et un X L R"},
        {"un fichier MP3", "un fichier MP trois"}}},
  };
  testing::CasePicker pick{4021};
  for (const auto& l : languages) {
    for (size_t i = 0; i < l.prefixes.size() * 3; ++i) {
      const std::string& prefix = l.prefixes[i % l.prefixes.size()];
      const int digit = pick(1, 9);
      std::string suffix;
      for (int k = pick(1, 3); k > 0; --k) suffix += static_cast<char>('A' + pick(0, 25));
      const std::string sign = prefix + std::to_string(digit) + suffix;
      const std::string said = testing::spelledLetters(prefix) + " " + l.digits[static_cast<size_t>(digit)] + " " +
                               testing::spelledLetters(suffix);
      const auto& [before, after] = l.places[i % l.places.size()];
      EXPECT_EQ(l.normalize(before + sign + after),
                l.normalize(before) + (before.empty() || before == "(" ? "" : " ") + said + after)
          << l.code << ": " << sign;
    }
    for (const auto& [written, spoken] : l.neighbours) EXPECT_EQ(l.normalize(written), spoken) << l.code;
  }
}

}  // namespace call_signs_test
}  // namespace
}  // namespace normwright::grammar
