#!/usr/bin/env bash
# NRW with its time-delay estimate, ours against a plain vectorised numpy NRW, in one run on
# the same generated sweep (a 30 mm slab of eps 2.5 - j0.05, 100 MHz to 20 GHz), and the
# averaged calculation of NRW against the model alone. Builds nothing: point BUILD at a
# configured and built tree (default ./build).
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

# The OpenBLAS work-arounds of some machines slow numpy; the peer runs without them.
echo "== numpy peer"
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 "$here/nrw_numpy.py" "$points" 20
echo "== ours"
"$line_bench" --benchmark_filter="BM_NicolsonRossWithEstimate/$points\$|BM_DelaySearchFast/$points\$" \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== averaged calculation against the model alone"
"$drivers_bench" --benchmark_filter='BM_CalculateNrwLong|BM_NrwKernelLong' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
