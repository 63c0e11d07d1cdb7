#!/usr/bin/env bash
# Runs the logic tests of an existing build once under each OpenBLAS setting that machines we
# run on present: OpenBLAS picks its kernels (and so its summation order) from the processor,
# and OPENBLAS_CORETYPE / OPENBLAS_L2_SIZE, which some machines set, change that choice. A test
# that holds on the developer's machine only must fail here, before it lands. Run it before
# landing anything that touches products, convolutions, attention or their tests.
#   scripts/test-blas-kernels.sh [build dir, default build/release] [ctest arguments...]
# Exits non-zero when any setting fails, naming each failing setting.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/release}"
shift || true
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "test-blas-kernels: no test build in $build (build it first, e.g. cmake --build --preset release)" >&2
  exit 2
fi

# name|variables; every setting starts from none of the variables that choose OpenBLAS's kernels
# or its thread count.
settings=(
  "processor default|"
  "Haswell, 512 KiB L2|OPENBLAS_CORETYPE=Haswell OPENBLAS_L2_SIZE=512"
  "Zen|OPENBLAS_CORETYPE=Zen"
  "Prescott|OPENBLAS_CORETYPE=Prescott"
  "one thread|OPENBLAS_NUM_THREADS=1"
)
clear=(-u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE -u OPENBLAS_NUM_THREADS -u GOTO_NUM_THREADS -u OMP_NUM_THREADS)

failed=()
for setting in "${settings[@]}"; do
  name="${setting%%|*}"
  read -r -a variables <<<"${setting#*|}"
  echo "== OpenBLAS setting: $name ${variables[*]}"
  if ! env "${clear[@]}" "${variables[@]}" ctest --test-dir "$build" -j "$(nproc)" --timeout 600 -LE daemon \
      --output-on-failure "$@"; then
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  printf 'test-blas-kernels: failed under: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test-blas-kernels: every setting passed"
