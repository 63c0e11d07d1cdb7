#include "normwright/text/span_search.h"

#include <algorithm>

#include "normwright/text/unicode_text.h"

namespace normwright::text {
namespace {

bool is_edge_punctuation(char32_t cp) {
  switch (cp) {
    case '!': case '"': case '(': case ')': case ',': case '.': case ':':
    case ';': case '?': case '[': case ']': case '`': case '{': case '}':
      return true;
    default:
      return false;
  }
}

bool is_inner_split(char32_t cp) {
  switch (cp) {
    case '!': case '\'': case '(': case ')': case '?': case '[': case ']':
    case '{': case '}': case 0x00A7: case 0x2013:
      return true;
    default:
      return false;
  }
}

bool is_closing(char32_t cp) {
  return cp == '!' || cp == ')' || cp == '?' || cp == ']' || cp == '}' || cp == 0x2013;
}

void split_word(std::string_view word, std::vector<std::string>& tokens) {
  std::size_t start = 0;
  while (start < word.size()) {
    const CodePoint cp = decode_at(word, start);
    if (!is_edge_punctuation(cp.value)) break;
    tokens.emplace_back(word.substr(start, cp.length));
    start += cp.length;
  }
  if (start == word.size()) return;

  std::size_t end = word.size();
  while (end > start) {
    const CodePoint cp = decode_before(word, end);
    if (!is_edge_punctuation(cp.value)) break;
    end -= cp.length;
  }

  std::size_t piece = start;
  for (std::size_t pos = start; pos < end;) {
    const CodePoint cp = decode_at(word, pos);
    if (is_inner_split(cp.value)) {
      if (pos > piece) tokens.emplace_back(word.substr(piece, pos - piece));
      tokens.emplace_back(word.substr(pos, cp.length));
      piece = pos + cp.length;
    }
    pos += cp.length;
  }
  if (end > piece) tokens.emplace_back(word.substr(piece, end - piece));

  for (std::size_t pos = end; pos < word.size();) {
    const CodePoint cp = decode_at(word, pos);
    tokens.emplace_back(word.substr(pos, cp.length));
    pos += cp.length;
  }
}

}  // namespace

std::vector<Pretoken> pretokenize(std::string_view sentence) {
  std::vector<Pretoken> out;
  std::vector<std::string> pieces;
  bool first_word = true;
  for (std::string_view word : split_white_space(sentence)) {
    pieces.clear();
    split_word(word, pieces);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      std::string separator = (i == 0 && !first_word) ? " " : "";
      out.push_back({std::move(pieces[i]), std::move(separator)});
    }
    first_word = false;
  }
  return out;
}

void push_detokenized(std::string& output, std::string_view separator, std::string_view piece) {
  if (!separator.empty()) {
    output.append(separator);
  } else if (!output.empty() && !piece.empty() &&
             is_closing(decode_before(output, output.size()).value) &&
             (is_ascii_letter(piece[0]) || is_ascii_digit(piece[0]))) {
    output.push_back(' ');
  }
  output.append(piece);
}

std::string span_search(std::string_view sentence, std::size_t max_span, const SpanChain& chain) {
  return span_search(sentence, max_span, SpanChainAhead([&chain](std::string_view span, std::string_view) {
                       return chain(span);
                     }));
}

std::string span_search(std::string_view sentence, std::size_t max_span, const SpanChainAhead& chain) {
  const std::string_view trimmed = trim_white_space(sentence);
  if (trimmed.empty()) return {};
  const std::vector<Pretoken> tokens = pretokenize(trimmed);
  const std::size_t n = tokens.size();
  const std::size_t m = max_span < 2 ? 1 : max_span;

  std::string output;
  std::string span;
  std::size_t s = 0;
  while (s < n) {
    // Ends are tried from the longest span down, so the first candidate is the best one: a
    // later (shorter) one can neither be longer nor end at the same place.
    std::optional<SpanReading> best;
    std::size_t best_end = s;
    for (std::size_t e = std::min(s + m, n); e > s && !best; --e) {
      span = tokens[s].text;
      for (std::size_t i = s + 1; i < e; ++i) {
        span += tokens[i].separator;
        span += tokens[i].text;
      }
      std::optional<SpanReading> reading = chain(span, e < n ? std::string_view(tokens[e].text) : std::string_view());
      if (!reading) continue;
      const std::string_view core = trim_white_space(reading->text);
      if (core.empty() || core == span) continue;
      best = std::move(reading);
      best_end = e;
    }
    if (best) {
      push_detokenized(output, tokens[s].separator, best->text);
      s = best_end;
    } else {
      push_detokenized(output, tokens[s].separator, tokens[s].text);
      s += 1;
    }
  }
  return output;
}

}  // namespace normwright::text
