#include "sonveil/tts/chatterbox/chatterbox_added_token_matcher.h"

#include <deque>

#include "sonveil/text/unicode_text.h"

namespace sonveil::chatterbox_text {
namespace {

uint64_t edgeKey(int32_t node, int32_t character) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(node)) << 32) | static_cast<uint32_t>(character);
}

int32_t earlier(int32_t a, int32_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

}  // namespace

AddedTokenMatcher::AddedTokenMatcher(const std::vector<AddedToken>& tokens) {
  tokenIds_.reserve(tokens.size());
  tokenLengths_.reserve(tokens.size());
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::vector<std::string> chars = unicode::characters(tokens[k].content);
    tokenIds_.push_back(tokens[k].id);
    tokenLengths_.push_back(chars.size());
    if (chars.empty()) continue;  // an empty token never matches
    int32_t node = 0;
    for (auto c = chars.rbegin(); c != chars.rend(); ++c) {
      const int32_t character =
          characterIds_.try_emplace(*c, static_cast<int32_t>(characterIds_.size())).first->second;
      auto [edge, added] = edges_.try_emplace(edgeKey(node, character), static_cast<int32_t>(nodes_.size()));
      if (added) nodes_.emplace_back();
      node = edge->second;
    }
    if (nodes_[static_cast<std::size_t>(node)].own == noToken) {
      nodes_[static_cast<std::size_t>(node)].own = static_cast<int32_t>(k);  // a repeated content keeps its first place
    }
  }

  // Fallback links in breadth-first order, so a node's fallback is finished before the node.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> children(nodes_.size());
  for (const auto& [key, to] : edges_) {
    children[static_cast<std::size_t>(key >> 32)].emplace_back(static_cast<int32_t>(key & 0xFFFFFFFFu), to);
  }
  std::deque<int32_t> pending{0};
  while (!pending.empty()) {
    const int32_t node = pending.front();
    pending.pop_front();
    for (const auto& [character, to] : children[static_cast<std::size_t>(node)]) {
      Node& n = nodes_[static_cast<std::size_t>(to)];
      n.fallback = node == 0 ? 0 : step(nodes_[static_cast<std::size_t>(node)].fallback, character);
      n.first = earlier(n.own, nodes_[static_cast<std::size_t>(n.fallback)].first);
      pending.push_back(to);
    }
  }
}

int32_t AddedTokenMatcher::child(int32_t node, int32_t character) const {
  auto it = edges_.find(edgeKey(node, character));
  return it == edges_.end() ? noToken : it->second;
}

int32_t AddedTokenMatcher::step(int32_t node, int32_t character) const {
  if (character < 0) return 0;
  for (;;) {
    const int32_t to = child(node, character);
    if (to != noToken) return to;
    if (node == 0) return 0;
    node = nodes_[static_cast<std::size_t>(node)].fallback;
  }
}

std::vector<Segment> AddedTokenMatcher::split(std::string_view text, bool onlyAtBracket) const {
  const std::vector<std::string> chars = unicode::characters(text);
  // matchAt[i]: the first listed token that starts at character i, if any.
  std::vector<int32_t> matchAt(chars.size(), noToken);
  if (nodes_.size() > 1) {
    int32_t node = 0;
    for (std::size_t i = chars.size(); i-- > 0;) {
      auto id = characterIds_.find(chars[i]);
      node = step(node, id == characterIds_.end() ? -1 : id->second);
      matchAt[i] = nodes_[static_cast<std::size_t>(node)].first;
    }
  }

  std::vector<Segment> out;
  std::string pending;
  std::size_t i = 0;
  while (i < chars.size()) {
    const int32_t k = matchAt[i];
    if (k != noToken && (!onlyAtBracket || chars[i] == "[")) {
      if (!pending.empty()) out.push_back(Segment::text(std::move(pending)));
      pending.clear();
      out.push_back(Segment::added(tokenIds_[static_cast<std::size_t>(k)]));
      i += tokenLengths_[static_cast<std::size_t>(k)];
    } else {
      pending += chars[i];
      ++i;
    }
  }
  if (!pending.empty()) out.push_back(Segment::text(std::move(pending)));
  return out;
}

}  // namespace sonveil::chatterbox_text
