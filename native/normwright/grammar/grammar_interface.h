#pragma once

// Grammar normalization as the exported C interface offers it: the exported functions wrap
// these one to one (nemo_tn_fst, nemo_free_string, nemo_version).

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "normwright/grammar/grammar_set.h"

namespace normwright::grammar {

// Nothing when the text or the code is not well-formed UTF-8, when the code is not exactly one
// of "en", "zh", "ja", "fr", "es", "de", "hi" (checked before any grammar is touched), or when
// the result would hold a NUL byte. Text the classifier cannot read comes back unchanged.
std::optional<std::string> tn_fst(std::string_view text, std::string_view code);

// The same with an explicit grammar set (nullptr: unknown language).
std::optional<std::string> tn_fst_with(const LanguageGrammars* grammars, std::string_view text);

// Over NUL-terminated strings: NULL in gives NULL; the result is a malloc'ed copy the caller
// releases with free_result. No exception leaves; running out of memory stops the process.
char* tn_fst_c(const char* text, const char* code) noexcept;
void free_result(char* result) noexcept;

// "0.3.0", a static string that is never released.
const char* version() noexcept;

// The C form of a result: a malloc'ed NUL-terminated copy that free_result releases, or NULL
// for no result and for a text holding a NUL byte.
[[noreturn]] void out_of_memory() noexcept;
char* to_c_result(const std::optional<std::string>& result);

// Runs `produce` (giving an optional text) behind an exported function: no exception leaves,
// and running out of memory stops the process.
template <typename Produce>
char* c_result_of(Produce&& produce) noexcept {
  try {
    return to_c_result(produce());
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (const std::exception& e) {
    // Nothing else is thrown on these roads; if it ever is, the caller keeps its own text.
    std::fprintf(stderr, "normwright: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace normwright::grammar
