"""Independent reading of Touchstone 1.x files for the reader's tests.

Usage: skrf_dump.py [--renormalize OHMS] FILE...  For each file prints "FILE <path>", then
"N <ports> F <points>" (or "ERROR <text>"), then one line per frequency: the frequency in Hz
and the real and imaginary parts of S[i][j] row by row, all as repr floats. With
--renormalize the network is first taken to its file's references (the option line's R, or
a version 2 file's [Reference] per port) and renormalised by scikit-rf to OHMS on every port.
"""
import sys
import warnings

warnings.simplefilter("ignore")
import numpy  # noqa: E402

# The scikit-rf of Debian 12 still names numpy's removed alias in its renormalisation.
if not hasattr(numpy, "complex"):
    numpy.complex = complex
import skrf  # noqa: E402

args = sys.argv[1:]
renormalize = None
if args[:1] == ["--renormalize"]:
    renormalize = float(args[1])
    args = args[2:]

for path in args:
    print("FILE", path)
    try:
        n = skrf.Network(path)
        if renormalize is not None:
            # Network takes the option line's R alone; the per-port references come from
            # scikit-rf's own reading of the file.
            references = skrf.io.touchstone.Touchstone(path).reference
            # One row per frequency: a bare list whose length equals the frequency count
            # would be taken per frequency rather than per port.
            n.z0 = numpy.array([[float(r) for r in references]] * len(n.f))
            n.renormalize(renormalize)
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
