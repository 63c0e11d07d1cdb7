#pragma once

#include <ostream>

#include "sonveil/vad/fsmn_vad_decision.h"

namespace sonveil {

// Segments print as "(start, end)" in failure messages.
inline void PrintTo(const FsmnVadSegment& s, std::ostream* os) {
  *os << "(" << s.startMs << ", " << s.endMs << ")";
}

}  // namespace sonveil
