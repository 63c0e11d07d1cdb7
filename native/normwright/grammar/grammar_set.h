#pragma once

// The built-in grammars: stored in the program in the form the search reads, each is checked
// and taken into use the first time a call needs it, once per process, then shared read-only by
// every thread. Grammars may also come from gzip archives of transducers (inflated and parsed).

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "normwright/grammar/bundled_archives.h"
#include "normwright/grammar/bundled_grammars.h"
#include "normwright/grammar/core/search_grammar.h"
#include "normwright/grammar/core/transducer.h"

namespace normwright::grammar {

// Inflates a gzip archive (through a 32 KiB input buffer) and parses the transducer in it.
// Throws GzipError or TransducerFormatError.
Transducer load_gz(std::string_view archive);

// Builds a bundled grammar or stops the process: a bundled archive that does not inflate or
// parse, or a stored grammar that is not a whole search grammar, means a corrupted build.
Transducer loadOrDie(const bundled::Archive& archive);
SearchGrammar loadOrDie(const bundled_grammars::Grammar& stored);

// Test seam: called with the archive name each time a grammar is built.
using GrammarBuildObserver = void (*)(const char* archiveName);
void setGrammarBuildObserver(GrammarBuildObserver observer);

class LazyGrammar {
 public:
  explicit LazyGrammar(const bundled_grammars::Grammar& stored) : stored_(&stored) {}
  explicit LazyGrammar(const bundled::Archive& archive) : archive_(&archive) {}
  LazyGrammar(const LazyGrammar&) = delete;
  LazyGrammar& operator=(const LazyGrammar&) = delete;

  // Builds on first use; a thread that needs it meanwhile waits for the builder.
  const SearchGrammar& get() const;
  bool isBuilt() const { return built_.load(std::memory_order_acquire); }

 private:
  const bundled_grammars::Grammar* stored_ = nullptr;
  const bundled::Archive* archive_ = nullptr;
  mutable std::once_flag once_;
  mutable std::optional<Transducer> parsed_;  // an archive's transducer, which `value_` reads
  mutable SearchGrammar value_;
  mutable std::atomic<bool> built_{false};
};

// One language's grammars and token joiner.
class LanguageGrammars {
 public:
  LanguageGrammars(const bundled_grammars::Grammar& classify, const bundled_grammars::Grammar& verbalize,
                   const bundled_grammars::Grammar* post, std::string_view joiner);
  LanguageGrammars(const bundled::Archive& classify, const bundled::Archive& verbalize,
                   const bundled::Archive* post, std::string_view joiner);
  LanguageGrammars(const LanguageGrammars&) = delete;
  LanguageGrammars& operator=(const LanguageGrammars&) = delete;

  // Builds the classifier, then the verbalizer, then the post-processor (if any) and runs the
  // grammar driver over the text. Never fails.
  std::string normalize(std::string_view text) const;

  const LazyGrammar& classify() const { return classify_; }
  const LazyGrammar& verbalize() const { return verbalize_; }
  const LazyGrammar* post() const { return post_ ? &*post_ : nullptr; }

 private:
  LazyGrammar classify_;
  LazyGrammar verbalize_;
  std::optional<LazyGrammar> post_;
  std::string joiner_;
};

// The process-wide grammars of a two-letter code ("en", "zh", ...): compared byte for byte, so
// "EN" or "en-US" give nullptr. Looking a code up builds nothing.
const LanguageGrammars* grammarsFor(std::string_view code);

// One module per language: its grammars, built on first use, and its entry point.
#define NORMWRIGHT_GRAMMAR_LANGUAGE(code)          \
  namespace code {                                 \
  const LanguageGrammars& grammars();              \
  std::string normalize(std::string_view text);    \
  }
NORMWRIGHT_GRAMMAR_LANGUAGE(en)
NORMWRIGHT_GRAMMAR_LANGUAGE(zh)
NORMWRIGHT_GRAMMAR_LANGUAGE(ja)
NORMWRIGHT_GRAMMAR_LANGUAGE(fr)
NORMWRIGHT_GRAMMAR_LANGUAGE(es)
NORMWRIGHT_GRAMMAR_LANGUAGE(de)
NORMWRIGHT_GRAMMAR_LANGUAGE(hi)
#undef NORMWRIGHT_GRAMMAR_LANGUAGE

}  // namespace normwright::grammar
