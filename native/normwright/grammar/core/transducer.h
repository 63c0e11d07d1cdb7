#pragma once

// Weighted byte-label transducers (tropical weights), read-only once built. This header exposes
// no OpenFst type so that C++20 code can include it; the implementation is built as C++17.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "normwright/grammar/core/search_grammar.h"

namespace normwright::grammar {

struct TransducerArc {
  int32_t ilabel = 0;  // 0 is the empty label
  int32_t olabel = 0;
  float weight = 0;
  int32_t next = 0;
};

class TransducerFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace builder {
class Rule;
}

// A grammar: shared, never modified, safe to read from any number of threads.
class Transducer {
 public:
  // Parses a binary "vector" transducer with "standard" arcs. Its property bits are computed
  // here, once, so that composition never recomputes them, and so is its search form. Throws
  // TransducerFormatError, also for an input label that is not a byte.
  static Transducer parse(std::string_view bytes);

  // The same binary form back (what the grammar compiler stores in its archives).
  std::string serialize() const;

  int64_t start() const;
  int64_t numStates() const;
  float finalWeight(int64_t state) const;  // +infinity when not final
  std::vector<TransducerArc> arcs(int64_t state) const;

  // The same grammar as the path search reads it (what the grammar compiler stores); a
  // transducer passes for it wherever a search grammar is asked for.
  const SearchGrammar& search() const;
  operator const SearchGrammar&() const { return search(); }
  // Its block, as the grammar compiler stores it.
  std::string searchBlock() const;

  struct Impl;
  explicit Transducer(std::shared_ptr<const Impl> impl);
  const Impl& impl() const { return *impl_; }

 private:
  std::shared_ptr<const Impl> impl_;
};

// The grammar's paths that read exactly `text` (one byte per label), composed with the sequence
// filter, trimmed and freed of empty-label arcs: what the engine's path search walks.
struct Lattice {
  struct Arc {
    int32_t olabel = 0;
    float weight = 0;
    int32_t next = 0;
  };
  int32_t start = 0;
  std::vector<float> finals;            // per state, +infinity when not final
  std::vector<std::vector<Arc>> arcs;  // per state, in stored order
};

// Nothing when no path reads the text or a transducer operation fails.
std::optional<Lattice> composeText(const Transducer& grammar, std::string_view text);

}  // namespace normwright::grammar
