#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace sonveil {

// How one inference pass declares the window's length to the models (a set of options).
class InferenceLengthPolicy {
 public:
  static const InferenceLengthPolicy encoderFull;       // the encoder is told every mel frame is valid
  static const InferenceLengthPolicy preprocessorFull;  // the preprocessor is told the whole array
  static const InferenceLengthPolicy trimmedTail;       // 0.2 s less, floored to whole frames

  constexpr InferenceLengthPolicy() = default;
  constexpr explicit InferenceLengthPolicy(int rawValue) : rawValue_(rawValue) {}
  InferenceLengthPolicy(std::initializer_list<InferenceLengthPolicy> options);

  constexpr int rawValue() const { return rawValue_; }
  constexpr bool contains(InferenceLengthPolicy o) const { return (rawValue_ & o.rawValue_) == o.rawValue_; }
  constexpr bool isEmpty() const { return rawValue_ == 0; }
  constexpr bool isSubset(InferenceLengthPolicy of) const { return (rawValue_ & ~of.rawValue_) == 0; }
  constexpr bool isDisjoint(InferenceLengthPolicy with) const { return (rawValue_ & with.rawValue_) == 0; }
  void insert(InferenceLengthPolicy o) { rawValue_ |= o.rawValue_; }
  void remove(InferenceLengthPolicy o) { rawValue_ &= ~o.rawValue_; }
  friend constexpr InferenceLengthPolicy operator|(InferenceLengthPolicy a, InferenceLengthPolicy b) {
    return InferenceLengthPolicy(a.rawValue_ | b.rawValue_);
  }
  friend constexpr InferenceLengthPolicy operator&(InferenceLengthPolicy a, InferenceLengthPolicy b) {
    return InferenceLengthPolicy(a.rawValue_ & b.rawValue_);
  }
  friend constexpr InferenceLengthPolicy operator^(InferenceLengthPolicy a, InferenceLengthPolicy b) {
    return InferenceLengthPolicy(a.rawValue_ ^ b.rawValue_);
  }
  constexpr bool operator==(const InferenceLengthPolicy&) const = default;

  // Option names joined with "+" in the order encoderFull, preprocessorFull, trimmedTail;
  // "actual" for the empty set.
  std::string description() const;

  // The policies tried after an empty decode, in order: 1, 2, 4, 5, 6.
  static const std::vector<InferenceLengthPolicy>& emptyDecodeRecoveryPolicies();

 private:
  int rawValue_ = 0;
};

}  // namespace sonveil
