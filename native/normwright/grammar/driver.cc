#include "normwright/grammar/driver.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "normwright/grammar/engine.h"
#include "normwright/grammar/span_classifier.h"
#include "normwright/grammar/unicode_text.h"

namespace normwright::grammar::driver {
namespace {

std::vector<std::string> serializations(const FieldList& fields, const std::vector<size_t>& order) {
  std::vector<std::string> partial{""};
  for (const size_t index : order) {
    const Field& field = fields[index];
    std::vector<std::string> next;
    switch (field.value.kind) {
      case Val::Kind::Text:
        for (auto& s : partial) s += field.name + ": \"" + field.value.text + "\" ";
        continue;
      case Val::Kind::OrderMarker:
        for (auto& s : partial) s += field.name + ": true ";
        continue;
      case Val::Kind::List: {
        const std::vector<std::string> nested = permute(field.value.list);
        next.reserve(partial.size() * nested.size());
        for (const auto& s : partial) {
          for (const auto& g : nested) next.push_back(s + " " + field.name + " { " + g + " } ");
        }
        partial = std::move(next);
        continue;
      }
    }
  }
  return partial;
}

void collapseSpaces(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  text = std::move(out);
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (true) {
    const size_t found = text.find(from, at);
    if (found == std::string::npos) break;
    out.append(text, at, found - at);
    out.append(to);
    at = found + from.size();
  }
  out.append(text, at, std::string::npos);
  text = std::move(out);
}

bool isAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// A no-break space (U+00A0, U+202F) that a grammar kept as written is the gap itself: the spaces
// the joiner put beside it go.
void keepNoBreakSpaces(std::string& text) {
  if (text.find("\xC2\xA0") == std::string::npos && text.find("\xE2\x80\xAF") == std::string::npos) return;
  for (const char* space : {"\xC2\xA0", "\xE2\x80\xAF"}) {
    replaceAll(text, std::string(" ") + space, space);
    replaceAll(text, std::string(space) + " ", space);
  }
}

// Whether a field list holds any text: a token without any loses nothing when it adds nothing.
bool holdsText(const FieldList& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const Field& f) {
    return (f.value.kind == Val::Kind::Text && !f.value.text.empty()) ||
           (f.value.kind == Val::Kind::List && holdsText(f.value.list));
  });
}

// Each token's piece: the verbalizer's reading in the first order it accepts. Nothing when the
// tagged text does not parse to its end or a token that holds text is accepted in no order:
// what the grammars could not read would otherwise be lost.
std::optional<std::vector<std::string>> verbalizeTokens(std::string_view tagged,
                                                        const SearchGrammar& verbalizer) {
  TagParser parser(tagged);
  const FieldList tokens = parser.parse();
  if (!parser.parsedAll()) return std::nullopt;
  std::vector<std::string> pieces;
  pieces.reserve(tokens.size());
  for (const Field& token : tokens) {
    std::optional<std::string> piece;
    for (const auto& candidate : permute(FieldList{token})) {
      piece = engine::apply(verbalizer, candidate);
      if (piece) break;
    }
    if (!piece && holdsText(FieldList{token})) return std::nullopt;
    pieces.push_back(piece ? std::move(*piece) : std::string());
  }
  return pieces;
}

// Where a text read only in part may be cut in two: a run of white space, dropped [begin, end),
// or the place after an ideographic stop (begin == end), as texts without spaces are cut.
struct Cut {
  size_t begin = 0;
  size_t end = 0;
};

// The cut of `text` (without white space at either end) nearest its middle, if it has one.
std::optional<Cut> middleCut(std::string_view text) {
  std::optional<Cut> best;
  const auto distance = [&](const Cut& c) {
    const size_t centre = c.begin + (c.end - c.begin) / 2;
    return centre > text.size() / 2 ? centre - text.size() / 2 : text.size() / 2 - centre;
  };
  const auto consider = [&](Cut c) {
    if (c.begin > 0 && c.end < text.size() && (!best || distance(c) < distance(*best))) best = c;
  };
  for (size_t at = 0; at < text.size();) {
    if (whitespaceLength(text, at) > 0) {
      size_t end = at;
      while (const size_t n = whitespaceLength(text, end)) end += n;
      consider({at, end});
      at = end;
    } else if (const size_t n = ideographicStopLength(text, at)) {
      at += n;
      if (whitespaceLength(text, at) == 0) consider({at, at});
    } else {
      ++at;
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
  }
  return best;
}

// A text the classifier read but whose tags could not all be verbalized: cut in two at the cut
// nearest its middle and each side normalized alone, so that only the run without a cut around
// what could not be read stays as written and the rest keeps its reading. Only a side that fails
// again is cut again: one such token costs about three readings of the text.
std::string keepUnread(const SearchGrammar& classifier, const SearchGrammar& verbalizer,
                       const SearchGrammar* postProcessor, std::string_view text,
                       std::string_view joiner) {
  const std::string_view core = trimWhitespace(text);
  const std::optional<Cut> cut = middleCut(core);
  if (!cut) return std::string(core);
  const std::string left = normalize(classifier, verbalizer, postProcessor, core.substr(0, cut->begin), joiner);
  const std::string right = normalize(classifier, verbalizer, postProcessor, core.substr(cut->end), joiner);
  std::string joined = left;
  if (!left.empty() && !right.empty()) joined += core.substr(cut->begin, cut->end - cut->begin);
  joined += right;
  collapseSpaces(joined);
  return joined;
}

}  // namespace

std::vector<std::vector<size_t>> perms(size_t n) {
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::vector<std::vector<size_t>> out;
  do {
    out.push_back(order);
  } while (std::next_permutation(order.begin(), order.end()));
  return out;
}

