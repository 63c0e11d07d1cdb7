// A must's or a juice's sugar in degrees of its scale ("92 °Oechsle", "12°Brix"): the number, the
// degree and the scale's name, glued or spaced, in the four languages that write them so.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar {
namespace {
namespace sugar_scales_test {

struct ScaleLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::string one, many;  // the degree's word, one and more
  std::string oneSaid;    // 1 before the unit
};

TEST(SugarScales, DegreesOfOechsleAndBrix) {
  const std::vector<ScaleLanguage> languages = {{"de", de::normalize, "grad", "grad", "ein"},
                                                {"fr", fr::normalize, "degré", "degrés", "un"},
                                                {"en", en::normalize, "degree", "degrees", "one"},
                                                {"es", es::normalize, "grado", "grados", "un"}};
  const std::vector<std::pair<std::string, std::string>> scales = {
      {"Oechsle", "Oechsle"}, {"Oe", "Oechsle"}, {"Brix", "Brix"}, {"Bx", "Brix"}};
  testing::CasePicker pick{2323};
  for (const auto& l : languages) {
    for (int i = 0; i < 16; ++i) {
      int value = pick(2, 140);
      if (value % 10 == 1) ++value;  // "ciento un grados": a Spanish one before its noun is said short
      const auto& [written, name] = scales[static_cast<size_t>(i) % scales.size()];
      const std::string gap = i % 2 ? " " : "";
      EXPECT_EQ(l.normalize("Most " + std::to_string(value) + gap + "\xC2\xB0" + written + " heute"),
                "Most " + l.normalize(std::to_string(value)) + " " + l.many + " " + name + " heute")
          << l.code << ": " << value << gap << written;
    }
    EXPECT_EQ(l.normalize("Most 1 \xC2\xB0"
                          "Brix heute"),
              "Most " + l.oneSaid + " " + l.one + " Brix heute")
        << l.code;
  }
}

}  // namespace sugar_scales_test
}  // namespace
}  // namespace normwright::grammar
