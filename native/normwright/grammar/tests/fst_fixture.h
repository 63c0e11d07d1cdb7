#pragma once

// Writes transducers in the binary "vector"/"standard" form state by state, so that a test fixes
// state numbers and arc order exactly.

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "normwright/grammar/core/transducer.h"

namespace normwright::grammar::testing {

struct FixtureArc {
  int in;   // byte or 0 for the empty label
  int out;
  float weight;
  int next;
};

struct FixtureState {
  float final = std::numeric_limits<float>::infinity();
  std::vector<FixtureArc> arcs;
};

inline std::string vectorFstBytes(int64_t start, const std::vector<FixtureState>& states) {
  std::string out;
  const auto put = [&](const auto& v) {
    char buffer[sizeof(v)];
    std::memcpy(buffer, &v, sizeof(v));
    out.append(buffer, sizeof(v));
  };
  const auto putString = [&](const std::string& s) {
    put(static_cast<int32_t>(s.size()));
    out += s;
  };
  put(int32_t{2125659606});
  putString("vector");
  putString("standard");
  put(int32_t{2});
  put(int32_t{0});
  put(uint64_t{0});
  put(start);
  put(static_cast<int64_t>(states.size()));
  put(int64_t{0});
  for (const auto& state : states) {
    put(state.final);
    put(static_cast<int64_t>(state.arcs.size()));
    for (const auto& arc : state.arcs) {
      put(static_cast<int32_t>(arc.in));
      put(static_cast<int32_t>(arc.out));
      put(arc.weight);
      put(static_cast<int32_t>(arc.next));
    }
  }
  return out;
}

inline Transducer fixture(int64_t start, const std::vector<FixtureState>& states) {
  return Transducer::parse(vectorFstBytes(start, states));
}

}  // namespace normwright::grammar::testing
