#pragma once

// A verbalizer for small test classifiers: name tokens and one-field cardinal tokens.

#include "normwright/grammar/core/builder.h"

namespace normwright::grammar::testing {

inline Transducer tinyVerbalizer(const builder::Rule& valueChars) {
  using namespace builder;
  const Rule skip = star(erase(" "));
  const Rule value = erase("\"") + plus(valueChars) + erase("\"");
  return finish(optimize(
      skip + erase("tokens") + skip + erase("{") + skip +
      ((erase("name:") + skip + value) |
       (erase("cardinal") + skip + erase("{") + skip + erase("integer:") + skip + value + skip +
        erase("}"))) +
      skip + erase("}") + skip));
}

}  // namespace normwright::grammar::testing
