#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace sonveil {

// Why text was committed. A punctuation reason carries its mark, one user-perceived character.
class CommitReason {
 public:
  enum class Kind { punctuation, debounceTimeout, manualCommit, endOfUtterance };

  static CommitReason punctuation(std::string mark) { return CommitReason(Kind::punctuation, std::move(mark)); }
  static CommitReason debounceTimeout() { return CommitReason(Kind::debounceTimeout, {}); }
  static CommitReason manualCommit() { return CommitReason(Kind::manualCommit, {}); }
  static CommitReason endOfUtterance() { return CommitReason(Kind::endOfUtterance, {}); }

  Kind kind() const { return kind_; }
  // The mark of a punctuation reason; empty for the others.
  const std::string& mark() const { return mark_; }

  // Same kind and, for punctuation, canonically equal marks.
  bool operator==(const CommitReason& other) const;

 private:
  CommitReason(Kind kind, std::string mark) : kind_(kind), mark_(std::move(mark)) {}

  Kind kind_;
  std::string mark_;
};

// What the layer shows after one operation.
struct CommitLayerUpdate {
  std::string committedText;
  std::string ghostText;
  std::string totalText;
  // Absent after a partial text without a mark and after a reset.
  std::optional<CommitReason> lastCommitReason;
  std::chrono::system_clock::time_point timestamp;
};

}  // namespace sonveil
