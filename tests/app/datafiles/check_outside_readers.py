#!/usr/bin/python3
"""Our Touchstone export read by scikit-rf and our CSV export read by Python's csv module,
against values computed here on their own (see WriteDataSamples.cpp). Skips (77) without
scikit-rf."""
import cmath
import csv
import math
import os
import subprocess
import sys

writer, folder = sys.argv[1], sys.argv[2]
subprocess.run([writer, folder], check=True)

freqs = [k * 1e9 for k in range(1, 6)]
def phasor(magnitude, period, f):
    return magnitude * cmath.exp(-2j * math.pi * f / period)
expected = {
    (0, 0): [phasor(0.3, 10e9, f) for f in freqs],
    (1, 0): [phasor(0.8, 5e9, f) for f in freqs],
    (0, 1): [phasor(0.8, 5e9, f) for f in freqs],
    (1, 1): [phasor(0.2, -7e9, f) for f in freqs],
}

# The CSV file: two channel blocks of five rows each.
with open(os.path.join(folder, "sample.csv"), newline="") as f:
    rows = list(csv.reader(f))
blocks = [i for i, r in enumerate(rows) if r and r[0].startswith("frequency(")]
assert len(blocks) == 2, rows
# Every header line comes back as written: the texts holding commas and quotes stay one cell.
assert rows[0] == ["Vudo"], rows[0]
assert rows[1] == ["Trekla,T4428W,SIM0001,1.0"], rows[1]
assert rows[2] == [], rows[2]
channel_one = rows[3:blocks[0]]
assert channel_one[0] == ["Ch 1:", ' PTFE, "dry" 2 mm'], channel_one[0]
for row in channel_one[1:]:
    assert len(row) == 2 and row[0].endswith(":"), row
dates = [r for r in rows if r and r[0] == "Date:"]
assert len(dates) == 2 and all(len(r) == 2 for r in dates), dates
for n, start in enumerate(blocks, 1):
    assert rows[start] == ["frequency(MHz)", "e'", "e''", "u'", "u''"], rows[start]
    for k in range(5):
        values = [float(x) for x in rows[start + 1 + k]]
        assert abs(values[0] - freqs[k] / 1e6) < 1e-4, values
        assert abs(values[1] - (n + freqs[k] / 1e10)) < 1e-4, values
        assert abs(values[2] - 0.01 * k) < 1e-4, values
        assert abs(values[4] - 0.001 * k) < 1e-4, values
    assert rows[start + 6] == [], rows[start + 6]
print("csv ok")

try:
    import skrf
except ImportError:
    print("python3-scikit-rf is not installed")
    sys.exit(77)

for name in ("ma", "db", "ri"):
    net = skrf.Network(os.path.join(folder, "sample-%s.s2p" % name))
    assert list(net.f) == freqs, (name, net.f)
    for (i, j), values in expected.items():
        for k, want in enumerate(values):
            got = net.s[k, i, j]
            assert abs(got - want) < 1e-6 * max(1.0, abs(want)), (name, i, j, k, got, want)
print("touchstone ok")
