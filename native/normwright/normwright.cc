#include "normwright/normwright.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

#include "normwright/grammar/grammar_interface.h"
#include "normwright/grammar/unicode_text.h"
#include "normwright/itn/en/custom_rules.h"
#include "normwright/itn/en/inverse_normalizer.h"
#include "normwright/tn/en/text_normalizer.h"

namespace {

constexpr std::size_t kDefaultMaxSpan = 16;

// Measured up to its NUL and checked as UTF-8; nothing for NULL or malformed text.
std::optional<std::string_view> argument(const char* text) {
  if (text == nullptr) return std::nullopt;
  const std::string_view view(text);
  if (!normwright::grammar::isValidUtf8(view)) return std::nullopt;
  return view;
}

template <typename Normalize>
char* normalized(const char* text, Normalize normalize) noexcept {
  const auto input = argument(text);
  if (!input) return nullptr;
  return normwright::grammar::c_result_of([&] { return std::optional<std::string>(normalize(*input)); });
}

// The rule functions report nothing; running out of memory stops the process as everywhere.
template <typename Run>
auto guarded(Run run) noexcept {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    normwright::grammar::out_of_memory();
  }
}

}  // namespace

extern "C" {

char* nemo_tn_fst(const char* text, const char* language) {
  return normwright::grammar::tn_fst_c(text, language);
}

void nemo_free_string(char* result) { normwright::grammar::free_result(result); }

const char* nemo_version(void) { return normwright::grammar::version(); }

char* nemo_normalize(const char* text) {
  return normalized(text, [](std::string_view input) { return normwright::normalize_inner(input, false); });
}

char* nemo_normalize_sentence(const char* text) {
  return nemo_normalize_sentence_with_options(text, false, 0, false);
}

char* nemo_normalize_sentence_with_options(const char* text, bool aviation, uint32_t max_span,
                                           bool second_guard) {
  const std::size_t span = max_span == 0 ? kDefaultMaxSpan : max_span;
  return normalized(text, [&](std::string_view input) {
    return normwright::normalize_sentence_inner(input, span, aviation, second_guard);
  });
}

char* nemo_tn_normalize(const char* text) { return normalized(text, normwright::tn_normalize); }

char* nemo_tn_normalize_sentence(const char* text) {
  return normalized(text, [](std::string_view input) {
    return normwright::tn_normalize_sentence_with_max_span(input, kDefaultMaxSpan);
  });
}

void nemo_add_rule(const char* spoken, const char* written) {
  const auto spoken_text = argument(spoken);
  const auto written_text = argument(written);
  if (!spoken_text || !written_text) return;
  guarded([&] { normwright::custom_rules::add_rule(*spoken_text, *written_text); });
}

bool nemo_remove_rule(const char* spoken) {
  const auto spoken_text = argument(spoken);
  if (!spoken_text) return false;
  return guarded([&] { return normwright::custom_rules::remove_rule(*spoken_text); });
}

void nemo_clear_rules(void) { normwright::custom_rules::clear_rules(); }

uint32_t nemo_rule_count(void) {
  const std::size_t count = normwright::custom_rules::rule_count();
  return static_cast<uint32_t>(std::min<std::size_t>(count, std::numeric_limits<uint32_t>::max()));
}

}  // extern "C"
