#include "normwright/grammar/path_search.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace normwright::grammar::engine {
namespace {

constexpr float kUnreachable = std::numeric_limits<float>::infinity();
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// One grammar state reached after some prefix of the text; `previous` leads back along the best
// way in, `arc` is the arc that way took (what it wrote). Indices count within one stretch.
struct Hypothesis {
  uint32_t state;
  float distance;
  uint32_t previous;
  uint32_t arc;
};

// A hypothesis without its way back: what a stretch starts from.
struct Root {
  uint32_t state;
  float distance;
};

// A stretch of the text searched from saved roots: the search's own state where it began.
struct Stretch {
  size_t position;
  size_t rootsBegin;
  size_t rootsEnd;
  bool closed;  // roots already followed over empty input (all but the first stretch)
};

// An array of plain values in its own mapping of address space, grown in place or moved by the
// kernel (never copied), and backed by 2 MiB pages where the system gives them: a first search
// that fills megabytes of it pays a page fault per 2 MiB instead of one per 4 KiB and a copy at
// every doubling (on our machines each fault costs tens of microseconds, most of a first call).
template <typename T>
class PageArray {
 public:
  PageArray() = default;
  PageArray(const PageArray&) = delete;
  PageArray& operator=(const PageArray&) = delete;
  ~PageArray() {
    if (data_ != nullptr) munmap(data_, capacity_ * sizeof(T));
  }

  size_t size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  void clear() {
    touched_ = std::max(touched_, size_);
    size_ = 0;
  }
  void push_back(const T& value) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = value;
  }
  // n copies of `value`.
  void assign(size_t n, const T& value) {
    if (n > capacity_) grow(n);
    std::fill(data_, data_ + n, value);
    size_ = n;
  }
  // Gives the pages past the first `keep` elements back to the system, if any were used.
  void trim(size_t keep) {
    touched_ = std::max(touched_, size_);
    if (touched_ <= keep) return;
    constexpr size_t kPage = size_t{1} << 21;
    const size_t from = (keep * sizeof(T) + kPage - 1) / kPage * kPage;
    if (from < capacity_ * sizeof(T)) {
      madvise(reinterpret_cast<char*>(data_) + from, capacity_ * sizeof(T) - from, MADV_DONTNEED);
    }
    touched_ = keep;
  }

