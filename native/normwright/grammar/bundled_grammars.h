#pragma once

// The grammars compiled into the program, in the form the path search reads (generated at
// build time by the grammar compiler; see compiler/main.cc).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace normwright::grammar::bundled_grammars {

struct Grammar {
  const char* name;  // the archive's name, "en_classify.fst"
  const void* data;  // a SearchGrammar block, 64-byte aligned
  size_t size;
  uint64_t digest;   // blockDigest() of the block as the compiler wrote it
};

extern const Grammar en_classify;
extern const Grammar en_verbalize;
extern const Grammar en_postprocess;
extern const Grammar zh_classify;
extern const Grammar zh_verbalize;
extern const Grammar ja_classify;
extern const Grammar ja_verbalize;
extern const Grammar fr_classify;
extern const Grammar fr_verbalize;
extern const Grammar es_classify;
extern const Grammar es_verbalize;
extern const Grammar de_classify;
extern const Grammar de_verbalize;
extern const Grammar hi_classify;
extern const Grammar hi_verbalize;
extern const Grammar hi_postprocess;

// Every bundled grammar, in the order of the language table.
const std::vector<const Grammar*>& all();

}  // namespace normwright::grammar::bundled_grammars
