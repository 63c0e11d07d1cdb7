#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace normwright::grammar::driver {

// The respacing of punctuation against the input, taken in over the normalized text piece by
// piece, with the result of one pass over the whole text. The marks are the ASCII ones in code
// order, then the quotes, dashes and ellipsis of running text (`kTypographic` in the source),
// each respaced in turn on what the marks before it left; these only take spaces out.
//
// Each mark's pass pairs its places in the input with its places in the normalized text from left
// to right and only ever reads or changes the normalized characters beside a paired place, so the
// normalized text is taken in chunks cut between two characters that are no mark: every mark's
// pass over a chunk is done before the next chunk, and a mark carries its place in the input
// (which is whole) from one chunk to the next. Two things of the whole pass are only known at its
// end: whether a mark is as often in the normalized text as in the input (then its places are
// paired in turn, otherwise only where a neighbour matches), and whether the normalized text holds
// a pair of backquotes. The respacer goes by its `Assumptions` and tells at the end whether they
// held where they mattered; when not, the pass is made again with `corrected()`.
class PunctRespacer {
 public:
  struct Assumptions {
    // Bit i: the i-th mark (in pass order) is taken as being as often in both texts. A mark that
    // is not in `fixedMarks` is guessed the first time it matters: as often when every place of
    // it so far has been paired in turn.
    uint64_t equalMarks = 0;
    uint64_t fixedMarks = 0;
    bool pairsAsQuote = false;  // the input's backquote pairs read as one quote
    bool operator==(const Assumptions&) const = default;
  };

  // What the whole pass would assume before it has seen the normalized text.
  static Assumptions firstGuess(std::string_view input);

  // The most the respacing can add to `normalized`: two spaces a mark.
  static size_t mostAdded(std::string_view normalized);

  static constexpr int kMarkCount = 32 + 13;

  PunctRespacer(std::string_view input, const Assumptions& assumptions);

  // Takes in more normalized text; respaced text that is final is appended to `out`.
  void push(std::string_view normalized, std::string& out);
  // The normalized text has ended: the rest is appended to `out`.
  void finish(std::string& out);

  // After finish: whether the assumptions were those of the whole pass wherever they made a
  // difference; when not, the ones to make the pass again with.
  bool held() const { return held_; }
  const Assumptions& corrected() const { return corrected_; }

  // Chunks end at the first place the cut allows past this many bytes (tests take 1).
  void setChunkBytes(size_t bytes) { chunkBytes_ = bytes; }

 private:
  // A character of the normalized text as the pass changes it: emptied, and spaces added after.
  struct Element {
    uint32_t begin;
    uint8_t length;
    bool cleared = false;
    uint8_t spaces = 0;
  };
  struct MarkState {
    size_t inAt = 0;       // the input place the mark's next search starts at (a character start)
    bool done = false;     // its pass has ended for good
    bool absent = true;    // not in the input: no pass at all
    bool invalidSeen = false;  // a pairing whose neighbours did not match came up
    bool equal = false;        // taken as as often in both texts (once fixed or guessed)
    bool decided = false;
    uint64_t taken = 0;        // input places paired or passed over
    uint64_t inCount = 0;
    uint64_t outCount = 0;  // elements exactly the mark when its pass reached them
  };

  void processChunk(size_t first, size_t end, bool last, std::string& out);
  void passOver(int mark, size_t first, size_t end, bool last);
  void drop(size_t count);
  bool elementIs(const Element& e, std::string_view text) const;
  bool elementIsSpace(const Element& e) const;
  std::string_view elementChar(const Element& e) const;

  // The input as the pass reads it: characters, a backquote pair as one quote when assumed.
  size_t findMark(int mark, size_t from, size_t& length) const;
  std::string_view charBefore(size_t at) const;
  std::string_view charAt(size_t at, size_t& length) const;

  std::string_view input_;
  Assumptions assumed_;
  Assumptions corrected_;
  bool held_ = true;
  size_t chunkBytes_ = 4096;
  MarkState marks_[kMarkCount];
  uint64_t chunkCounts_[kMarkCount] = {};

  std::string pending_;  // normalized text taken in and not yet respaced
  std::vector<Element> elements_;
  size_t elementsDone_ = 0;  // elements of pending_ already split (a character may be cut off)
  bool sawBackquotePair_ = false;
};

}  // namespace normwright::grammar::driver
