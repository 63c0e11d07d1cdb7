// A booking's locator of capitals and up to four digits alternating ("XK4T9P", "4BX92K"): each run
// of capitals kept, each digit said, after any word; a chemical formula ending in its count and a
// name glued to one number keep their readings.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar {
namespace {
namespace locator_codes_test {

struct LocatorLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::vector<std::pair<std::string, std::string>> places;      // before and after the code, as said too
  std::vector<std::pair<std::string, std::string>> neighbours;  // written and said
};

TEST(LocatorCodes, AlternatingCapitalsAndDigits) {
  const std::vector<LocatorLanguage> languages = {
      {"es",
       es::normalize,
       {{"Tus localidades: fila siete, localizador ", "."},
        {"El código de reserva es ", " y vale hoy."},
        {"", ""},
        {"(", ")"}},
       {{"El H2SO4 es un ácido.", "El H2SO4 es un ácido."},
        {"La glucosa C6H12O6 es azúcar.", "La glucosa C6H12O6 es azúcar."},
        {"El modelo RTX4090.", "El modelo RTX cuatro mil noventa."},
        {"Un vídeo en 4K y MP3.", "Un vídeo en cuatro K y MP tres."}}},
      {"fr",
       fr::normalize,
       {{"Votre référence de dossier : ", "."}, {"Code de réservation ", ", merci."}, {"", ""}, {"(", ")"}},
       {{"La carte RTX4090.", "La carte RTX quatre mille quatre-vingt-dix."}}}};
  testing::CasePicker pick{94};
  for (const auto& l : languages) {
    for (int i = 0; i < 40; ++i) {
      // Four to six runs, one or two characters each, beginning with a digit or ending in a capital.
      const int runs = pick(4, 6);
      bool digitRun = i % 2 == 0;
      std::string written, said;
      int length = 0;
      for (int r = 0; r < runs; ++r, digitRun = !digitRun) {
        const bool last = r + 1 == runs;
        const int size = last || length >= 8 ? 1 : pick(1, 2);
        std::string part, partSaid;
        for (int c = 0; c < size; ++c) {
          if (digitRun) {
            const int d = pick(0, 9);
            part += static_cast<char>('0' + d);
            partSaid += (partSaid.empty() ? "" : " ") + l.normalize(std::to_string(d));
          } else {
            part += static_cast<char>('A' + pick(0, 25));
          }
        }
        written += part;
        said += (said.empty() ? "" : " ") + (digitRun ? partSaid : part);
        length += size;
      }
      if (written[0] >= 'A' && written.back() <= '9') continue;  // a formula's shape
      if (written.size() < 5) continue;
      // Five digits or more are a serial code's, each character said alone (IdentifiersAreReadAsCodes).
      if (std::count_if(written.begin(), written.end(), [](char c) { return c >= '0' && c <= '9'; }) >= 5) continue;
      const auto& [before, after] = l.places[static_cast<size_t>(i) % l.places.size()];
      EXPECT_EQ(l.normalize(before + written + after), before + said + after) << l.code << ": " << written;
    }
    for (const auto& [text, spoken] : l.neighbours) EXPECT_EQ(l.normalize(text), spoken) << l.code;
  }
}

// A model's name of parts joined by hyphens, one of them mixing capitals and digits
// ("SUN2000-6KTL-M1"): each run of capitals kept, each number said whole, the hyphens not said;
// chains of capitals and digit groups apart (codes, dates, a name and its number) keep theirs.
TEST(LocatorCodes, ModelNamesJoinedByHyphens) {
  const std::vector<std::pair<const char*, std::string (*)(std::string_view)>> languages = {{"es", es::normalize}};
  testing::CasePicker pick{2000};
  for (const auto& [code, normalize] : languages) {
    for (int i = 0; i < 30; ++i) {
      std::string written, said;
      const int parts = pick(2, 3), mixedAt = pick(0, parts - 1);
      for (int p = 0; p < parts; ++p) {
        // A mixed part: capitals and a number, either first; another: capitals or a number alone.
        const int runs = p == mixedAt ? pick(2, 3) : 1;
        bool letters = p == 0 || pick(0, 1) == 0;  // a name begins with a capital
        if (p > 0) written += "-";
        for (int r = 0; r < runs; ++r, letters = !letters) {
          std::string run;
          if (letters) {
            for (int c = pick(1, 3); c > 0; --c) run += static_cast<char>('A' + pick(0, 25));
            said += (said.empty() ? "" : " ") + run;
          } else {
            const int number = pick(1, 9999);  // a number of up to four digits
            run = std::to_string(number);
            said += (said.empty() ? "" : " ") + normalize(run);
          }
          written += run;
        }
      }
      // A booking's prefix of capitals before capitals and digits keeps its digits said one by one.
      if (std::regex_match(written, std::regex("[A-Z]{2,5}-[A-Z]{1,3}[0-9]{3,}"))) continue;
      EXPECT_EQ(normalize("El modelo " + written + " llegó."), normalize("El modelo") + " " + said + " llegó.")
          << code << ": " << written;
    }
  }
  EXPECT_EQ(es::normalize("Vértebras L4-L5 y el HX-4471-209."),
            "Vértebras L cuatro L cinco y el HX cuatro cuatro siete uno dos cero nueve.");
  EXPECT_EQ(es::normalize("El 8-I-1937 y la COVID-19."),
            "El ocho de enero de mil novecientos treinta y siete y la COVID diecinueve.");
}

}  // namespace locator_codes_test
}  // namespace
}  // namespace normwright::grammar
