#include "normwright/grammar/core/search_grammar.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <unordered_map>

namespace normwright::grammar {
namespace {

constexpr char kMagic[8] = {'n', 'w', 'g', 'r', 'a', 'm', 's', 'x'};
constexpr uint32_t kVersion = 2;
constexpr uint32_t kByteOrder = 0x01020304;
constexpr size_t kHeaderSize = 64;

struct Header {
  char magic[8];
  uint32_t version;
  uint32_t byteOrder;
  int32_t start;
  uint32_t numStates;
  uint32_t numArcs;
  uint32_t numWeights;
  uint32_t numFinals;
  uint32_t numOutputs;
  uint32_t outputBytes;
  uint8_t weightBits;
  uint8_t outputBits;
  uint8_t nextBits;
  uint8_t arcBytes;
  uint8_t reserved[16];
};
static_assert(sizeof(Header) == kHeaderSize);

size_t padded(size_t n) { return (n + 7) & ~size_t{7}; }

// Bits that hold the values 0 .. count - 1.
unsigned bitsFor(uint64_t count) {
  unsigned bits = 0;
  while (bits < 64 && (uint64_t{1} << bits) < count) ++bits;
  return bits;
}

uint64_t maskOf(unsigned bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// Where each array starts in the block, and the block's whole size.
struct Layout {
  size_t arcs, first, labelClasses, weights, finalStates, finalWeights, outputStart, outputBytes, total;

  explicit Layout(const Header& h) {
    size_t at = kHeaderSize;
    const auto take = [&at](size_t bytes) {
      const size_t here = at;
      at += padded(bytes);
      return here;
    };
    arcs = take(size_t{h.arcBytes} * h.numArcs + 8);
    first = take(size_t{4} * (size_t{h.numStates} + 1));
    labelClasses = take(size_t{2} * h.numStates);
    weights = take(size_t{4} * h.numWeights);
    finalStates = take(size_t{4} * h.numFinals);
    finalWeights = take(size_t{4} * h.numFinals);
    outputStart = take(size_t{4} * (size_t{h.numOutputs} + 1));
    outputBytes = take(h.outputBytes);
    total = at;
  }
};

[[noreturn]] void fail(const std::string& what) { throw SearchGrammarError(what); }

constexpr uint8_t classOf(unsigned label) {
  if (label == 0) return 0;
  if (label >= 'a' && label <= 'z') return static_cast<uint8_t>(1 + (label - 'a') * 10 / 26);
  if (label >= 'A' && label <= 'Z') return static_cast<uint8_t>(1 + (label - 'A') * 10 / 26);
  if (label >= '0' && label <= '9') return 11;
  if (label <= 0x20) return 12;
  if (label < 0x80) return 13;
  if (label < 0xC0) return 14;
  return 15;
}

template <size_t... I>
constexpr std::array<uint8_t, 256> classTable(std::index_sequence<I...>) {
  return {classOf(I)...};
}

constexpr std::array<uint8_t, 256> kClasses = classTable(std::make_index_sequence<256>());

template <typename T>
void append(std::string& out, const std::vector<T>& values) {
  out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  out.resize(padded(out.size()), '\0');
}

}  // namespace

std::string SearchGrammar::encode(const SearchIndex& index) {
  const size_t oldStates = index.finals.size();
  if (index.first.size() != oldStates + 1 || (oldStates > 0 && index.first.back() != index.arcs.size())) {
    fail("search index arrays do not match");
  }
  // The states the start reaches, renumbered in their old order.
  constexpr uint32_t kDropped = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> newId(oldStates, kDropped);
  const bool hasStart = index.start >= 0 && static_cast<size_t>(index.start) < oldStates;
  if (hasStart) {
    std::vector<uint32_t> stack{static_cast<uint32_t>(index.start)};
    newId[static_cast<size_t>(index.start)] = 0;
    while (!stack.empty()) {
      const uint32_t s = stack.back();
      stack.pop_back();
      for (uint32_t a = index.first[s]; a < index.first[s + 1]; ++a) {
        const int32_t next = index.arcs[a].next;
        if (next < 0 || static_cast<size_t>(next) >= oldStates) fail("arc to a state that does not exist");
        if (newId[static_cast<size_t>(next)] == kDropped) {
          newId[static_cast<size_t>(next)] = 0;
          stack.push_back(static_cast<uint32_t>(next));
        }
      }
    }
  }
  std::vector<uint32_t> kept;
  for (size_t s = 0; s < oldStates; ++s) {
    if (newId[s] == kDropped) continue;
    newId[s] = static_cast<uint32_t>(kept.size());
    kept.push_back(static_cast<uint32_t>(s));
  }
  if (kept.size() >= std::numeric_limits<uint32_t>::max()) fail("too many states");

  // Weights by their bits (so -0 and 0 stay apart) and output strings, each stored once; output 0
  // is the empty string.
  std::vector<float> weights;
  std::unordered_map<uint32_t, uint32_t> weightIds;
  std::vector<uint32_t> outputStart{0};
  std::string outputBytes;
  std::unordered_map<std::string, uint32_t> outputIds{{std::string(), 0}};
  outputStart.push_back(0);
  struct Wide {
    uint32_t label, weight, output, next;
  };
  std::vector<Wide> wide;
  std::vector<uint32_t> first;
  first.reserve(kept.size() + 1);
  std::vector<uint32_t> finalStates;
  std::vector<float> finalWeights;
  std::vector<uint16_t> labelClasses;
  labelClasses.reserve(kept.size());
  for (const uint32_t s : kept) {
    first.push_back(static_cast<uint32_t>(wide.size()));
    uint32_t classes = 0;
    for (uint32_t a = index.first[s]; a < index.first[s + 1]; ++a) {
      classes |= 1u << labelClass(static_cast<uint32_t>(index.arcs[a].ilabel));
    }
    labelClasses.push_back(static_cast<uint16_t>(classes));
    if (index.finals[s] != std::numeric_limits<float>::infinity()) {
      finalStates.push_back(newId[s]);
      finalWeights.push_back(index.finals[s]);
    }
    for (uint32_t a = index.first[s]; a < index.first[s + 1]; ++a) {
      const SearchIndex::Arc& arc = index.arcs[a];
      if (arc.ilabel < 0 || arc.ilabel > 255) {
        fail("input label " + std::to_string(arc.ilabel) + " is not a byte");
      }
      uint32_t bits;
      std::memcpy(&bits, &arc.weight, 4);
      const auto [w, newWeight] = weightIds.try_emplace(bits, static_cast<uint32_t>(weights.size()));
      if (newWeight) weights.push_back(arc.weight);
      if (size_t{arc.output} + arc.outputLength > index.outputs.size()) fail("arc output out of range");
      std::string text = index.outputs.substr(arc.output, arc.outputLength);
      const auto [o, newOutput] = outputIds.try_emplace(text, static_cast<uint32_t>(outputStart.size() - 1));
      if (newOutput) {
        outputBytes += text;
        if (outputBytes.size() >= std::numeric_limits<uint32_t>::max()) fail("too many output bytes");
        outputStart.push_back(static_cast<uint32_t>(outputBytes.size()));
      }
      wide.push_back({static_cast<uint32_t>(arc.ilabel), w->second, o->second,
                      newId[static_cast<size_t>(arc.next)]});
    }
  }
  if (wide.size() >= std::numeric_limits<uint32_t>::max()) fail("too many arcs");
  first.push_back(static_cast<uint32_t>(wide.size()));

  Header h{};
  std::memcpy(h.magic, kMagic, sizeof(kMagic));
  h.version = kVersion;
  h.byteOrder = kByteOrder;
  h.start = hasStart ? static_cast<int32_t>(newId[static_cast<size_t>(index.start)]) : -1;
  h.numStates = static_cast<uint32_t>(kept.size());
  h.numArcs = static_cast<uint32_t>(wide.size());
  h.numWeights = static_cast<uint32_t>(weights.size());
  h.numFinals = static_cast<uint32_t>(finalStates.size());
  h.numOutputs = static_cast<uint32_t>(outputStart.size() - 1);
  h.outputBytes = static_cast<uint32_t>(outputBytes.size());
  h.weightBits = static_cast<uint8_t>(bitsFor(h.numWeights));
  h.outputBits = static_cast<uint8_t>(bitsFor(h.numOutputs));
  h.nextBits = static_cast<uint8_t>(std::max(1u, bitsFor(h.numStates)));
  const unsigned bits = 8u + h.weightBits + h.outputBits + h.nextBits;
  if (bits > 64) {
    fail("grammar needs " + std::to_string(bits) + " bits an arc (" + std::to_string(h.numStates) + " states, " +
         std::to_string(h.numOutputs) + " outputs, " + std::to_string(h.numWeights) + " weights); 64 fit");
  }

  h.arcBytes = static_cast<uint8_t>((bits + 7) / 8);

  std::vector<unsigned char> arcs(size_t{h.arcBytes} * wide.size() + 8, 0);
  const unsigned outputShift = 8u + h.weightBits;
  const unsigned nextShift = outputShift + h.outputBits;
  for (size_t i = 0; i < wide.size(); ++i) {
    const Wide& a = wide[i];
    const uint64_t word = uint64_t{a.label} | (uint64_t{a.weight} << 8) | (uint64_t{a.output} << outputShift) |
                          (uint64_t{a.next} << nextShift);
    std::memcpy(arcs.data() + i * h.arcBytes, &word, h.arcBytes);
  }

  std::string out(reinterpret_cast<const char*>(&h), sizeof(h));
  append(out, arcs);
  append(out, first);
  append(out, labelClasses);
  append(out, weights);
  append(out, finalStates);
  append(out, finalWeights);
  append(out, outputStart);
  out += outputBytes;
  out.resize(padded(out.size()), '\0');
  return out;
}

SearchGrammar SearchGrammar::view(const void* data, size_t size) {
  SearchGrammar g = viewBuilt(data, size);
  g.checkArcs();
  return g;
}

SearchGrammar SearchGrammar::viewBuilt(const void* data, size_t size) {
  if (size < kHeaderSize) fail("block of " + std::to_string(size) + " bytes is shorter than its header");
  if (reinterpret_cast<uintptr_t>(data) % 8 != 0) fail("block is not 8-byte aligned");
  const auto* bytes = static_cast<const char*>(data);
  Header h;
  std::memcpy(&h, bytes, sizeof(h));
  if (std::memcmp(h.magic, kMagic, sizeof(kMagic)) != 0) fail("not a search grammar (bad magic)");
  if (h.byteOrder != kByteOrder) fail("search grammar of another byte order");
  if (h.version != kVersion) {
    fail("search grammar version " + std::to_string(h.version) + " is not " + std::to_string(kVersion));
  }
  const Layout layout(h);
  if (layout.total != size) {
    fail("block holds " + std::to_string(size) + " bytes where its header needs " + std::to_string(layout.total));
  }
  const unsigned bits = 8u + h.weightBits + h.outputBits + h.nextBits;
  if (h.nextBits < 1 || bits > 64 || h.arcBytes != (bits + 7) / 8 || h.numWeights > maskOf(h.weightBits) + 1 ||
      h.numOutputs > maskOf(h.outputBits) + 1 || h.numStates > maskOf(h.nextBits) + 1) {
    fail("arc fields do not fit their widths");
  }
  if (h.numOutputs < 1) fail("no empty output");
  if (h.numStates == 0 ? h.start != -1 : (h.start < 0 || static_cast<uint32_t>(h.start) >= h.numStates)) {
    fail("start state out of range");
  }

  SearchGrammar g;
  g.arcs_ = reinterpret_cast<const unsigned char*>(bytes + layout.arcs);
  g.arcBytes_ = h.arcBytes;
  g.arcMask_ = maskOf(bits);
  g.first_ = reinterpret_cast<const uint32_t*>(bytes + layout.first);
  g.labelClasses_ = reinterpret_cast<const uint16_t*>(bytes + layout.labelClasses);
  g.weights_ = reinterpret_cast<const float*>(bytes + layout.weights);
  g.finalStates_ = reinterpret_cast<const uint32_t*>(bytes + layout.finalStates);
  g.finalWeights_ = reinterpret_cast<const float*>(bytes + layout.finalWeights);
  g.outputStart_ = reinterpret_cast<const uint32_t*>(bytes + layout.outputStart);
  g.outputBytes_ = bytes + layout.outputBytes;
  g.start_ = h.start;
  g.numStates_ = h.numStates;
  g.numArcs_ = h.numArcs;
  g.numFinals_ = h.numFinals;
  g.weightMask_ = maskOf(h.weightBits);
  g.outputMask_ = static_cast<uint32_t>(maskOf(h.outputBits));
  g.outputShift_ = 8u + h.weightBits;
  g.nextShift_ = g.outputShift_ + h.outputBits;
  g.size_ = size;
  g.numWeights_ = h.numWeights;
  g.numOutputs_ = h.numOutputs;
  g.outputByteCount_ = h.outputBytes;
  return g;
}

void SearchGrammar::checkArcs() const {
  // Every index in range and arcs in label order: the search then reads nothing outside the block.
  if (first_[0] != 0 || first_[numStates_] != numArcs_) fail("arc ranges do not cover the arcs");
  for (uint32_t s = 0; s < numStates_; ++s) {
    const uint32_t begin = first_[s];
    const uint32_t end = first_[s + 1];
    if (end < begin || end > numArcs_) fail("arc range of state " + std::to_string(s) + " is broken");
    uint32_t classes = 0;
    for (uint32_t a = begin; a < end; ++a) {
      const uint64_t w = word(a);
      if (((w >> 8) & weightMask_) >= numWeights_ || ((w >> outputShift_) & outputMask_) >= numOutputs_ ||
          (w >> nextShift_) >= numStates_) {
        fail("arc " + std::to_string(a) + " points outside the grammar");
      }
      if (a > begin && label(a) < label(a - 1)) fail("arcs of state " + std::to_string(s) + " are not sorted");
      classes |= 1u << labelClass(label(a));
    }
    // More classes than the arcs have only cost time; fewer would hide arcs from the search.
    if (classes != labelClasses_[s]) fail("label classes of state " + std::to_string(s) + " do not match its arcs");
  }
  for (uint32_t i = 0; i < numFinals_; ++i) {
    if (finalStates_[i] >= numStates_ || (i > 0 && finalStates_[i] <= finalStates_[i - 1])) {
      fail("final states out of order");
    }
  }
  if (outputStart_[0] != 0 || outputStart_[numOutputs_] != outputByteCount_) fail("outputs do not cover their bytes");
  for (uint32_t i = 0; i < numOutputs_; ++i) {
    if (outputStart_[i + 1] < outputStart_[i]) fail("output offsets out of order");
  }
}

const std::array<uint8_t, 256> SearchGrammar::kLabelClass = kClasses;

uint64_t blockDigest(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

float SearchGrammar::finalWeight(uint32_t state) const {
  const uint32_t* end = finalStates_ + numFinals_;
  const uint32_t* at = std::lower_bound(finalStates_, end, state);
  if (at == end || *at != state) return std::numeric_limits<float>::infinity();
  return finalWeights_[at - finalStates_];
}

}  // namespace normwright::grammar
