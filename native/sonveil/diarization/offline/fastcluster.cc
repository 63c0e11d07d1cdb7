#include "sonveil/diarization/offline/fastcluster.h"

#include <immintrin.h>

#include <algorithm>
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

// Centroids live in panels of kLanes nodes, dimension-major inside a panel, so one vector
// load reads one dimension of kLanes nodes. Each squared distance is still the serial sum of
// squared differences in dimension order, one fused multiply-add per term, so results do not
// depend on the instruction set; the lanes and the panels taken together only run many of
// those chains at once.
constexpr std::size_t kLanes = 8;

// Squared distances from `q` to every node of `count` consecutive panels: out[slot].
using PanelDistances = void (*)(const double* q, const double* panels, std::size_t count,
                                std::size_t d, double* out);

__attribute__((target("avx512f"))) void panelDistancesAvx512(const double* q,
                                                             const double* panels,
                                                             std::size_t count, std::size_t d,
                                                             double* out) {
  const std::size_t stride = d * kLanes;
  std::size_t p = 0;
  for (; p + 4 <= count; p += 4) {
    const double* b = panels + p * stride;
    __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (std::size_t k = 0; k < d; ++k) {
      const __m512d qk = _mm512_set1_pd(q[k]);
      const double* col = b + k * kLanes;
      const __m512d d0 = _mm512_sub_pd(_mm512_loadu_pd(col), qk);
      const __m512d d1 = _mm512_sub_pd(_mm512_loadu_pd(col + stride), qk);
      const __m512d d2 = _mm512_sub_pd(_mm512_loadu_pd(col + 2 * stride), qk);
      const __m512d d3 = _mm512_sub_pd(_mm512_loadu_pd(col + 3 * stride), qk);
      a0 = _mm512_fmadd_pd(d0, d0, a0);
      a1 = _mm512_fmadd_pd(d1, d1, a1);
      a2 = _mm512_fmadd_pd(d2, d2, a2);
      a3 = _mm512_fmadd_pd(d3, d3, a3);
    }
    double* o = out + p * kLanes;
    _mm512_storeu_pd(o, a0);
    _mm512_storeu_pd(o + kLanes, a1);
    _mm512_storeu_pd(o + 2 * kLanes, a2);
    _mm512_storeu_pd(o + 3 * kLanes, a3);
  }
  for (; p < count; ++p) {
    const double* b = panels + p * stride;
    __m512d acc = _mm512_setzero_pd();
    for (std::size_t k = 0; k < d; ++k) {
      const __m512d diff = _mm512_sub_pd(_mm512_loadu_pd(b + k * kLanes), _mm512_set1_pd(q[k]));
      acc = _mm512_fmadd_pd(diff, diff, acc);
    }
    _mm512_storeu_pd(out + p * kLanes, acc);
  }
}

__attribute__((target("avx2,fma"))) void panelDistancesAvx2(const double* q, const double* panels,
                                                            std::size_t count, std::size_t d,
                                                            double* out) {
  const std::size_t stride = d * kLanes;
  std::size_t p = 0;
  for (; p + 2 <= count; p += 2) {
    const double* b = panels + p * stride;
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (std::size_t k = 0; k < d; ++k) {
      const __m256d qk = _mm256_set1_pd(q[k]);
      const double* col = b + k * kLanes;
      const __m256d d0 = _mm256_sub_pd(_mm256_loadu_pd(col), qk);
      const __m256d d1 = _mm256_sub_pd(_mm256_loadu_pd(col + 4), qk);
      const __m256d d2 = _mm256_sub_pd(_mm256_loadu_pd(col + stride), qk);
      const __m256d d3 = _mm256_sub_pd(_mm256_loadu_pd(col + stride + 4), qk);
      a0 = _mm256_fmadd_pd(d0, d0, a0);
      a1 = _mm256_fmadd_pd(d1, d1, a1);
      a2 = _mm256_fmadd_pd(d2, d2, a2);
      a3 = _mm256_fmadd_pd(d3, d3, a3);
    }
    double* o = out + p * kLanes;
    _mm256_storeu_pd(o, a0);
    _mm256_storeu_pd(o + 4, a1);
    _mm256_storeu_pd(o + kLanes, a2);
    _mm256_storeu_pd(o + kLanes + 4, a3);
  }
  if (p < count) {
    const double* b = panels + p * stride;
    __m256d a0 = _mm256_setzero_pd(), a1 = a0;
    for (std::size_t k = 0; k < d; ++k) {
      const __m256d qk = _mm256_set1_pd(q[k]);
      const __m256d d0 = _mm256_sub_pd(_mm256_loadu_pd(b + k * kLanes), qk);
      const __m256d d1 = _mm256_sub_pd(_mm256_loadu_pd(b + k * kLanes + 4), qk);
      a0 = _mm256_fmadd_pd(d0, d0, a0);
      a1 = _mm256_fmadd_pd(d1, d1, a1);
    }
    _mm256_storeu_pd(out + p * kLanes, a0);
    _mm256_storeu_pd(out + p * kLanes + 4, a1);
  }
}

