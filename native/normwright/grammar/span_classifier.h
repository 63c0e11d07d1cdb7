#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "normwright/grammar/core/search_grammar.h"

namespace normwright::grammar::driver {

// Bounds on the pieces a long text is classified in.
struct SpanLimits {
  size_t whole = 2048;   // texts up to this size are classified in one piece
  size_t target = 1024;  // a piece ends at the first safe boundary after this many bytes
  size_t most = 4096;    // and at the latest at the last boundary before this, safe or not
  size_t window = 48;    // bytes of context on each side when a boundary is checked
  int checks = 16;       // boundaries checked per piece before the last one checked is taken
};

// The classifier's tagged output for the text. A long text is classified piece by piece, cut
// at white space (or after an ideographic comma or full stop; in a long run without either, after
// an ASCII mark) where no token crosses: a boundary is taken when the classifier reads the words
// around it exactly as it reads the words on each side alone (after an ideographic stop, also where
// it reads the plain text on both sides as one run, which passes through the same cut or not).
// Work and memory then grow with the text, not faster; a run without any such boundary is never
// cut. Nothing when a piece cannot be read.
std::optional<std::string> classifyInSpans(const SearchGrammar& classifier, std::string_view text,
                                           const SpanLimits& limits = {});

// The same pieces one after another, so that a long text's tags need not be held at once: their
// tagged texts, each followed by what the classifier writes after it, joined are classifyInSpans.
class SpanPieces {
 public:
  SpanPieces(const SearchGrammar& classifier, std::string_view text, const SpanLimits& limits = {});
  ~SpanPieces();
  SpanPieces(const SpanPieces&) = delete;
  SpanPieces& operator=(const SpanPieces&) = delete;

  // The next piece's tagged text, or nothing when the piece cannot be read; false after the last.
  bool next(std::optional<std::string>& tagged);
  // The same handed to `sink` in parts as the search gives them (a piece without white space may
  // be the whole text, and its tags many times that); `read` is false, and nothing handed, when
  // the piece cannot be read.
  bool next(const std::function<void(std::string_view)>& sink, bool& read);

 private:
  class Cutter;
  std::unique_ptr<Cutter> cutter_;
  size_t at_ = 0;
  bool done_ = false;
};

}  // namespace normwright::grammar::driver
