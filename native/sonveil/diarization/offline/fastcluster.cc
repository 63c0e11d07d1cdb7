#include "sonveil/diarization/offline/fastcluster.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// A squared distance came out NaN: the input holds NaN values.
class nan_error : public std::runtime_error {
 public:
  nan_error() : std::runtime_error("NaN dissimilarity") {}
};

// Sum of squared differences in dimension order, one fused multiply-add per term. Fused
// results are exact whatever the instruction set, so the FMA clone only changes the speed.
__attribute__((target_clones("fma", "default"))) double squaredDistance(const double* x,
                                                                         const double* y,
                                                                         std::size_t d) {
  double acc = 0.0;
  for (std::size_t k = 0; k < d; ++k) {
    const double diff = x[k] - y[k];
    acc = std::fma(diff, diff, acc);
  }
  return acc;
}

// Centroids of the points and of merged nodes; node i < n reads input row i, node n + k
// reads store row k.
class CentroidDissimilarity {
 public:
  CentroidDissimilarity(const double* points, std::size_t n, std::size_t d)
      : points_(points), n_(n), d_(d), store_((n - 1) * d, 0.0), members_(2 * n - 1, 0) {
    for (std::size_t i = 0; i < n; ++i) members_[i] = 1;
  }

  const double* row(std::size_t node) const {
    return node < n_ ? points_ + node * d_ : store_.data() + (node - n_) * d_;
  }

  double sqdist(std::size_t a, std::size_t b) const {
    const double acc = squaredDistance(row(a), row(b), d_);
    if (std::isnan(acc)) throw nan_error();
    return acc;
  }

  void merge(std::size_t a, std::size_t b, std::size_t into) {
    const double* c1 = row(a);
    const double* c2 = row(b);
    const double s1 = static_cast<double>(members_[a]);
    const double s2 = static_cast<double>(members_[b]);
    double* out = store_.data() + (into - n_) * d_;
    for (std::size_t k = 0; k < d_; ++k) {
      const double weighted2 = c2[k] * s2;
      out[k] = std::fma(c1[k], s1, weighted2) / (s1 + s2);
    }
    members_[into] = members_[a] + members_[b];
  }

 private:
  const double* points_;
  std::size_t n_, d_;
  std::vector<double> store_;
  std::vector<std::size_t> members_;
};

// Doubly linked list of active node ids in ascending order; successor 0 marks removed ids.
class ActiveNodes {
 public:
  explicit ActiveNodes(std::size_t size) : succ_(size + 1), pred_(size + 1) {
    for (std::size_t i = 0; i <= size; ++i) {
      succ_[i] = i + 1;
      pred_[i] = i == 0 ? 0 : i - 1;
    }
  }
  std::size_t start = 0;
  std::size_t succ(std::size_t i) const { return succ_[i]; }
  bool isActive(std::size_t i) const { return succ_[i] != 0; }
  void remove(std::size_t i) {
    if (i == start) {
      start = succ_[i];
    } else {
      succ_[pred_[i]] = succ_[i];
      pred_[succ_[i]] = pred_[i];
    }
    succ_[i] = 0;
  }

 private:
  std::vector<std::size_t> succ_, pred_;
};

// Array min-heap of node ids keyed by an external distance table. The tie rules keep equal
// keys in place, which fixes the merge order on ties.
class binary_min_heap {
 public:
  binary_min_heap(std::vector<double>& keys, std::size_t ids, std::size_t initialSize)
      : keys_(keys), heap_(initialSize), pos_(ids, 0), size_(initialSize) {
    for (std::size_t i = 0; i < initialSize; ++i) {
      heap_[i] = i + 1;
      pos_[i + 1] = i;
    }
  }

  void heapify() {
    for (std::size_t i = size_ / 2; i-- > 0;) siftDown(i);
  }
  std::size_t top() const { return heap_[0]; }

  void updateGeq(std::size_t id, double key) {
    keys_[id] = key;
    siftDown(pos_[id]);
  }

  void remove(std::size_t id) {
    --size_;
    const std::size_t slot = pos_[id];
    if (slot == size_) return;
    const std::size_t moved = heap_[size_];
    heap_[slot] = moved;
    pos_[moved] = slot;
    if (keys_[moved] <= keys_[id]) {
      siftUp(slot);
    } else {
      siftDown(slot);
    }
  }

  void replace(std::size_t oldId, std::size_t newId, double key) {
    const std::size_t slot = pos_[oldId];
    heap_[slot] = newId;
    pos_[newId] = slot;
    keys_[newId] = key;
    if (key <= keys_[oldId]) {
      siftUp(slot);
    } else {
      siftDown(slot);
    }
  }

