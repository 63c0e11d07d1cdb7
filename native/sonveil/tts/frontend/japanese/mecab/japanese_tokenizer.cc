#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <span>

#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

using Entry = JapaneseMecabDictionary::Entry;

struct Scalar {
  std::size_t offset;
  std::size_t length;
  char32_t value;
};

// Narrow fields where the files' widths allow: the lattice of a long text holds many nodes.
struct Node {
  std::size_t start;
  std::size_t end;
  std::int64_t cost;
  std::int64_t previous;
  std::uint32_t featureOffset;  // 32 bits in the token record
  std::uint16_t rightID;        // 16 bits in the token record
  std::uint8_t charType;        // 8 bits in the character record
  bool isUnknown;
};

// One entry of a list of nodes ending at the same byte offset.
struct Link {
  std::int64_t node;
  std::int64_t next;
};

// A node that reaches the current position, with what the relaxation reads of it side by side.
struct Reaching {
  std::int64_t cost;
  std::int64_t rightID;
  std::int64_t node;
};

// The working state of one call. Each thread keeps its own between calls, so the lattice of a
// sentence is built in buffers that are already there.
struct Workspace {
  std::vector<Scalar> scalars;
  std::vector<Node> nodes;
  // Per byte offset, the first and last link of the nodes ending there (-1: none), in the order
  // they were added.
  std::vector<std::int64_t> firstLink;
  std::vector<std::int64_t> lastLink;
  std::vector<Link> links;
  std::vector<Reaching> reaching;
  std::vector<Entry> entries;
  std::vector<std::int64_t> lengths;
  // The unknown-word entries of each category index (the last slot: "DEFAULT"), looked up once
  // per call.
  std::vector<std::vector<Entry>> unknownEntries;
  std::vector<bool> unknownLooked;

  void addEnding(std::size_t offset, std::int64_t node) {
    const auto link = static_cast<std::int64_t>(links.size());
    links.push_back({node, -1});
    if (lastLink[offset] < 0) firstLink[offset] = link;
    else links[static_cast<std::size_t>(lastLink[offset])].next = link;
    lastLink[offset] = link;
  }

  // A very long text leaves big buffers behind; they are not worth keeping for the next call.
  void trim() {
    constexpr std::size_t kKeptBytes = 8 << 20;
    const std::size_t held = nodes.capacity() * sizeof(Node) + links.capacity() * sizeof(Link) +
                             scalars.capacity() * sizeof(Scalar) + 2 * firstLink.capacity() * sizeof(std::int64_t);
    if (held > kKeptBytes) *this = Workspace();
  }
};

// Decodes the text into `out`; false when it had invalid sequences (read as U+FFFD).
bool scalarsOf(std::span<const std::uint8_t> bytes, std::vector<Scalar>& out) {
  out.clear();
  bool valid = true;
  const auto len = static_cast<std::int64_t>(bytes.size());
  std::int64_t i = 0;
  while (i < len) {
    const std::int64_t start = i;
    UChar32 c;
    U8_NEXT(bytes.data(), i, len, c);
    valid = valid && c >= 0;
    out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(i - start),
                   c < 0 ? U'\uFFFD' : static_cast<char32_t>(c)});
  }
  return valid;
}

// Most text is ASCII and CJK; the property lookup is only needed outside the common ranges.
bool isWhiteSpace(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  if (c >= 0x3001 && c < 0xFFFF) return false;
  return unicode::isWhiteSpace(c);
}

}  // namespace

