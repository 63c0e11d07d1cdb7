// Grammar files as normwright takes them in: the first byte picks the form (a gzip archive of a
// transducer, the transducer's binary form itself, or a search block), the rest is the file.
// A grammar that reads is then run over a short text, so that what a check let through is also
// walked.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "normwright/grammar/core/gzip.h"
#include "normwright/grammar/engine.h"
#include "normwright/grammar/grammar_set.h"

namespace {

using namespace normwright::grammar;

void walk(const SearchGrammar& grammar) {
  for (const std::string_view text : {"", "1", "ab 12"}) (void)engine::apply(grammar, text);
}

// Only the search form runs in the programs; composing a text with the transducer serves the
// tests, and OpenFst's epsilon removal need not end on a damaged one (a negative cycle).
void walk(const Transducer& grammar) { walk(grammar.search()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0:
        walk(load_gz(bytes));
        break;
      case 1:
        walk(Transducer::parse(bytes));
        break;
      default: {
        // A block is read where it lies, 8-byte aligned.
        std::unique_ptr<uint64_t[]> block(new uint64_t[bytes.size() / 8 + 1]);
        std::memcpy(block.get(), bytes.data(), bytes.size());
        walk(SearchGrammar::view(block.get(), bytes.size()));
      }
    }
  } catch (const GzipError&) {
  } catch (const TransducerFormatError&) {
  } catch (const SearchGrammarError&) {
  }
  return 0;
}
