#include "normwright/grammar/path_search.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace normwright::grammar::engine {
namespace {

constexpr float kUnreachable = std::numeric_limits<float>::infinity();
constexpr int32_t kNoHypothesis = -1;
constexpr uint32_t kNoArc = std::numeric_limits<uint32_t>::max();

// One grammar state reached after some prefix of the text; `previous` leads back along the best
// way in, `arc` is the index arc that way took (what it wrote).
struct Hypothesis {
  int32_t state;
  float distance;
  int32_t previous;
  uint32_t arc;
};

// Per-thread work space, kept between calls so that the many short calls (one per verbalizer
// candidate) do not allocate; large buffers are given back after a long call.
struct Scratch {
  std::vector<int32_t> slot;  // per grammar state: its hypothesis at the current position
  std::vector<Hypothesis> hypotheses;
  std::vector<int32_t> queue;
  bool slotsEmpty = true;  // every call empties the slots it filled, unless an exception cut it short

  void release() {
    constexpr size_t kKeep = 1 << 16;
    if (hypotheses.capacity() > kKeep) std::vector<Hypothesis>().swap(hypotheses);
    if (queue.capacity() > kKeep) std::vector<int32_t>().swap(queue);
  }
};

class Search {
 public:
  Search(const SearchIndex& index, Scratch& scratch)
      : index_(index), slot_(scratch.slot), hypotheses_(scratch.hypotheses), queue_(scratch.queue) {
    if (!scratch.slotsEmpty || slot_.size() < index.finals.size()) {
      slot_.assign(std::max(slot_.size(), index.finals.size()), kNoHypothesis);
    }
    hypotheses_.clear();
  }

  std::optional<std::string> run(std::string_view text) {
    if (index_.start < 0 || static_cast<size_t>(index_.start) >= index_.finals.size()) return std::nullopt;
    size_t begin = 0;
    relax(index_.start, 0, kNoHypothesis, kNoArc);
    for (size_t at = 0;; ++at) {
      const bool bounded = closeOverEmptyInput(begin);
      const size_t end = hypotheses_.size();
      clearSlots(begin, end);
      if (!bounded) return std::nullopt;
      if (at == text.size()) return traceBack(begin, end);
      const auto label = static_cast<int32_t>(static_cast<unsigned char>(text[at]));
      for (size_t h = begin; h < end; ++h) {
        const Hypothesis from = hypotheses_[h];
        const auto [lo, hi] = arcsReading(from.state, label);
        for (uint32_t a = lo; a < hi; ++a) {
          const SearchIndex::Arc& arc = index_.arcs[a];
          relax(arc.next, from.distance + arc.weight, static_cast<int32_t>(h), a);
        }
      }
      if (hypotheses_.size() == end) return std::nullopt;  // no path reads this byte
      begin = end;
    }
  }

 private:
  std::pair<uint32_t, uint32_t> arcsReading(int32_t state, int32_t label) const {
    const uint32_t first = index_.first[static_cast<size_t>(state)];
    const uint32_t last = index_.first[static_cast<size_t>(state) + 1];
    const auto arcs = index_.arcs.begin();
    const auto lo = std::lower_bound(arcs + first, arcs + last, label,
                                     [](const SearchIndex::Arc& a, int32_t l) { return a.ilabel < l; });
    auto hi = lo;
    while (hi != arcs + last && hi->ilabel == label) ++hi;
    return {static_cast<uint32_t>(lo - arcs), static_cast<uint32_t>(hi - arcs)};
  }

  // Keeps the cheaper way into `state` at the current position; equal costs keep the first.
  // Gives the hypothesis when it is new or improved.
  int32_t relax(int32_t state, float distance, int32_t previous, uint32_t arc) {
    int32_t& slot = slot_[static_cast<size_t>(state)];
    if (slot == kNoHypothesis) {
      slot = static_cast<int32_t>(hypotheses_.size());
      hypotheses_.push_back({state, distance, previous, arc});
      return slot;
    }
    Hypothesis& h = hypotheses_[static_cast<size_t>(slot)];
    if (!(distance < h.distance)) return kNoHypothesis;
    h.distance = distance;
    h.previous = previous;
    h.arc = arc;
    return slot;
  }

  // Follows empty-input arcs among the hypotheses of this position until no cost improves.
  // Weights may be negative; a cost that keeps improving means a negative cycle.
  bool closeOverEmptyInput(size_t begin) {
    queue_.clear();
    for (size_t h = begin; h < hypotheses_.size(); ++h) queue_.push_back(static_cast<int32_t>(h));
    size_t updates = 0;
    for (size_t q = 0; q < queue_.size(); ++q) {
      const int32_t h = queue_[q];
      const int32_t state = hypotheses_[static_cast<size_t>(h)].state;
      const uint32_t last = index_.first[static_cast<size_t>(state) + 1];
      for (uint32_t a = index_.first[static_cast<size_t>(state)]; a < last && index_.arcs[a].ilabel == 0; ++a) {
        const SearchIndex::Arc& arc = index_.arcs[a];
        const float distance = hypotheses_[static_cast<size_t>(h)].distance + arc.weight;
        const int32_t changed = relax(arc.next, distance, h, a);
        if (changed == kNoHypothesis) continue;
        queue_.push_back(changed);
        if (++updates > 64 * (hypotheses_.size() - begin) + 1024) return false;
      }
    }
    return true;
  }

  void clearSlots(size_t begin, size_t end) {
    for (size_t h = begin; h < end; ++h) slot_[static_cast<size_t>(hypotheses_[h].state)] = kNoHypothesis;
  }

  std::optional<std::string> traceBack(size_t begin, size_t end) const {
    int32_t best = kNoHypothesis;
    float bestValue = kUnreachable;
    for (size_t h = begin; h < end; ++h) {
      const Hypothesis& hyp = hypotheses_[h];
      const float value = hyp.distance + index_.finals[static_cast<size_t>(hyp.state)];
      // Equal totals go to the lowest state number.
      if (value < bestValue || (value == bestValue && best != kNoHypothesis && value != kUnreachable &&
                                hyp.state < hypotheses_[static_cast<size_t>(best)].state)) {
        bestValue = value;
        best = static_cast<int32_t>(h);
      }
    }
    if (best == kNoHypothesis) return std::nullopt;
    std::string output;  // gathered last byte first, then turned around
    size_t steps = 0;
    for (int32_t h = best; h != kNoHypothesis; h = hypotheses_[static_cast<size_t>(h)].previous) {
      // Back pointers form a tree unless a negative cycle was followed.
      if (++steps > hypotheses_.size()) return std::nullopt;
      const uint32_t a = hypotheses_[static_cast<size_t>(h)].arc;
      if (a == kNoArc) continue;
      const SearchIndex::Arc& arc = index_.arcs[a];
      for (uint32_t i = arc.outputLength; i > 0; --i) output.push_back(index_.outputs[arc.output + i - 1]);
    }
    std::reverse(output.begin(), output.end());
    return output;
  }

  const SearchIndex& index_;
  std::vector<int32_t>& slot_;
  std::vector<Hypothesis>& hypotheses_;
  std::vector<int32_t>& queue_;
};

}  // namespace

std::optional<std::string> cheapestOutput(const Transducer& grammar, std::string_view text) {
  thread_local Scratch scratch;
  Search search(grammar.index(), scratch);
  scratch.slotsEmpty = false;
  std::optional<std::string> out = search.run(text);
  scratch.slotsEmpty = true;
  scratch.release();
  return out;
}

}  // namespace normwright::grammar::engine