 private:
  void grow(size_t least) {
    constexpr size_t kFirst = size_t{64} << 20;  // address space only: pages come as they are used
    size_t bytes = std::max(kFirst, capacity_ * sizeof(T) * 2);
    while (bytes < least * sizeof(T)) bytes *= 2;
    void* moved = data_ == nullptr
                      ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                      : mremap(data_, capacity_ * sizeof(T), bytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(moved, bytes, MADV_HUGEPAGE);
#endif
    data_ = static_cast<T*>(moved);
    capacity_ = bytes / sizeof(T);
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t touched_ = 0;
};

// Per-thread work space, kept between calls so that calls do not allocate: the many short ones
// (one per verbalizer candidate) and the classifier's pieces of up to two kilobytes (a piece of
// a large grammar reaches half a million hypotheses). A search under the default history never
// holds more than that history and one position; what a larger history used is given back.
struct Scratch {
  PageArray<uint32_t> slot;  // per grammar state: its hypothesis at the current position
  PageArray<Hypothesis> hypotheses;
  std::vector<uint32_t> queue;
  std::vector<Root> roots;
  std::vector<Stretch> stretches;
  bool slotsEmpty = true;  // every call empties the slots it filled, unless an exception cut it short

  void release() {
    constexpr size_t kKeep = size_t{1} << 21;  // twice the default history: 32 MiB of hypotheses
    hypotheses.trim(kKeep);
    if (queue.capacity() > kKeep) std::vector<uint32_t>().swap(queue);
    if (roots.capacity() > kKeep) std::vector<Root>().swap(roots);
    if (stretches.capacity() > kKeep) std::vector<Stretch>().swap(stretches);
  }
};

class Search {
 public:
  Search(const SearchGrammar& grammar, const SearchLimits& limits, Scratch& scratch)
      : g_(grammar),
        history_(std::max<size_t>(1, std::min<size_t>(limits.history, size_t{1} << 30))),
        keptParts_(limits.keptParts),
        slot_(scratch.slot),
        hypotheses_(scratch.hypotheses),
        queue_(scratch.queue),
        roots_(scratch.roots),
        stretches_(scratch.stretches) {
    if (!scratch.slotsEmpty || slot_.size() < g_.numStates()) {
      slot_.assign(std::max<size_t>(slot_.size(), g_.numStates()), kNone);
    }
    roots_.clear();
    stretches_.clear();
  }

  // Starts from the given hypotheses of one position instead of the grammar's start; `closed`:
  // they already followed the empty input there.
  void seed(const std::vector<Root>& roots, bool closed) {
    roots_.assign(roots.begin(), roots.end());
    stretches_.push_back({0, 0, roots_.size(), closed});
  }

  std::optional<std::string> run(std::string_view text) {
    const Frontier last = searchForward(text);
    if (last.end == Frontier::kFailed) return std::nullopt;
    const uint32_t best = bestFinal(last.begin, last.end);
    if (best == kNone) return std::nullopt;
    std::string output;  // gathered last byte first, then turned around
    uint32_t root = traceBack(best, &output);
    // Each earlier stretch is searched again up to where the next one began; the way back goes
    // on from the hypothesis that became the root reached.
    for (size_t k = stretches_.size() - 1; k > 0 && root != kNone; --k) {
      root = backOneStretch(text, k, root, &output);
    }
    if (root == kNone) return std::nullopt;
    std::reverse(output.begin(), output.end());
    return output;
  }

  // As run, the output handed on in order, one stretch's part at a time: the way back is found
  // first, keeping the parts it reads up to a bound, then each stretch whose part was not kept is
  // searched once more for it.
  bool runInParts(std::string_view text, const std::function<void(std::string_view)>& sink) {
    const Frontier last = searchForward(text);
    if (last.end == Frontier::kFailed) return false;
    const uint32_t best = bestFinal(last.begin, last.end);
    if (best == kNone) return false;
    const size_t lastStretch = stretches_.size() - 1;
    std::string part;
    if (lastStretch == 0) {
      if (traceBack(best, &part) == kNone || part.empty()) return false;
      std::reverse(part.begin(), part.end());
      sink(part);
      return true;
    }
    // ends[k]: where stretch k's part of the best way ends, among the hypotheses that became the
    // roots of stretch k + 1. The parts the way back reads (the last stretches first) are kept
    // while they fit in the limit; the others are searched for once more.
    const size_t kKeptParts = keptParts_;
    std::vector<uint32_t> ends(lastStretch);
    std::vector<std::string> kept(lastStretch + 1);
    size_t keptBytes = 0;
    const auto keep = [&](size_t k, std::string& reversed) {
      keptBytes += reversed.size();
      if (keptBytes > kKeptParts) return;
      kept[k] = std::move(reversed);
      std::reverse(kept[k].begin(), kept[k].end());
    };
    uint32_t root = traceBack(best, &part);
    keep(lastStretch, part);
    for (size_t k = lastStretch; k > 0 && root != kNone; --k) {
      ends[k - 1] = root;
      part.clear();
      root = backOneStretch(text, k, root, keptBytes > kKeptParts ? nullptr : &part);
      keep(k - 1, part);
    }
    if (root == kNone) return false;
    bool handed = false;
    for (size_t k = 0; k <= lastStretch; ++k) {
      part.clear();
      if (keptBytes > kKeptParts && kept[k].empty()) {
        const bool final = k == lastStretch;
        const Frontier f = forward(text, stretches_[k], final ? kNoStop : stretches_[k + 1].position);
        if (f.end == Frontier::kFailed) return false;  // the same search gives the same frontier: never taken
        const uint32_t end = final ? bestFinal(f.begin, f.end) : static_cast<uint32_t>(f.begin) + ends[k];
        if (end == kNone || traceBack(end, &part) == kNone) return false;
        std::reverse(part.begin(), part.end());
      } else {
        part.swap(kept[k]);
      }
      if (!part.empty()) sink(part);
      handed = handed || !part.empty();
    }
    return handed;
  }

  static constexpr size_t kNoStop = std::numeric_limits<size_t>::max();

  // Has the search of the whole text also read the output of its first `cut` bytes, as a search
  // of those alone gives it: up to there both searches are the same. Read only while the search
  // is in its first stretch.
  void peekAt(size_t cut) { peekAt_ = cut; }
  bool peeked() const { return peeked_; }
  std::optional<std::string>& peekedOutput() { return peekedOutput_; }

  // The hypotheses [begin, end) of one position, after following empty input.
  struct Frontier {
    static constexpr size_t kFailed = std::numeric_limits<size_t>::max();
    size_t position = 0;
    size_t begin = 0;
    size_t end = kFailed;  // kFailed: no path, or an unbounded cost
  };

  const Hypothesis& hypothesis(size_t h) const { return hypotheses_[h]; }
  const Stretch& lastStretch() const { return stretches_.back(); }

  // The whole text searched from the grammar's start: a new stretch begins from the live
  // hypotheses wherever too much is kept. The frontier at the end, or a failed one.
  Frontier searchForward(std::string_view text) {
    if (g_.start() < 0) return {};
    roots_.push_back({static_cast<uint32_t>(g_.start()), 0});
    stretches_.push_back({0, 0, 1, false});
    while (true) {
      const Frontier last = forward(text, stretches_.back(), kNoStop);
      if (last.end == Frontier::kFailed || last.position == text.size()) return last;
      const size_t begin = roots_.size();
      for (size_t h = last.begin; h < last.end; ++h) roots_.push_back({hypotheses_[h].state, hypotheses_[h].distance});
      stretches_.push_back({last.position, begin, roots_.size(), true});
    }
  }

  // The way back through stretch k - 1, from its hypothesis that became root `root` of stretch k:
  // the root of stretch k - 1 it starts from, or kNone.
  uint32_t backOneStretch(std::string_view text, size_t k, uint32_t root, std::string* output) {
    const Stretch& after = stretches_[k];
    const Frontier again = forward(text, stretches_[k - 1], after.position);
    if (again.end == Frontier::kFailed || again.end - again.begin != after.rootsEnd - after.rootsBegin) {
      return kNone;  // the same search gives the same frontier: never taken
    }
    return traceBack(static_cast<uint32_t>(again.begin) + root, output);
  }

  // Searches from the stretch's roots until `stop`, the end of the text, or (not before one byte
  // is read) the point where more than the history limit is kept.
  Frontier forward(std::string_view text, const Stretch& stretch, size_t stop) {
    hypotheses_.clear();
    for (size_t r = stretch.rootsBegin; r < stretch.rootsEnd; ++r) {
      relax(roots_[r].state, roots_[r].distance, kNone, kNone);
    }
    size_t begin = 0;
    for (size_t at = stretch.position;; ++at) {
      const bool bounded = (at == stretch.position && stretch.closed) || closeOverEmptyInput(begin);
      const size_t end = hypotheses_.size();
      clearSlots(begin, end);
      if (!bounded) return {};
      if (at == peekAt_ && !peeked_ && stretches_.size() == 1) peek(begin, end);
      if (at == stop || at == text.size() || (at > stretch.position && end > history_)) {
        return {at, begin, end};
      }
      const auto label = static_cast<uint32_t>(static_cast<unsigned char>(text[at]));
      const uint32_t labelBit = 1u << SearchGrammar::labelClass(label);
      for (size_t h = begin; h < end; ++h) {
        const Hypothesis from = hypotheses_[h];
        if ((g_.labelClasses(from.state) & labelBit) == 0) continue;  // most states here read no such byte
        const auto [lo, hi] = arcsReading(from.state, label);
        for (uint32_t a = lo; a < hi; ++a) relax(g_.next(a), from.distance + g_.weight(a), static_cast<uint32_t>(h), a);
      }
      if (hypotheses_.size() == end) return {};  // no path reads this byte
      begin = end;
    }
  }

  std::pair<uint32_t, uint32_t> arcsReading(uint32_t state, uint32_t label) const {
    uint32_t lo = g_.firstArc(state);
    uint32_t hi = g_.firstArc(state + 1);
    // A state of the byte's class may still read no arc for it: the range of its labels may say
    // so before any search.
    if (lo == hi || g_.label(hi - 1) < label || g_.label(lo) > label) return {hi, hi};
    while (lo < hi) {  // the first arc whose label is not below `label`
      const uint32_t mid = lo + (hi - lo) / 2;
      if (g_.label(mid) < label) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    const uint32_t last = g_.firstArc(state + 1);
    hi = lo;
    while (hi < last && g_.label(hi) == label) ++hi;
    return {lo, hi};
  }

  // Keeps the cheaper way into `state` at the current position; equal costs keep the first.
  // Gives the hypothesis when it is new or improved.
  uint32_t relax(uint32_t state, float distance, uint32_t previous, uint32_t arc) {
    uint32_t& slot = slot_[state];
    if (slot == kNone) {
      slot = static_cast<uint32_t>(hypotheses_.size());
      hypotheses_.push_back({state, distance, previous, arc});
      return slot;
    }
    Hypothesis& h = hypotheses_[slot];
    if (!(distance < h.distance)) return kNone;
    h.distance = distance;
    h.previous = previous;
    h.arc = arc;
    return slot;
  }

  // Follows empty-input arcs among the hypotheses of this position until no cost improves.
  // Weights may be negative; a cost that keeps improving means a negative cycle.
  bool closeOverEmptyInput(size_t begin) {
    // The position's hypotheses in order, then each one changed on the way in turn: only the
    // changed ones need the queue.
    queue_.clear();
    const size_t initial = hypotheses_.size();
    // The bound on updates only grows with the hypotheses: below its first value it need not be
    // worked out.
    Updates updates{0, 64 * (initial - begin) + 1024};
    for (size_t h = begin; h < initial; ++h) {
      if (!followEmptyInput(static_cast<uint32_t>(h), begin, updates)) return false;
    }
    for (size_t q = 0; q < queue_.size(); ++q) {
      if (!followEmptyInput(queue_[q], begin, updates)) return false;
    }
    return true;
  }

  struct Updates {
    size_t done;
    size_t surelyBounded;
  };

  bool followEmptyInput(uint32_t h, size_t begin, Updates& updates) {
    const uint32_t state = hypotheses_[h].state;
    if ((g_.labelClasses(state) & 1) == 0) return true;  // no arc over empty input
    const uint32_t last = g_.firstArc(state + 1);
    for (uint32_t a = g_.firstArc(state); a < last && g_.label(a) == 0; ++a) {
      const float distance = hypotheses_[h].distance + g_.weight(a);
      const uint32_t changed = relax(g_.next(a), distance, h, a);
      if (changed == kNone) continue;
      queue_.push_back(changed);
      if (++updates.done > updates.surelyBounded && updates.done > 64 * (hypotheses_.size() - begin) + 1024) {
        return false;
      }
    }
    return true;
  }

  void clearSlots(size_t begin, size_t end) {
    for (size_t h = begin; h < end; ++h) slot_[hypotheses_[h].state] = kNone;
  }

  // The hypothesis with the cheapest total; equal totals go to the lowest state number.
  uint32_t bestFinal(size_t begin, size_t end) const {
    uint32_t best = kNone;
    float bestValue = kUnreachable;
    for (size_t h = begin; h < end; ++h) {
      const Hypothesis& hyp = hypotheses_[h];
      const float value = hyp.distance + g_.finalWeight(hyp.state);
      if (value < bestValue ||
          (value == bestValue && best != kNone && value != kUnreachable && hyp.state < hypotheses_[best].state)) {
        bestValue = value;
        best = static_cast<uint32_t>(h);
      }
    }
    return best;
  }

  // Appends, last byte first, what the way back from `h` wrote within this stretch (unless
  // `output` is null); gives the root it ends at (its index among the stretch's roots), or kNone
  // when the way back loops.
  uint32_t traceBack(uint32_t h, std::string* output) const {
    size_t steps = 0;
    while (true) {
      // Back pointers form a tree unless a negative cycle was followed.
      if (++steps > hypotheses_.size()) return kNone;
      const Hypothesis& hyp = hypotheses_[h];
      if (output != nullptr && hyp.arc != kNone) {
        const std::string_view written = g_.output(hyp.arc);
        output->append(written.rbegin(), written.rend());
      }
      if (hyp.previous == kNone) return h;
      h = hyp.previous;
    }
  }

  const SearchGrammar& g_;
 private:
  // What `run` gives for the text up to here, one stretch read.
  void peek(size_t begin, size_t end) {
    peeked_ = true;
    const uint32_t best = bestFinal(begin, end);
    if (best == kNone) return;
    std::string output;
    if (traceBack(best, &output) == kNone) return;
    std::reverse(output.begin(), output.end());
    peekedOutput_ = std::move(output);
  }

  size_t peekAt_ = kNoStop;
  bool peeked_ = false;
  std::optional<std::string> peekedOutput_;
  const size_t history_;
  const size_t keptParts_;
  PageArray<uint32_t>& slot_;
  PageArray<Hypothesis>& hypotheses_;
  std::vector<uint32_t>& queue_;
  std::vector<Root>& roots_;
  std::vector<Stretch>& stretches_;
};

// The work spaces of the searches running on this thread, one each: a search that hands its
// output on in parts lets the receiver run searches of its own meanwhile (the verbalizer, on the
// tags it is given), which must not touch the first one's.
class ScratchLease {
 public:
  ScratchLease() {
    Stack& s = stack();
    if (s.depth == s.levels.size()) s.levels.push_back(std::make_unique<Scratch>());
    scratch_ = s.levels[s.depth++].get();
  }
  ~ScratchLease() { --stack().depth; }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch& get() { return *scratch_; }

 private:
  struct Stack {
    std::vector<std::unique_ptr<Scratch>> levels;
    size_t depth = 0;
  };
  static Stack& stack() {
    thread_local Stack s;
    return s;
  }
  Scratch* scratch_;
};

}  // namespace

std::optional<std::string> cheapestOutput(const SearchGrammar& grammar, std::string_view text,
                                          const SearchLimits& limits) {
  ScratchLease lease;
  Scratch& scratch = lease.get();
  Search search(grammar, limits, scratch);
  scratch.slotsEmpty = false;
  std::optional<std::string> out = search.run(text);
  scratch.slotsEmpty = true;
  scratch.release();
  return out;
}

std::pair<std::optional<std::string>, std::optional<std::string>> cheapestOutputsOfPrefixAndWhole(
    const SearchGrammar& grammar, std::string_view text, size_t cut, const SearchLimits& limits) {
  std::pair<std::optional<std::string>, std::optional<std::string>> outputs;
  bool peeked = false;
  {
    ScratchLease lease;
    Scratch& scratch = lease.get();
    Search search(grammar, limits, scratch);
    search.peekAt(std::min(cut, text.size()));
    scratch.slotsEmpty = false;
    outputs.second = search.run(text);
    scratch.slotsEmpty = true;
    peeked = search.peeked();
    if (peeked) outputs.first = std::move(search.peekedOutput());
    scratch.release();
  }
  // Not reached in one stretch (or not at all): searched alone.
  if (!peeked) outputs.first = cheapestOutput(grammar, text.substr(0, cut), limits);
  return outputs;
}

bool cheapestOutputInParts(const SearchGrammar& grammar, std::string_view text,
                           const std::function<void(std::string_view)>& sink, const SearchLimits& limits) {
  ScratchLease lease;
  Scratch& scratch = lease.get();
  Search search(grammar, limits, scratch);
  scratch.slotsEmpty = false;
  const bool handed = search.runInParts(text, sink);
  scratch.slotsEmpty = true;
  scratch.release();
  return handed;
}

StreamingSearch::StreamingSearch(const SearchGrammar& grammar, const SearchLimits& limits)
    : grammar_(grammar), limits_(limits) {
  if (grammar.start() < 0) {
    failed_ = true;
    return;
  }
  states_.push_back(static_cast<uint32_t>(grammar.start()));
  distances_.push_back(0);
  pending_.emplace_back();
}

// Searches `text` from the roots; at the end (or where the history is full) every hypothesis's
// output so far is read back, what all of them begin with is given out, and they become the roots.
bool StreamingSearch::step(std::string_view text, std::string* emitted) {
  ScratchLease lease;
  Scratch& scratch = lease.get();
  while (!failed_) {
    Search search(grammar_, limits_, scratch);
    scratch.slotsEmpty = false;
    std::vector<Root> roots(states_.size());
    for (size_t r = 0; r < roots.size(); ++r) roots[r] = {states_[r], distances_[r]};
    search.seed(roots, closed_);
    const Search::Frontier last = search.forward(text, search.lastStretch(), Search::kNoStop);
    if (last.end == Search::Frontier::kFailed) {
      failed_ = true;
      break;
    }
    std::vector<std::string> outputs;
    outputs.reserve(last.end - last.begin);
    for (size_t h = last.begin; h < last.end && !failed_; ++h) {
      std::string reversed;
      const uint32_t root = search.traceBack(static_cast<uint32_t>(h), &reversed);
      if (root == kNone) {
        failed_ = true;
        break;
      }
      std::reverse(reversed.begin(), reversed.end());
      outputs.push_back(pending_[root] + reversed);
    }
    if (failed_) break;
    size_t common = outputs.empty() ? 0 : outputs.front().size();
    for (const std::string& out : outputs) {
      common = std::min(common, out.size());
      common = static_cast<size_t>(std::mismatch(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(common),
                                                 outputs.front().begin()).first - out.begin());
    }
    if (emitted != nullptr && !outputs.empty()) emitted->append(outputs.front(), 0, common);
    if (emitted == nullptr) common = 0;
    states_.clear();
    distances_.clear();
    pending_.clear();
    for (size_t h = last.begin; h < last.end; ++h) {
      states_.push_back(search.hypothesis(h).state);
      distances_.push_back(search.hypothesis(h).distance);
      pending_.push_back(outputs[h - last.begin].substr(common));
    }
    closed_ = true;
    if (emitted == nullptr) {
      best_ = search.bestFinal(last.begin, last.end);
      if (best_ != kNone) best_ -= static_cast<uint32_t>(last.begin);
    }
    scratch.slotsEmpty = true;
    text.remove_prefix(last.position);
    if (text.empty()) break;
  }
  scratch.slotsEmpty = true;
  scratch.release();
  return !failed_;
}

bool StreamingSearch::feed(std::string_view text, std::string& emitted) {
  if (failed_ || text.empty()) return !failed_;
  return step(text, &emitted);
}

std::optional<std::string> StreamingSearch::finish() {
  if (failed_ || !step({}, nullptr) || best_ == kNone) return std::nullopt;
  return std::move(pending_[best_]);
}

}  // namespace normwright::grammar::engine
