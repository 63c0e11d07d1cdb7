#pragma once

// Grammar normalization as the exported C interface offers it: the exported functions wrap
// these one to one (nemo_tn_fst, nemo_free_string, nemo_version).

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

}  // namespace normwright::grammar
