#include "sonveil/asr/streaming/commit/commit_layer_update.h"

#include "sonveil/text/unicode_text.h"

namespace sonveil {

bool CommitReason::operator==(const CommitReason& other) const {
  if (kind_ != other.kind_) return false;
  return kind_ != Kind::punctuation || unicode::canonicallyEquals(mark_, other.mark_);
}

}  // namespace sonveil
