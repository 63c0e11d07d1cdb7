#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

// Exported whatever visibility the rest of the package is built with.
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

// Centroid-linkage dendrogram of `n` points of dimension `d` (row-major doubles).
// Writes n - 1 rows of (smaller node id, larger node id, height, size) to `out`, which holds
// `capacity` doubles. Leaves are nodes 0 .. n-1; merge k creates node n + k. Heights are
// Euclidean distances between the merged centroids, in merge order (not sorted).
// Status: 0 success (also n = 0 or 1, nothing written), 1 null pointer or d = 0,
// 2 n or d too large, 3 output too small, 4 out of memory, 5 NaN distance or other failure,
// 255 unknown failure.
int32_t fastcluster_compute_centroid_linkage(const double* points, uint64_t n, uint64_t d,
                                             double* out, uint64_t capacity);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif
