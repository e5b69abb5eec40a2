#!/usr/bin/env bash
# One probe measurement's numerics (1,601 raw readings corrected, then solved) for every probe
# type, ours against the plain numpy transcription in probe_numpy.py, in one run on the same
# sweep. Builds nothing: point BUILD at a configured and built tree (default ./build).
#   bench/methods/probe/run-probe-vs-numpy.sh [repetitions]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
build=${BUILD:-$top/build}
repetitions=${1:-5}
bench=$build/bench/methods/probe/velloran_methods_probe_bench
[ -x "$bench" ] || { echo "not built: $bench" >&2; exit 1; }

# The OpenBLAS work-arounds of some machines slow numpy; the peer runs without them.
echo "== numpy peer"
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 "$here/probe_numpy.py" 1601 "$repetitions"
echo "== ours"
"$bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
