#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "normwright/grammar/core/search_grammar.h"
#include "normwright/grammar/tag_parser.h"

namespace normwright::grammar::driver {

// Every order of n items in index-lexicographic order: the first index chosen in list order,
// the rest permuted the same way (3 gives 012, 021, 102, 120, 201, 210).
std::vector<std::vector<size_t>> perms(size_t n);

// The verbalizer candidates of a field list: each admissible order (only the given one when a
// field is "preserve_order"), serialized with the format's own spacing.
std::vector<std::string> permute(const FieldList& fields);

// Respaces the punctuation of `normalized` the way `input` spaces it: the ASCII marks, then the
// quotes, dashes and ellipsis of running text (« » “ ” „ ‘ ’ ‚ ‹ › – — …), which only lose the
// spaces the input does not have beside them.
std::string post_process_punct(std::string_view input, std::string_view normalized);

// The whole grammar road: classify, verbalize each token in the first order the verbalizer
// accepts, join, post-process and respace; a no-break space (U+00A0, U+202F) a grammar kept loses
// the joiner's spaces beside it. Text the classifier cannot read comes back as it is.
// Nothing written is dropped: when a token that holds text is accepted in no order (or the
// tagged text does not parse to its end), the text is cut at the white space nearest its middle
// and each side read alone, down to a run without white space, which stays as written.
//
// A long text goes through these steps piece by piece (the classifier's pieces of a kilobyte or
// so) with the result of taking it whole: the steps after the classifier read their input as it
// comes and keep only what a later piece could still change, so the memory a call needs beyond
// its text and result stays bounded whatever the length.
std::string normalize(const SearchGrammar& classifier, const SearchGrammar& verbalizer,
                      const SearchGrammar* postProcessor, std::string_view text,
                      std::string_view joiner);

// How much the later steps take in at once (tests take 1 byte to cut everywhere).
struct StreamLimits {
  size_t postBytes = 4096;          // joined text handed to the post-processor's search at once
  size_t respaceBytes = 4096;       // normalized text respaced at once
  size_t respaceBeside = 1 << 20;   // up to this size the respacing writes beside the text
};
std::string normalize(const SearchGrammar& classifier, const SearchGrammar& verbalizer,
                      const SearchGrammar* postProcessor, std::string_view text,
                      std::string_view joiner, const StreamLimits& limits);

}  // namespace normwright::grammar::driver
