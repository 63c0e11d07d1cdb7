#pragma once

// The grammar archives compiled into the program (generated at build time).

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

// Every bundled archive, in the order of the language table.
const std::vector<const Archive*>& all();

}  // namespace normwright::grammar::bundled
