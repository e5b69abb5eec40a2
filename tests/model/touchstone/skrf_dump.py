"""Independent reading of Touchstone 1.x files for the reader's tests.

Usage: skrf_dump.py FILE...  For each file prints "FILE <path>", then "N <ports> F <points>"
(or "ERROR <text>"), then one line per frequency: the frequency in Hz and the real and
imaginary parts of S[i][j] row by row, all as repr floats.
"""
import sys
import warnings

warnings.simplefilter("ignore")
import skrf  # noqa: E402

for path in sys.argv[1:]:
    print("FILE", path)
    try:
        n = skrf.Network(path)
    except Exception as e:  # the test decides what an unreadable file means
        print("ERROR", type(e).__name__, str(e).replace("\n", " "))
        continue
    f = n.f
    s = n.s
    ports = s.shape[1]
    print("N", ports, "F", len(f))
    for k in range(len(f)):
        row = [repr(float(f[k]))]
        for i in range(ports):
            for j in range(ports):
                row.append(repr(float(s[k, i, j].real)))
                row.append(repr(float(s[k, i, j].imag)))
        print(" ".join(row))
