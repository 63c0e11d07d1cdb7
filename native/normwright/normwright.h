#ifndef NORMWRIGHT_NORMWRIGHT_H
#define NORMWRIGHT_NORMWRIGHT_H

/* The text normalization engine's exported interface.
 *
 * Text crosses as NUL-terminated UTF-8 both ways. Every string result is a fresh allocation the
 * caller owns and gives back, exactly once, through nemo_free_string; NULL means a NULL or
 * malformed argument (or an unknown language code), and callers then keep their own text.
 * Every function may be called from any thread. */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Exported whatever visibility the rest of the engine is built with. */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

/* Grammar normalization (written to spoken) for "en", "zh", "ja", "fr", "es", "de" or "hi",
 * byte-exact codes only. Text the grammar cannot read comes back unchanged. */
char* nemo_tn_fst(const char* text, const char* language);

/* Releases a result string; NULL is ignored. */
void nemo_free_string(char* result);

/* "0.3.0"; a static string, never freed. */
const char* nemo_version(void);

/* English spoken-to-written normalization of one whole expression ("second" is an ordinal). */
char* nemo_normalize(const char* text);

/* The same over running text: maximum span 16 tokens, no aviation reading, no "second" guard. */
char* nemo_normalize_sentence(const char* text);

/* Running text with options: `max_span` in tokens (0 means 16); `aviation` reads spoken digit
 * groups ("seven forty seven" 747); `second_guard` keeps the lone word "second" a word. */
char* nemo_normalize_sentence_with_options(const char* text, bool aviation, uint32_t max_span,
                                           bool second_guard);

/* English written-to-spoken normalization with the hand-written classes: one expression, or
 * running text with maximum span 16. */
char* nemo_tn_normalize(const char* text);
char* nemo_tn_normalize_sentence(const char* text);

/* User rules of spoken-to-written normalization: a whole expression or span whose lower-cased,
 * trimmed text equals `spoken` becomes `written`. Adding a spoken form again replaces its
 * written form; NULL or malformed arguments add nothing and remove nothing. */
void nemo_add_rule(const char* spoken, const char* written);
bool nemo_remove_rule(const char* spoken);
void nemo_clear_rules(void);
uint32_t nemo_rule_count(void);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif /* NORMWRIGHT_NORMWRIGHT_H */
