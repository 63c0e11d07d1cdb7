#include "normwright/grammar/grammar_interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "normwright/grammar/unicode_text.h"

namespace normwright::grammar {

std::optional<std::string> tn_fst_with(const LanguageGrammars* grammars, std::string_view text) {
  if (grammars == nullptr || !isValidUtf8(text)) return std::nullopt;
  std::string result = grammars->normalize(text);
  if (result.find('\0') != std::string::npos) return std::nullopt;
  return result;
}

std::optional<std::string> tn_fst(std::string_view text, std::string_view code) {
  if (!isValidUtf8(text) || !isValidUtf8(code)) return std::nullopt;
  return tn_fst_with(grammarsFor(code), text);
}

void out_of_memory() noexcept {
  std::fputs("normwright: out of memory\n", stderr);
  std::abort();
}

char* to_c_result(const std::optional<std::string>& result) {
  if (!result || result->find('\0') != std::string::npos) return nullptr;
  auto* out = static_cast<char*>(std::malloc(result->size() + 1));
  if (out == nullptr) throw std::bad_alloc();
  std::memcpy(out, result->c_str(), result->size() + 1);
  return out;
}

char* tn_fst_c(const char* text, const char* code) noexcept {
  if (text == nullptr || code == nullptr) return nullptr;
  return c_result_of([&] { return tn_fst(text, code); });
}

void free_result(char* result) noexcept { std::free(result); }

const char* version() noexcept {
  static constexpr char kVersion[] = "0.3.0";
  return kVersion;
}

}  // namespace normwright::grammar
