#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"

#include <unicode/utf8.h>

#include <limits>
#include <map>
#include <set>
#include <span>

#include "sonveil/tts/frontend/unicode_text.h"

namespace sonveil {
namespace {

struct Scalar {
  std::size_t offset;
  std::size_t length;
  char32_t value;
};

struct Candidate {
  std::int64_t byteLength;
  std::int64_t leftID;
  std::int64_t rightID;
  std::int64_t cost;
  std::int64_t featureOffset;
  bool isUnknown;
};

struct Node {
  std::size_t start;
  std::size_t end;
  std::int64_t cost;
  std::int64_t rightID;
  std::int64_t featureOffset;
  bool isUnknown;
  std::int64_t charType;
  std::int64_t previous;
};

std::vector<Scalar> scalarsOf(std::span<const std::uint8_t> bytes) {
  std::vector<Scalar> out;
  const auto len = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < len) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes.data(), i, len, c);
    out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(i - start),
                   c < 0 ? U'\uFFFD' : static_cast<char32_t>(c)});
  }
  return out;
}

}  // namespace

std::vector<JapaneseTokenizer::Word> JapaneseTokenizer::tokenize(std::string_view text) const {
  std::vector<Word> words;
  if (text.empty()) return words;
  const JapaneseMecabDictionary& dict = *dictionary_;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const std::size_t n = bytes.size();
  const std::vector<Scalar> scalars = scalarsOf(bytes);

  std::vector<Node> nodes{{0, 0, 0, 0, -1, false, 0, -1}};
  std::vector<std::vector<std::int64_t>> endsAt(n + 1);
  endsAt[0].push_back(0);
  // Unknown-word entries per category name, looked up once per call.
  std::map<std::string, std::vector<JapaneseMecabDictionary::Entry>> unknownEntries;

  for (std::size_t si = 0; si < scalars.size(); ++si) {
    const Scalar& sc = scalars[si];
    const std::vector<std::int64_t> reaching = endsAt[sc.offset];
    if (reaching.empty()) continue;
    if (unicode::isWhiteSpace(sc.value)) {
      auto& after = endsAt[sc.offset + sc.length];
      after.insert(after.end(), reaching.begin(), reaching.end());
      continue;
    }

    std::vector<Candidate> candidates;
    for (const auto& e : dict.system().entries(bytes, sc.offset)) {
      candidates.push_back({e.byteLength, e.leftID, e.rightID, e.cost, e.featureOffset, false});
    }

    const JapaneseMecabDictionary::CharInfo info = dict.charInfo(sc.value);
    if (candidates.empty() || info.invoke) {
      const std::uint32_t mask = info.defaultCategory < 32 ? (1u << info.defaultCategory) : 0u;
      auto belongs = [&](const Scalar& s) { return (dict.charInfo(s.value).categoryMask & mask) != 0; };
      std::set<std::int64_t> lengths;
      if (info.group) {
        std::size_t end = si;
        while (end < scalars.size() && belongs(scalars[end])) ++end;
        if (end > si) lengths.insert(static_cast<std::int64_t>(scalars[end - 1].offset + scalars[end - 1].length - sc.offset));
      }
      for (std::size_t k = 1; k <= info.length; ++k) {
        const std::size_t last = si + k - 1;
        if (last >= scalars.size() || !belongs(scalars[last])) break;
        lengths.insert(static_cast<std::int64_t>(scalars[last].offset + scalars[last].length - sc.offset));
      }
      if (lengths.empty()) lengths.insert(static_cast<std::int64_t>(sc.length));

      const auto& names = dict.categoryNames();
      const std::string name = info.defaultCategory < names.size() ? names[info.defaultCategory] : "DEFAULT";
      auto cached = unknownEntries.find(name);
      if (cached == unknownEntries.end()) cached = unknownEntries.emplace(name, dict.unknown().entries(name)).first;
      for (std::int64_t length : lengths) {
        for (const auto& e : cached->second) {
          candidates.push_back({length, e.leftID, e.rightID, e.cost, e.featureOffset, true});
        }
      }
    }

    for (const Candidate& c : candidates) {
      std::int64_t best = std::numeric_limits<std::int64_t>::max();
      std::int64_t bestIndex = -1;
      for (std::int64_t p : reaching) {
        const Node& prev = nodes[static_cast<std::size_t>(p)];
        const std::int64_t total = prev.cost + c.cost + dict.connectionCost(prev.rightID, c.leftID);
        if (total < best) {
          best = total;
          bestIndex = p;
        }
      }
      const std::size_t end = sc.offset + static_cast<std::size_t>(c.byteLength);
      if (end > n) continue;  // only a damaged lexicon can match past the text
      nodes.push_back({sc.offset, end, best, c.rightID, c.featureOffset, c.isUnknown,
                       static_cast<std::int64_t>(info.defaultCategory), bestIndex});
      endsAt[end].push_back(static_cast<std::int64_t>(nodes.size() - 1));
    }
  }

  std::int64_t chosen = -1;
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t index : endsAt[n]) {
    if (index == 0) continue;
    const Node& node = nodes[static_cast<std::size_t>(index)];
    const std::int64_t total = node.cost + dict.connectionCost(node.rightID, 0);
    if (total < best) {
      best = total;
      chosen = index;
    }
  }
  if (chosen < 0) return words;

  std::vector<const Node*> path;
  for (std::int64_t i = chosen; i > 0; i = nodes[static_cast<std::size_t>(i)].previous) {
    path.push_back(&nodes[static_cast<std::size_t>(i)]);
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const Node& node = **it;
    Word w;
    w.surface = unicode::validUtf8(text.substr(node.start, node.end - node.start));
    if (!node.isUnknown) {
      const auto feature = dict.system().feature(node.featureOffset);
      w.pron = feature.second;
      w.kana = feature.third;
    }
    w.charType = node.charType;
    w.isUnknown = node.isUnknown;
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace sonveil
