#pragma once

// A small grammar builder over byte labels: rules are weighted transducers from UTF-8 text to
// UTF-8 text, combined like regular expressions. Used by the grammar compiler at build time and
// by tests that need tiny grammars. Rules have value semantics; the operations take the rules
// they change by value, so that a temporary (or a moved rule) is changed in place, not copied.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "normwright/grammar/core/transducer.h"

namespace normwright::grammar::builder {

class Rule {
 public:
  Rule();  // accepts nothing
  struct Impl;
  explicit Rule(std::shared_ptr<Impl> impl);
  const Impl& impl() const { return *impl_; }

  size_t numStates() const;
  // Its state when no other rule shares it (a temporary, a moved rule), else null: operations
  // then take its transducer over instead of copying it.
  Impl* sole() { return impl_.use_count() == 1 ? impl_.get() : nullptr; }

 private:
  std::shared_ptr<Impl> impl_;
};

// The empty string (reads and writes nothing).
Rule epsilon();
// Reads and writes exactly `text`.
Rule accept(std::string_view text);
// Reads `in` and writes `out`.
Rule cross(std::string_view in, std::string_view out);
// Reads nothing and writes `text`.
Rule insert(std::string_view text);
// Reads what `rule` reads and writes nothing.
Rule erase(Rule rule);
Rule erase(std::string_view text);
// Reads one of the left texts and writes its right text.
Rule stringMap(const std::vector<std::pair<std::string, std::string>>& pairs);
// Reads and writes one byte in [lo, hi].
Rule byteRange(unsigned char lo, unsigned char hi);
// Reads and writes one of the (single-byte) characters of `chars`.
Rule anyOf(std::string_view chars);
// Reads and writes one well-formed UTF-8 character.
Rule utf8Char();

Rule operator|(Rule a, const Rule& b);  // union
Rule operator+(Rule a, const Rule& b);  // concatenation
Rule unionOf(std::vector<Rule> rules);
Rule star(Rule r);
Rule plus(Rule r);
Rule optional(Rule r);
Rule repeat(const Rule& r, int min, int max);
// Adds `weight` to every path (tropical: smaller wins).
Rule weighted(Rule r, float weight);
// Feeds what `a` writes into `b`.
Rule compose(Rule a, Rule b);
// Paths of acceptor `a` not in acceptor `b` (both read and write the same text).
Rule difference(Rule a, Rule b);
Rule inputSide(Rule r);   // acceptor of what r reads
// Removes arcs that read and write nothing.
Rule removeEpsilons(Rule r);
// Epsilon removal, then determinization and minimization with labels and weights encoded.
Rule optimize(Rule r);

// A copy of `r` that shares nothing with it (what a cache of rules keeps and hands out): no use
// of one copy, not even one that only reads it, reaches another.
Rule detachedCopy(const Rule& r);

// A grammar ready for the engine: final weights moved onto arcs, arcs sorted by input label.
Transducer finish(Rule r);

}  // namespace normwright::grammar::builder
