#pragma once

// OpenFst side of Transducer; only the C++17 sources of this directory include it.

#include <fst/fstlib.h>

#include "normwright/grammar/core/transducer.h"

namespace normwright::grammar {

struct Transducer::Impl {
  fst::StdVectorFst fst;
  // Filled from `fst` once it is final: the packed block and the search's view of it.
  std::vector<uint64_t> block;
  SearchGrammar search;
};

// Takes the transducer, sorts its arcs by input label and computes its property bits.
Transducer makeTransducer(fst::StdVectorFst&& f);

}  // namespace normwright::grammar
