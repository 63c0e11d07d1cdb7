// A work's number after the abbreviation of "opus" ("Op. 28", "op. 9 n.º 2") is "opus" and the
// number, said as the number after a number sign is; where the abbreviation is also an operation's
// ("the op. 2 days ago", "nach der Op. 3 Tage") it needs the work's own number after it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar {
namespace {
namespace opus_numbers_test {

struct OpusLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::string signWord;                    // what "#" before a number is said as
  std::vector<std::string> alone;          // forms read before any number
  std::string numbered, numberWord, said;  // a form read only with the work's own number after
  std::vector<std::string> kept;           // the abbreviation as another word
};

// The number as said after a number sign, without the sign's word.
std::string numberWords(const OpusLanguage& l, int v) {
  const std::string signed_ = l.normalize("#" + std::to_string(v));
  EXPECT_EQ(signed_.compare(0, l.signWord.size() + 1, l.signWord + " "), 0) << signed_;
  return signed_.substr(l.signWord.size() + 1);
}

TEST(OpusNumbers, AWorksNumberAfterItsAbbreviation) {
  const std::vector<OpusLanguage> languages = {
      {"en",
       en::normalize,
       "number",
       {"Op."},
       "op.",
       "No.",
       "number",
       {"the op. 2 days ago", "Post-op. 3 days", "op. cit. p. 4"}},
      {"de", de::normalize, "nummer", {}, "Op.", "Nr.", "nummer", {"nach der Op. 3 Tage Ruhe", "Die Op. war gut."}},
      {"es", es::normalize, "número", {"op.", "Op."}, "", "", "", {"op. cit."}},
      {"fr", fr::normalize, "numéro", {"op.", "Op."}, "", "", "", {}},
  };
  testing::CasePicker pick{2328};
  for (const auto& l : languages) {
    for (int i = 0; i < 12; ++i) {
      const int work = pick(1, 140), part = pick(1, 12);
      for (const auto& form : l.alone) {
        const std::string written = "Bach " + form + " " + std::to_string(work) + " today";
        EXPECT_EQ(l.normalize(written), "Bach opus " + numberWords(l, work) + " today") << l.code << ": " << written;
      }
      if (l.numbered.empty()) continue;
      const std::string written =
          "Bach " + l.numbered + " " + std::to_string(work) + " " + l.numberWord + " " + std::to_string(part) + " now";
      EXPECT_EQ(l.normalize(written),
                "Bach opus " + numberWords(l, work) + " " + l.said + " " + numberWords(l, part) + " now")
          << l.code << ": " << written;
    }
    for (const auto& kept : l.kept)
      EXPECT_EQ(l.normalize(kept).find("opus"), std::string::npos) << l.code << ": " << kept;
  }
  EXPECT_EQ(fr::normalize("Chloé prépare l'op. 28 de Chopin."), "Chloé prépare l'opus vingt-huit de Chopin.");
}

}  // namespace opus_numbers_test
}  // namespace
}  // namespace normwright::grammar
