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
  Search(const SearchGrammar& grammar, Scratch& scratch)
      : g_(grammar), slot_(scratch.slot), hypotheses_(scratch.hypotheses), queue_(scratch.queue) {
    if (!scratch.slotsEmpty || slot_.size() < g_.numStates()) {
      slot_.assign(std::max<size_t>(slot_.size(), g_.numStates()), kNoHypothesis);
    }
    hypotheses_.clear();
  }

  std::optional<std::string> run(std::string_view text) {
    if (g_.start() < 0) return std::nullopt;
    size_t begin = 0;
    relax(g_.start(), 0, kNoHypothesis, kNoArc);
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
          relax(static_cast<int32_t>(g_.next(a)), from.distance + g_.weight(a), static_cast<int32_t>(h), a);
        }
      }
      if (hypotheses_.size() == end) return std::nullopt;  // no path reads this byte
      begin = end;
    }
  }

 private:
  std::pair<uint32_t, uint32_t> arcsReading(int32_t state, int32_t label) const {
    uint32_t lo = g_.firstArc(static_cast<uint32_t>(state));
    uint32_t hi = g_.firstArc(static_cast<uint32_t>(state) + 1);
    while (lo < hi) {  // the first arc whose label is not below `label`
      const uint32_t mid = lo + (hi - lo) / 2;
      if (static_cast<int32_t>(g_.label(mid)) < label) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    const uint32_t last = g_.firstArc(static_cast<uint32_t>(state) + 1);
    hi = lo;
    while (hi < last && static_cast<int32_t>(g_.label(hi)) == label) ++hi;
    return {lo, hi};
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
      const auto state = static_cast<uint32_t>(hypotheses_[static_cast<size_t>(h)].state);
      const uint32_t last = g_.firstArc(state + 1);
      for (uint32_t a = g_.firstArc(state); a < last && g_.label(a) == 0; ++a) {
        const float distance = hypotheses_[static_cast<size_t>(h)].distance + g_.weight(a);
        const int32_t changed = relax(static_cast<int32_t>(g_.next(a)), distance, h, a);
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
      const float value = hyp.distance + g_.finalWeight(static_cast<uint32_t>(hyp.state));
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
      const std::string_view written = g_.output(a);
      output.append(written.rbegin(), written.rend());
    }
    std::reverse(output.begin(), output.end());
    return output;
  }

  const SearchGrammar& g_;
  std::vector<int32_t>& slot_;
  std::vector<Hypothesis>& hypotheses_;
  std::vector<int32_t>& queue_;
};

}  // namespace

std::optional<std::string> cheapestOutput(const SearchGrammar& grammar, std::string_view text) {
  thread_local Scratch scratch;
  Search search(grammar, scratch);
  scratch.slotsEmpty = false;
  std::optional<std::string> out = search.run(text);
  scratch.slotsEmpty = true;
  scratch.release();
  return out;
}

}  // namespace normwright::grammar::engine