 private:
  double key(std::size_t slot) const { return keys_[heap_[slot]]; }
  void swapSlots(std::size_t a, std::size_t b) {
    std::swap(heap_[a], heap_[b]);
    pos_[heap_[a]] = a;
    pos_[heap_[b]] = b;
  }
  void siftDown(std::size_t i) {
    for (;;) {
      const std::size_t left = 2 * i + 1;
      if (left >= size_) return;
      const std::size_t right = left + 1;
      std::size_t child;
      if (key(left) >= key(i)) {
        if (right < size_ && key(right) < key(i)) {
          child = right;
        } else {
          return;
        }
      } else {
        child = (right < size_ && key(right) < key(left)) ? right : left;
      }
      swapSlots(i, child);
      i = child;
    }
  }
  void siftUp(std::size_t i) {
    while (i > 0) {
      const std::size_t parent = (i - 1) / 2;
      if (!(key(i) < key(parent))) return;
      swapSlots(i, parent);
      i = parent;
    }
  }

  std::vector<double>& keys_;
  std::vector<std::size_t> heap_;
  std::vector<std::size_t> pos_;
  std::size_t size_;
};

void centroidLinkage(const double* points, std::size_t n, std::size_t d, double* out) {
  CentroidDissimilarity dis(points, n, d);
  const std::size_t ids = 2 * n - 1;
  std::vector<double> nnDist(ids, 0.0);
  std::vector<std::size_t> nnIndex(ids, 0);
  ActiveNodes active(ids);
  binary_min_heap heap(nnDist, ids, n - 1);

  struct Merge {
    std::size_t a, b;
    double dist;
  };
  std::vector<Merge> merges;
  merges.reserve(n - 1);

  for (std::size_t i = 1; i < n; ++i) {
    double best = dis.sqdist(i, 0);
    std::size_t bestJ = 0;
    for (std::size_t j = 1; j < i; ++j) {
      const double dist = dis.sqdist(i, j);
      if (dist < best) {
        best = dist;
        bestJ = j;
      }
    }
    nnDist[i] = best;
    nnIndex[i] = bestJ;
  }
  heap.heapify();

  std::vector<std::size_t> sizes(ids, 1);
  for (std::size_t i = n; i <= 2 * n - 2; ++i) {
    std::size_t idx1 = heap.top();
    while (!active.isActive(nnIndex[idx1])) {
      // Stale neighbour: rescan the active nodes below idx1.
      nnIndex[idx1] = active.start;
      double best = dis.sqdist(idx1, active.start);
      for (std::size_t j = active.succ(active.start); j < idx1; j = active.succ(j)) {
        const double dist = dis.sqdist(idx1, j);
        if (dist < best) {
          best = dist;
          nnIndex[idx1] = j;
        }
      }
      heap.updateGeq(idx1, best);
      idx1 = heap.top();
    }
    const std::size_t idx2 = nnIndex[idx1];
    active.remove(idx1);
    active.remove(idx2);
    merges.push_back({idx1, idx2, nnDist[idx1]});
    sizes[i] = sizes[idx1] + sizes[idx2];

    if (i < 2 * n - 2) {
      dis.merge(idx1, idx2, i);
      nnIndex[i] = active.start;
      double best = dis.sqdist(active.start, i);
      for (std::size_t j = active.succ(active.start); j < i; j = active.succ(j)) {
        const double dist = dis.sqdist(j, i);
        if (dist < best) {
          best = dist;
          nnIndex[i] = j;
        }
      }
      heap.remove(std::max(active.start, idx2));
      heap.replace(idx1, i, best);
    }
  }

  for (std::size_t k = 0; k < merges.size(); ++k) {
    const Merge& m = merges[k];
    double* row = out + 4 * k;
    row[0] = static_cast<double>(std::min(m.a, m.b));
    row[1] = static_cast<double>(std::max(m.a, m.b));
    row[2] = std::sqrt(m.dist);
    row[3] = static_cast<double>(sizes[n + k]);
  }
}

}  // namespace

extern "C" int32_t fastcluster_compute_centroid_linkage(const double* points, uint64_t n,
                                                        uint64_t d, double* out,
                                                        uint64_t capacity) {
  if (points == nullptr || out == nullptr) return 1;
  if (n == 0) return 0;
  if (d == 0) return 1;
  constexpr uint64_t limit = uint64_t{1} << 31;
  if (n >= limit || d >= limit) return 2;
  if (n >= 2 && capacity < 4 * (n - 1)) return 3;
  if (n == 1) return 0;
  try {
    centroidLinkage(points, static_cast<std::size_t>(n), static_cast<std::size_t>(d), out);
    return 0;
  } catch (const std::bad_alloc&) {
    return 4;
  } catch (const std::exception&) {
    return 5;
  } catch (...) {
    return 255;
  }
}
