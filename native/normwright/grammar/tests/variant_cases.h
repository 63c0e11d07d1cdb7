#pragma once

// Variants of a class's cases made by a generator: other digits, units, layouts and places in a
// sentence, each with the reading its class's convention gives. Each is checked; with
// NORMWRIGHT_VARIANTS naming a file, they are also written there (language, class, written,
// spoken, a tab between) so that another build can be scored on the same set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace normwright::grammar::testing {

struct Variant {
  std::string kind;
  std::string written;
  std::string spoken;
};

inline void expectVariants(const char* language, const std::vector<Variant>& variants,
                           std::string (*normalize)(std::string_view)) {
  std::ofstream out;
  if (const char* file = std::getenv("NORMWRIGHT_VARIANTS")) out.open(file, std::ios::app);
  for (const auto& v : variants) {
    EXPECT_EQ(normalize(v.written), v.spoken) << language << " " << v.kind << ": " << v.written;
    if (out) out << language << '\t' << v.kind << '\t' << v.written << '\t' << v.spoken << '\n';
  }
}

// ICU's words with hyphens as spaces, the way the grammars space them ("twenty-one": twenty one).
inline std::string spacedWords(std::string words) {
  for (char& c : words) {
    if (c == '-') c = ' ';
  }
  return words;
}

}  // namespace normwright::grammar::testing
