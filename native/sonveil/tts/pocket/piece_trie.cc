#include "sonveil/tts/pocket/piece_trie.h"

#include <algorithm>
#include <numeric>

namespace sonveil::pocket {
namespace {

// Every base leaves room for the largest byte, so `next` needs no bounds check.
constexpr size_t kSpan = 256;

}  // namespace

PieceTrie::PieceTrie() : units_(kSpan + 1) { units_[kRoot].check = -2; }

PieceTrie::PieceTrie(const std::vector<std::pair<std::string, int>>& entries) : PieceTrie() {
  // Sorted unique keys; a stable sort keeps equal keys in input order, so the last one wins.
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return entries[a].first < entries[b].first; });
  std::vector<size_t> keys;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k + 1 < order.size() && entries[order[k]].first == entries[order[k + 1]].first) continue;
    keys.push_back(order[k]);
  }
  auto byteAt = [&](size_t k, size_t depth) { return static_cast<uint8_t>(entries[keys[k]].first[depth]); };

  struct Task {
    int32_t node;
    size_t begin, end, depth;
  };
  std::vector<Task> tasks{{kRoot, 0, keys.size(), 0}};

  // Free slots form a list in slot order, so the search for a base skips used ones. A slot
  // that failed as the first child's place many times stops being a starting point.
  std::vector<int32_t> nextFree, prevFree;
  std::vector<uint8_t> failures;
  int32_t head = -1, tail = -1;
  auto grow = [&](size_t size) {
    const size_t old = units_.size();
    units_.resize(size);
    nextFree.resize(size, -1);
    prevFree.resize(size, -1);
    failures.resize(size, 0);
    for (size_t s = std::max<size_t>(old, 1); s < size; ++s) {
      if (units_[s].check != -1) continue;
      const auto slot = static_cast<int32_t>(s);
      prevFree[s] = tail;
      if (tail >= 0) nextFree[static_cast<size_t>(tail)] = slot;
      if (head < 0) head = slot;
      tail = slot;
    }
  };
  auto take = [&](size_t s) {
    const int32_t before = prevFree[s], after = nextFree[s];
    if (before >= 0) nextFree[static_cast<size_t>(before)] = after;
    if (after >= 0) prevFree[static_cast<size_t>(after)] = before;
    if (tail == static_cast<int32_t>(s)) tail = before;
    if (head == static_cast<int32_t>(s)) head = after;
  };
  grow(units_.size());

  std::vector<uint8_t> labels;
  std::vector<size_t> starts;
  for (size_t t = 0; t < tasks.size(); ++t) {
    const Task task = tasks[t];
    size_t begin = task.begin;
    // The shortest key of a range sorts first; if it ends here it is this node's key.
    if (begin < task.end && entries[keys[begin]].first.size() == task.depth) {
      units_[task.node].value = entries[keys[begin]].second;
      ++begin;
    }
    if (begin == task.end) continue;
    labels.clear();
    starts.clear();
    for (size_t k = begin; k < task.end; ++k) {
      const uint8_t c = byteAt(k, task.depth);
      if (labels.empty() || labels.back() != c) {
        labels.push_back(c);
        starts.push_back(k);
      }
    }
    starts.push_back(task.end);

    size_t base = 0;
    int32_t previous = -1;
    for (int32_t slot = head;;) {
      if (slot < 0) {
        grow(units_.size() * 2);
        slot = previous < 0 ? head : nextFree[static_cast<size_t>(previous)];
        continue;
      }
      const auto s = static_cast<size_t>(slot);
      if (s + kSpan + 1 > units_.size()) {
        grow(units_.size() * 2);
        continue;
      }
      if (s > labels[0]) {
        base = s - labels[0];
        bool fits = true;
        for (size_t i = 1; i < labels.size() && fits; ++i) fits = units_[base + labels[i]].check == -1;
        if (fits) break;
        if (slot == head && ++failures[s] >= 16) head = nextFree[s];
      }
      previous = slot;
      slot = nextFree[s];
    }
    units_[task.node].base = static_cast<int32_t>(base);
    for (size_t i = 0; i < labels.size(); ++i) {
      const size_t child = base + labels[i];
      units_[child].check = task.node;
      take(child);
      tasks.push_back({static_cast<int32_t>(child), starts[i], starts[i + 1], task.depth + 1});
    }
  }
  // Trim to the last used slot plus the room every base needs.
  size_t last = units_.size();
  while (last > 1 && units_[last - 1].check == -1) --last;
  units_.resize(last + kSpan);
  units_.shrink_to_fit();
}

int32_t PieceTrie::walk(int32_t node, std::string_view bytes) const {
  for (char c : bytes) {
    if (node < 0) return -1;
    node = next(node, static_cast<uint8_t>(c));
  }
  return node;
}

int PieceTrie::find(std::string_view key) const {
  const int32_t node = walk(kRoot, key);
  return node < 0 ? -1 : value(node);
}

}  // namespace sonveil::pocket
