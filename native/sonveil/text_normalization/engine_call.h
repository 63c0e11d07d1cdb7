#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the package's objects call the engine: a NUL-terminated copy in, the result copied out
// and released at once.
namespace sonveil::engine_call {

// The engine reads its arguments up to the first NUL: a text holding one cannot be passed
// whole, so the callers keep such a text as it is.
inline bool passable(std::string_view text) { return text.find('\0') == std::string_view::npos; }

// A copy of an engine result, released at once; nothing for NULL.
std::optional<std::string> take(char* result);

// `call` (NUL-terminated text in, engine result out) on the text; the text itself when the
// engine gives nothing or the text cannot be passed.
template <typename Call>
std::string resultOr(std::string_view text, Call call) {
  if (!passable(text)) return std::string(text);
  std::string input(text);
  auto result = take(call(input.c_str()));
  return result ? std::move(*result) : input;
}

}  // namespace sonveil::engine_call
