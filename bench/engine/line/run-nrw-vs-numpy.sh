#!/usr/bin/env bash
# NRW with its estimate, ours against two vectorised numpy NRWs (nrw_numpy.py: branch from a
# polynomial fit of the S21 phase; nrw_numpy_tuned.py: branch from the group delay of the
# extracted T, np.unwrap of np.angle, no fit), in one run on the same generated sweep (a 30 mm
# slab of eps 2.5 - j0.05, 100 MHz to 20 GHz), on one core and on three (taskset; the engine's
# pool sizes itself from the affinity mask); then the averaged calculation of NRW against the
# model alone. Builds nothing: point BUILD at a configured and built tree (default ./build).
#   bench/engine/line/run-nrw-vs-numpy.sh [points]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
build=${BUILD:-$top/build}
points=${1:-100001}
line_bench=$build/bench/engine/line/velloran_engine_line_bench
drivers_bench=$build/bench/engine/line_drivers/velloran_engine_line_drivers_bench
for b in "$line_bench" "$drivers_bench"; do
  [ -x "$b" ] || { echo "not built: $b" >&2; exit 1; }
done

# The OpenBLAS work-arounds of some machines slow numpy; the peers run without them, and on
# the cores they are given.
peer() {
  env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 \
    taskset -c "$1" /usr/bin/python3 "$here/$2" "$points" 20
}
for cores in 0 0-2; do
  echo "== cores $cores"
  peer "$cores" nrw_numpy.py
  peer "$cores" nrw_numpy_tuned.py
  taskset -c "$cores" "$line_bench" \
    --benchmark_filter="BM_NicolsonRossWithEstimate/$points\$|BM_DelaySearchFast/$points\$" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
echo "== averaged calculation against the model alone"
"$drivers_bench" --benchmark_filter='BM_CalculateNrwLong|BM_NrwKernelLong' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