std::vector<std::string> permute(const FieldList& fields) {
  const bool fixed = std::any_of(fields.begin(), fields.end(),
                                 [](const Field& f) { return f.name == "preserve_order"; });
  std::vector<std::vector<size_t>> orders;
  if (fixed) {
    orders.emplace_back(fields.size());
    std::iota(orders.back().begin(), orders.back().end(), size_t{0});
  } else {
    orders = perms(fields.size());
  }
  std::vector<std::string> candidates;
  for (const auto& order : orders) {
    auto more = serializations(fields, order);
    candidates.insert(candidates.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
  }
  return candidates;
}

namespace {

// Respaces each occurrence of the mark `p` in `out` as `in` spaces it (see post_process_punct).
void respaceMark(const std::vector<std::string>& in, std::vector<std::string>& out, const std::string& p) {
  const size_t lastIn = in.size() - 1;
  const size_t lastOut = out.size() - 1;
  const auto inCount = std::count(in.begin(), in.end(), p);
  if (inCount == 0) return;
  // Only elements that are the mark alone count: one respaced earlier ("x " or empty) is no
  // longer it.
  const bool equal = inCount == std::count(out.begin(), out.end(), p);
  size_t inAt = 0;
  size_t outAt = 0;
  // The mark's next place in the output only moves when `outAt` does: found once per move, so
  // that many unmatched marks in the input do not rescan the output each.
  size_t o = 0;
  size_t oFoundFrom = std::string::npos;
  while (true) {
    const auto kIt = std::find(in.begin() + static_cast<std::ptrdiff_t>(std::min(inAt, in.size())), in.end(), p);
    if (kIt == in.end()) break;
    if (oFoundFrom != outAt) {
      const auto oIt = std::find(out.begin() + static_cast<std::ptrdiff_t>(std::min(outAt, out.size())), out.end(), p);
      o = static_cast<size_t>(oIt - out.begin());
      oFoundFrom = outAt;
    }
    if (o == out.size()) break;
    const auto k = static_cast<size_t>(kIt - in.begin());
    const bool valid = (o > 0 && k > 0 && out[o - 1] == in[k - 1]) ||
                       (o != lastOut && k != lastIn && out[o + 1] == in[k + 1]);
    if (!equal && !valid) {
      inAt = k + 1;
      continue;
    }
    if (o > 0 && k > 0) {
      if (out[o - 1] == " " && in[k - 1] != " ") {
        out[o - 1].clear();
      } else if (out[o - 1] != " " && in[k - 1] == " ") {
        out[o - 1] += " ";
      }
    }
    if (k != lastIn && o != lastOut) {
      if (out[o + 1] == " " && in[k + 1] != " ") {
        out[o + 1].clear();
      } else if (out[o + 1] != " " && in[k + 1] == " ") {
        out[o] += " ";
      }
    }
    outAt = o + 1;
    inAt = k + 1;
  }
}

// Quotes, dashes and the ellipsis of running text, respaced after the ASCII marks the same way:
// the grammars read them as marks, and the joiner's spaces beside them go where the text has none.
const std::vector<std::string>& typographicMarks() {
  static const std::vector<std::string> marks = {"\u00ab", "\u00bb", "\u201c", "\u201d", "\u201e", "\u2018",
                                                 "\u2019", "\u201a", "\u2039", "\u203a", "\u2013", "\u2014",
                                                 "\u2026"};
  return marks;
}

}  // namespace

std::string post_process_punct(std::string_view inputText, std::string_view normalized) {
  std::string input(inputText);
  // Pairs of backquotes stand for the quote the grammars made of them.
  if (input.find("``") != std::string::npos && normalized.find("``") == std::string_view::npos) {
    replaceAll(input, "``", "\"");
  }
  const std::vector<std::string> in = splitCharacters(input);
  std::vector<std::string> out = splitCharacters(normalized);
  if (in.empty() || out.empty()) return std::string(normalized);
  for (char mark = '!'; mark <= '~'; ++mark) {
    if (isAsciiPunctuation(mark)) respaceMark(in, out, std::string(1, mark));
  }
  for (const std::string& mark : typographicMarks()) respaceMark(in, out, mark);
  std::string joined;
  joined.reserve(normalized.size() + 8);
  for (const auto& piece : out) joined += piece;
  return joined;
}

std::string normalize(const SearchGrammar& classifier, const SearchGrammar& verbalizer,
                      const SearchGrammar* postProcessor, std::string_view text,
                      std::string_view joiner) {
  const auto tagged = classifyInSpans(classifier, text);
  if (!tagged) return std::string(text);

  const auto pieces = verbalizeTokens(*tagged, verbalizer);
  if (!pieces) return keepUnread(classifier, verbalizer, postProcessor, text, joiner);
  std::string joined;
  for (size_t i = 0; i < pieces->size(); ++i) {
    if (i > 0) joined += joiner;
    joined += (*pieces)[i];
  }

  collapseSpaces(joined);
  std::string result(trimWhitespace(joined));
  if (postProcessor != nullptr) {
    if (auto post = engine::apply(*postProcessor, result)) result = std::move(*post);
  }
  for (const auto& [from, to] : {std::pair{" .", "."}, std::pair{" ,", ","}, std::pair{" !", "!"},
                                 std::pair{" ?", "?"}, std::pair{" ;", ";"}, std::pair{" :", ":"}}) {
    replaceAll(result, from, to);
  }
  result = post_process_punct(text, result);
  collapseSpaces(result);
  keepNoBreakSpaces(result);
  return result;
}

}  // namespace normwright::grammar::driver
