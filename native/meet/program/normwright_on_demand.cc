// The normalization engine's exported functions, forwarded to the engine in its module beside
// the program (orvik-meet-normwright.so), which is opened on the first call: the engine and its
// transducer library are a large part of a start, and no command of the recorder calls them.
#include "meet/on_demand_library.h"
#include "normwright/normwright.h"

namespace {

orvik::meet::OnDemandLibrary engine("orvik-meet-normwright.so", orvik::meet::OnDemandLibrary::Where::besideProgram);

}  // namespace

ORVIK_ON_DEMAND(engine, nemo_tn_fst, 2)
ORVIK_ON_DEMAND(engine, nemo_free_string, 1)
ORVIK_ON_DEMAND(engine, nemo_version, 0)
ORVIK_ON_DEMAND(engine, nemo_normalize, 1)
ORVIK_ON_DEMAND(engine, nemo_normalize_sentence, 1)
ORVIK_ON_DEMAND(engine, nemo_normalize_sentence_with_options, 4)
ORVIK_ON_DEMAND(engine, nemo_tn_normalize, 1)
ORVIK_ON_DEMAND(engine, nemo_tn_normalize_sentence, 1)
ORVIK_ON_DEMAND(engine, nemo_add_rule, 2)
ORVIK_ON_DEMAND(engine, nemo_remove_rule, 1)
ORVIK_ON_DEMAND(engine, nemo_clear_rules, 0)
ORVIK_ON_DEMAND(engine, nemo_rule_count, 0)
