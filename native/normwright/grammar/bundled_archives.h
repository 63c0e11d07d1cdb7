#pragma once

// The grammars as gzip archives of their transducers, as the grammar compiler writes them beside
// the search forms (generated at build time). The program runs on the search forms
// (bundled_grammars.h); these serve the tests and tools that need the transducers themselves.

#include <cstddef>
#include <vector>

namespace normwright::grammar::bundled {

struct Archive {
  const char* name;  // the file name recorded in the gzip header
  const char* data;
  size_t size;
};

extern const Archive en_classify;
extern const Archive en_verbalize;
extern const Archive en_postprocess;
extern const Archive zh_classify;
extern const Archive zh_verbalize;
extern const Archive ja_classify;
extern const Archive ja_verbalize;
extern const Archive fr_classify;
extern const Archive fr_verbalize;
extern const Archive es_classify;
extern const Archive es_verbalize;
extern const Archive de_classify;
extern const Archive de_verbalize;
extern const Archive hi_classify;
extern const Archive hi_verbalize;
extern const Archive hi_postprocess;

// Every bundled archive, in the order of the language table.
const std::vector<const Archive*>& all();

}  // namespace normwright::grammar::bundled