std::vector<JapaneseTokenizer::Word> JapaneseTokenizer::tokenize(std::string_view text) const {
  std::vector<Word> words;
  if (text.empty()) return words;
  const JapaneseMecabDictionary& dict = *dictionary_;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const std::size_t n = bytes.size();

  thread_local Workspace work;
  std::vector<Scalar>& scalars = work.scalars;
  std::vector<Node>& nodes = work.nodes;
  const bool validText = scalarsOf(bytes, scalars);
  nodes.clear();
  nodes.push_back({0, 0, 0, -1, 0, 0, 0, false});
  work.links.clear();
  work.firstLink.assign(n + 1, -1);
  work.lastLink.assign(n + 1, -1);
  work.addEnding(0, 0);
  const auto& names = dict.categoryNames();
  work.unknownEntries.resize(names.size() + 1);
  work.unknownLooked.assign(names.size() + 1, false);


  for (std::size_t si = 0; si < scalars.size(); ++si) {
    const Scalar sc = scalars[si];
    if (work.firstLink[sc.offset] < 0) continue;  // no path reaches this position
    if (isWhiteSpace(sc.value)) {
      // White space makes no word: the words on either side connect as if adjacent.
      for (std::int64_t l = work.firstLink[sc.offset]; l >= 0; l = work.links[static_cast<std::size_t>(l)].next) {
        work.addEnding(sc.offset + sc.length, work.links[static_cast<std::size_t>(l)].node);
      }
      continue;
    }
    work.reaching.clear();
    for (std::int64_t l = work.firstLink[sc.offset]; l >= 0; l = work.links[static_cast<std::size_t>(l)].next) {
      const std::int64_t index = work.links[static_cast<std::size_t>(l)].node;
      const Node& node = nodes[static_cast<std::size_t>(index)];
      work.reaching.push_back({node.cost, node.rightID, index});
    }

    const JapaneseMecabDictionary::CharInfo info = dict.charInfo(sc.value);
    const auto charType = static_cast<std::uint8_t>(info.defaultCategory);
    // Links the best path to a candidate; on equal totals the node added first wins.
    auto addNode = [&](std::int64_t byteLength, const Entry& e, bool isUnknown) {
      const JapaneseMecabDictionary::ConnectionRow row = dict.connectionRow(e.leftID);
      std::int64_t best = std::numeric_limits<std::int64_t>::max();
      std::int64_t bestIndex = -1;
      for (const Reaching& p : work.reaching) {
        const std::int64_t total = p.cost + e.cost + row.cost(p.rightID);
        if (total < best) best = total, bestIndex = p.node;
      }
      const std::size_t end = sc.offset + static_cast<std::size_t>(byteLength);
      if (end > n) return;  // only a damaged lexicon can match past the text
      nodes.push_back({sc.offset, end, best, bestIndex, static_cast<std::uint32_t>(e.featureOffset),
                       static_cast<std::uint16_t>(e.rightID), charType, isUnknown});
      work.addEnding(end, static_cast<std::int64_t>(nodes.size() - 1));
    };

    work.entries.clear();
    dict.system().appendEntries(bytes, sc.offset, work.entries);
    for (const Entry& e : work.entries) addNode(e.byteLength, e, false);

    if (work.entries.empty() || info.invoke) {
      const std::uint32_t mask = info.defaultCategory < 32 ? (1u << info.defaultCategory) : 0u;
      auto belongs = [&](const Scalar& s) { return (dict.charInfo(s.value).categoryMask & mask) != 0; };
      auto lengthThrough = [&](std::size_t last) {
        return static_cast<std::int64_t>(scalars[last].offset + scalars[last].length - sc.offset);
      };
      std::vector<std::int64_t>& lengths = work.lengths;
      lengths.clear();
      if (info.group) {
        std::size_t end = si;
        while (end < scalars.size() && belongs(scalars[end])) ++end;
        if (end > si) lengths.push_back(lengthThrough(end - 1));
      }
      for (std::size_t k = 1; k <= info.length; ++k) {
        const std::size_t last = si + k - 1;
        if (last >= scalars.size() || !belongs(scalars[last])) break;
        lengths.push_back(lengthThrough(last));
      }
      if (lengths.empty()) lengths.push_back(static_cast<std::int64_t>(sc.length));
      std::sort(lengths.begin(), lengths.end());
      lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());

      const std::size_t category = info.defaultCategory < names.size() ? info.defaultCategory : names.size();
      if (!work.unknownLooked[category]) {
        // The entries of the exact key: an exact-key lookup into a list kept from earlier calls.
        const std::string_view name = category < names.size() ? std::string_view(names[category]) : "DEFAULT";
        auto& list = work.unknownEntries[category];
        list.clear();
        dict.unknown().appendEntries({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()}, 0, list);
        std::erase_if(list, [&](const Entry& e) { return e.byteLength != static_cast<std::int64_t>(name.size()); });
        work.unknownLooked[category] = true;
      }
      for (std::int64_t length : lengths) {
        for (const Entry& e : work.unknownEntries[category]) addNode(length, e, true);
      }
    }
  }

  std::int64_t chosen = -1;
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t l = work.firstLink[n]; l >= 0; l = work.links[static_cast<std::size_t>(l)].next) {
    const std::int64_t index = work.links[static_cast<std::size_t>(l)].node;
    if (index == 0) continue;
    const Node& node = nodes[static_cast<std::size_t>(index)];
    const std::int64_t total = node.cost + dict.connectionCost(node.rightID, 0);
    if (total < best) best = total, chosen = index;
  }

  if (chosen >= 0) {
    std::size_t count = 0;
    for (std::int64_t i = chosen; i > 0; i = nodes[static_cast<std::size_t>(i)].previous) ++count;
    words.resize(count);
    // With valid text a word is valid unless it ends inside a character (a damaged lexicon).
    for (std::int64_t i = chosen; i > 0; i = nodes[static_cast<std::size_t>(i)].previous) {
      const Node& node = nodes[static_cast<std::size_t>(i)];
      Word& w = words[--count];
      const std::string_view surface = text.substr(node.start, node.end - node.start);
      const bool whole = validText && (node.end == n || (bytes[node.end] & 0xC0) != 0x80);
      w.surface = whole ? std::string(surface) : unicode::validUtf8(surface);
      if (!node.isUnknown) {
        auto feature = dict.system().feature(node.featureOffset);
        w.pron = std::move(feature.second);
        w.kana = std::move(feature.third);
      }
      w.charType = node.charType;
      w.isUnknown = node.isUnknown;
    }
  }
  work.trim();
  return words;
}

}  // namespace sonveil
