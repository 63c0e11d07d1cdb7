#include "normwright/grammar/engine.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "normwright/grammar/path_search.h"
#include "normwright/grammar/unicode_text.h"

namespace normwright::grammar::engine {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Depth-first post-order from the start with an explicit stack, reversed: a topological order
// when the lattice is acyclic; with cycles, the single relaxation pass below defines the result.
std::vector<int32_t> processingOrder(const Lattice& lattice) {
  std::vector<char> visited(lattice.arcs.size(), 0);
  std::vector<int32_t> postOrder;
  postOrder.reserve(lattice.arcs.size());
  std::vector<std::pair<int32_t, bool>> stack{{lattice.start, false}};
  while (!stack.empty()) {
    const auto [state, expanded] = stack.back();
    stack.pop_back();
    if (expanded) {
      postOrder.push_back(state);
      continue;
    }
    if (visited[static_cast<size_t>(state)]) continue;
    visited[static_cast<size_t>(state)] = 1;
    stack.emplace_back(state, true);
    for (const auto& arc : lattice.arcs[static_cast<size_t>(state)]) {
      if (!visited[static_cast<size_t>(arc.next)]) stack.emplace_back(arc.next, false);
    }
  }
  std::reverse(postOrder.begin(), postOrder.end());
  return postOrder;
}

}  // namespace

std::string decodeLossy(std::string bytes) {
  // Well-formed output, the usual case, comes back unchanged from the round trip: skip it.
  if (isValidUtf8(bytes)) return bytes;
  // Through UTF-16 with substitution: each maximal invalid subsequence becomes one U+FFFD.
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()),
                       0xFFFD, nullptr, &status);
  std::u16string wide(static_cast<size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(wide.data(), length, nullptr, bytes.data(),
                       static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  int32_t outLength = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &outLength, wide.data(), length, &status);
  std::string out(static_cast<size_t>(outLength), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), outLength, nullptr, wide.data(), length, &status);
  if (U_FAILURE(status)) return {};
  return out;
}

namespace {

std::optional<std::string> decodedOutput(std::optional<std::string> bytes) {
  if (!bytes || bytes->empty()) return std::nullopt;
  std::string decoded = decodeLossy(std::move(*bytes));
  if (decoded.empty()) return std::nullopt;
  return decoded;
}

}  // namespace

std::optional<std::string> apply(const SearchGrammar& grammar, std::string_view text) {
  return decodedOutput(cheapestOutput(grammar, text));
}

std::pair<std::optional<std::string>, std::optional<std::string>> applyToPrefixAndWhole(const SearchGrammar& grammar,
                                                                                       std::string_view text,
                                                                                       size_t cut) {
  auto [prefix, whole] = cheapestOutputsOfPrefixAndWhole(grammar, text, cut);
  return {decodedOutput(std::move(prefix)), decodedOutput(std::move(whole))};
}

bool applyInParts(const SearchGrammar& grammar, std::string_view text,
                  const std::function<void(std::string_view)>& sink) {
  // Bytes are decoded up to the last ASCII one: a sequence cut between two parts waits for the rest.
  std::string held;
  const bool read = cheapestOutputInParts(grammar, text, [&](std::string_view part) {
    held += part;
    size_t cut = held.size();
    while (cut > 0 && (static_cast<unsigned char>(held[cut - 1]) & 0x80) != 0) --cut;
    if (cut == 0) return;
    sink(decodeLossy(held.substr(0, cut)));
    held.erase(0, cut);
  });
  if (read && !held.empty()) sink(decodeLossy(std::move(held)));
  return read;
}

std::optional<std::string> bestOutput(const Lattice& lattice) {
  const size_t n = lattice.arcs.size();
  if (n == 0 || lattice.start < 0 || static_cast<size_t>(lattice.start) >= n) return std::nullopt;

  struct Back {
    int32_t previous = -1;
    int32_t olabel = 0;
  };
  std::vector<float> distance(n, kInfinity);
  std::vector<Back> back(n);
  distance[static_cast<size_t>(lattice.start)] = 0;
  for (const int32_t state : processingOrder(lattice)) {
    const float d = distance[static_cast<size_t>(state)];
    if (d == kInfinity) continue;
    for (const auto& arc : lattice.arcs[static_cast<size_t>(state)]) {
      const float candidate = d + arc.weight;
      auto& target = distance[static_cast<size_t>(arc.next)];
      if (target > candidate) {  // equal candidates never replace: the first relaxation wins
        target = candidate;
        back[static_cast<size_t>(arc.next)] = {state, arc.olabel};
      }
    }
  }

  int32_t best = -1;
  float bestValue = kInfinity;
  for (size_t s = 0; s < n; ++s) {
    if (lattice.finals[s] == kInfinity) continue;
    const float value = distance[s] + lattice.finals[s];
    if (value < bestValue) {
      bestValue = value;
      best = static_cast<int32_t>(s);
    }
  }
  if (best < 0) return std::nullopt;

  std::string bytes;
  size_t steps = 0;
  for (int32_t s = best; back[static_cast<size_t>(s)].previous >= 0;
       s = back[static_cast<size_t>(s)].previous) {
    // Only a negative cycle could chain the back pointers into a loop.
    if (++steps > n) return std::nullopt;
    const int32_t label = back[static_cast<size_t>(s)].olabel;
    if (label != 0) bytes.push_back(static_cast<char>(label & 0xFF));
  }
  std::reverse(bytes.begin(), bytes.end());
  if (bytes.empty()) return std::nullopt;
  std::string decoded = decodeLossy(std::move(bytes));
  if (decoded.empty()) return std::nullopt;
  return decoded;
}

}  // namespace normwright::grammar::engine
