#pragma once

// A grammar in the form the path search reads: one block of packed arrays that the grammar
// compiler writes at build time and the program uses where it lies (no parsing, no copying).
// This header names no OpenFst type.

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace normwright::grammar {

class SearchGrammarError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The grammar in wide arrays, as it is derived from a transducer: each arc goes on through the
// states that only pass on to one next state without reading (one arc, empty input, not final)
// and writes everything those write, so the search skips the long runs of inserted text that
// tagged output consists of. Arcs of a state are sorted by input label (stable).
struct SearchIndex {
  struct Arc {
    int32_t ilabel = 0;
    float weight = 0;
    int32_t next = 0;
    uint32_t output = 0;  // its output bytes are outputs[output, output + outputLength)
    uint32_t outputLength = 0;
  };
  int32_t start = -1;
  std::vector<float> finals;    // per state, +infinity when not final
  std::vector<uint32_t> first;  // per state, its first arc; one more entry closes the last state
  std::vector<Arc> arcs;
  std::string outputs;
};

// The packed form of a SearchIndex. Only the states the start reaches are kept, numbered in
// their old order (so "the lowest state wins" ties come out the same); each arc holds its input
// byte and the indices of its weight, its output and its next state in as many bits as the
// grammar needs, in as few whole bytes as those take (at most 8); weights and output strings
// are stored once each. Each state also has the set of its labels' classes (labelClass), so that
// a search learns from two bytes that a state reads no arc for a byte, or none over empty input:
// most states alive in a search read neither.
//
// Block layout (little-endian, every array 8-byte aligned): a 64-byte header, then the arcs
// (8 bytes of padding after the last, so that each is read as one 64-bit word), first arc per
// state (uint32, one more closes the last state), label classes per state (uint16, bit c set when
// an arc's label is of class c), weights (float), final states (uint32, ascending) with their
// weights (float), output offsets (uint32, one more closes the last) and output bytes.
class SearchGrammar {
 public:
  // A grammar that reads nothing.
  SearchGrammar() = default;

  // Checks a block and reads it where it lies: `data` must outlive the result and be 8-byte
  // aligned. Throws SearchGrammarError saying what is wrong.
  static SearchGrammar view(const void* data, size_t size);

  // As view, for a block this program's own build wrote and carries: the header and the layout
  // are checked, the arcs are not (their check reads every page of a grammar of megabytes, most
  // of a first call's time). The tests check every such block whole.
  static SearchGrammar viewBuilt(const void* data, size_t size);

  // The block form of `index`. Throws SearchGrammarError when an input label is not a byte or
  // the grammar needs more than 64 bits an arc.
  static std::string encode(const SearchIndex& index);

  int32_t start() const { return start_; }  // -1: reads nothing
  uint32_t numStates() const { return numStates_; }
  uint32_t numArcs() const { return numArcs_; }
  size_t sizeBytes() const { return size_; }

  // The arcs of `state` are [firstArc(state), firstArc(state + 1)).
  uint32_t firstArc(uint32_t state) const { return first_[state]; }
  // Bit labelClass(l) is set when the state has an arc of label l (and maybe when not).
  uint32_t labelClasses(uint32_t state) const { return labelClasses_[state]; }
  // The class of a label among 16: the empty label alone in class 0; letters in ten groups
  // (either case); digits; white space; the other ASCII bytes; UTF-8 continuation bytes; the
  // other bytes.
  static uint32_t labelClass(uint32_t label) { return kLabelClass[label & 0xFF]; }
  // The label is an arc's first byte; only the next state, the highest field, needs the arc's
  // own bits cut from the word.
  uint32_t label(uint32_t arc) const {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return arcs_[size_t{arc} * arcBytes_];
#else
    return static_cast<uint32_t>(word(arc) & 0xFF);
#endif
  }
  float weight(uint32_t arc) const { return weights_[(rawWord(arc) >> 8) & weightMask_]; }
  uint32_t next(uint32_t arc) const { return static_cast<uint32_t>(word(arc) >> nextShift_); }
  std::string_view output(uint32_t arc) const {
    const uint32_t id = static_cast<uint32_t>(rawWord(arc) >> outputShift_) & outputMask_;
    return {outputBytes_ + outputStart_[id], outputStart_[id + 1] - outputStart_[id]};
  }
  // +infinity when the state is not final.
  float finalWeight(uint32_t state) const;

 private:
  uint64_t word(uint32_t arc) const { return rawWord(arc) & arcMask_; }
  // With the bytes of the arcs after it above its own bits.
  uint64_t rawWord(uint32_t arc) const {
    uint64_t w;
    std::memcpy(&w, arcs_ + size_t{arc} * arcBytes_, sizeof(w));
    return w;
  }

  const unsigned char* arcs_ = nullptr;
  size_t arcBytes_ = 8;
  uint64_t arcMask_ = ~uint64_t{0};
  const uint32_t* first_ = kNoFirst;
  const uint16_t* labelClasses_ = nullptr;
  const float* weights_ = nullptr;
  const uint32_t* finalStates_ = nullptr;
  const float* finalWeights_ = nullptr;
  const uint32_t* outputStart_ = nullptr;
  const char* outputBytes_ = nullptr;
  int32_t start_ = -1;
  uint32_t numStates_ = 0;
  uint32_t numArcs_ = 0;
  uint32_t numFinals_ = 0;
  uint64_t weightMask_ = 0;
  uint32_t outputMask_ = 0;
  unsigned outputShift_ = 8;
  unsigned nextShift_ = 9;
  size_t size_ = 0;
  uint32_t numWeights_ = 0;
  uint32_t numOutputs_ = 0;
  uint32_t outputByteCount_ = 0;
  static constexpr uint32_t kNoFirst[1] = {0};
  static const std::array<uint8_t, 256> kLabelClass;

  void checkArcs() const;
};

// FNV-1a (64 bits) of a block: recorded beside each stored grammar, so that a changed block
// always changes the source that embeds it.
uint64_t blockDigest(std::string_view bytes);

}  // namespace normwright::grammar