void panelDistancesScalar(const double* q, const double* panels, std::size_t count,
                          std::size_t d, double* out) {
  for (std::size_t p = 0; p < count; ++p) {
    const double* b = panels + p * d * kLanes;
    double acc[kLanes] = {};
    for (std::size_t k = 0; k < d; ++k) {
      for (std::size_t l = 0; l < kLanes; ++l) {
        const double diff = b[k * kLanes + l] - q[k];
        acc[l] = std::fma(diff, diff, acc[l]);
      }
    }
    std::copy_n(acc, kLanes, out + p * kLanes);
  }
}

PanelDistances pickPanelDistances() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return panelDistancesAvx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return panelDistancesAvx2;
  return panelDistancesScalar;
}

// Centroids of the active nodes (input points and merged nodes), packed into the first
// `count` slots; a merge reuses one slot and moves the last node into the other.
class CentroidStore {
 public:
  CentroidStore(const double* points, std::size_t n, std::size_t d)
      : d_(d),
        panels_((n + kLanes - 1) / kLanes * kLanes * d, 0.0),
        slotOf_(2 * n - 1, 0),
        nodeAt_(n, 0),
        members_(2 * n - 1, 0),
        distances_((n + kLanes - 1) / kLanes * kLanes, 0.0),
        rowA_(d),
        rowB_(d),
        merged_(d),
        count_(n),
        kernel_(pickPanelDistances()) {
    for (std::size_t i = 0; i < n; ++i) {
      place(i, i, points + i * d);
      members_[i] = 1;
    }
  }

  std::size_t slot(std::size_t node) const { return slotOf_[node]; }

  // Squared distances from `q` to the nodes in slots [0, slots), by slot.
  const double* distancesTo(const double* q, std::size_t slots) {
    kernel_(q, panels_.data(), (slots + kLanes - 1) / kLanes, d_, distances_.data());
    return distances_.data();
  }

  // Squared distances from node `node` to every stored node, by slot.
  const double* distancesFrom(std::size_t node) {
    copyRow(node, rowA_.data());
    return distancesTo(rowA_.data(), count_);
  }

  // Stores the centroid of a and b as node `into` and drops a and b; returns the new row.
  const double* merge(std::size_t a, std::size_t b, std::size_t into) {
    copyRow(a, rowA_.data());
    copyRow(b, rowB_.data());
    const double* c1 = rowA_.data();
    const double* c2 = rowB_.data();
    const double s1 = static_cast<double>(members_[a]);
    const double s2 = static_cast<double>(members_[b]);
    for (std::size_t k = 0; k < d_; ++k) {
      const double weighted2 = c2[k] * s2;
      merged_[k] = std::fma(c1[k], s1, weighted2) / (s1 + s2);
    }
    members_[into] = members_[a] + members_[b];
    place(into, slotOf_[a], merged_.data());
    const std::size_t last = --count_;
    const std::size_t freed = slotOf_[b];
    if (freed != last) {
      copyRow(nodeAt_[last], rowB_.data());
      place(nodeAt_[last], freed, rowB_.data());
    }
    return merged_.data();
  }

  std::size_t count() const { return count_; }

 private:
  double* lane(std::size_t slot) { return panels_.data() + slot / kLanes * kLanes * d_ + slot % kLanes; }

  void place(std::size_t node, std::size_t slot, const double* row) {
    double* dst = lane(slot);
    for (std::size_t k = 0; k < d_; ++k) dst[k * kLanes] = row[k];
    slotOf_[node] = slot;
    nodeAt_[slot] = node;
  }

  void copyRow(std::size_t node, double* out) {
    const double* src = lane(slotOf_[node]);
    for (std::size_t k = 0; k < d_; ++k) out[k] = src[k * kLanes];
  }

  std::size_t d_;
  std::vector<double> panels_;
  std::vector<std::size_t> slotOf_, nodeAt_, members_;
  std::vector<double> distances_, rowA_, rowB_, merged_;
  std::size_t count_;
  PanelDistances kernel_;
};

double checked(double dist) {
  if (std::isnan(dist)) throw nan_error();
  return dist;
}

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
  CentroidStore store(points, n, d);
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

  // Before the first merge, node j sits in slot j.
  for (std::size_t i = 1; i < n; ++i) {
    const double* dist = store.distancesTo(points + i * d, i);
    double best = checked(dist[0]);
    std::size_t bestJ = 0;
    for (std::size_t j = 1; j < i; ++j) {
      if (checked(dist[j]) < best) {
        best = dist[j];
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
      const double* dist = store.distancesFrom(idx1);
      nnIndex[idx1] = active.start;
      double best = checked(dist[store.slot(active.start)]);
      for (std::size_t j = active.succ(active.start); j < idx1; j = active.succ(j)) {
        const double dj = checked(dist[store.slot(j)]);
        if (dj < best) {
          best = dj;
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
      const double* dist = store.distancesTo(store.merge(idx1, idx2, i), store.count());
      nnIndex[i] = active.start;
      double best = checked(dist[store.slot(active.start)]);
      for (std::size_t j = active.succ(active.start); j < i; j = active.succ(j)) {
        const double dj = checked(dist[store.slot(j)]);
        if (dj < best) {
          best = dj;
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
