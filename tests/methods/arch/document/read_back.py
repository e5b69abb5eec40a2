"""Independent readers of the arch application's data files for its tests.

Usage: read_back.py prn|csv FILE   every row of the file as Python's csv module reads it
                                   (tab-separated for prn), cells joined by "|", one per line
       read_back.py skrf FILE      scikit-rf's reading of a two-port Touchstone file: one line
                                   per frequency, "f s11re s11im s21re s21im s12re s12im"
"""
import csv
import sys
import warnings

mode, path = sys.argv[1], sys.argv[2]
if mode in ("prn", "csv"):
    with open(path, newline="") as f:
        # The channel head's cells follow their comma with a blank ("Ch 1:, name").
        reader = csv.reader(f, delimiter="\t" if mode == "prn" else ",", skipinitialspace=True)
        for row in reader:
            print("|".join(cell.strip() for cell in row))
elif mode == "skrf":
    warnings.simplefilter("ignore")
    import numpy

    if not hasattr(numpy, "complex"):
        numpy.complex = complex
    import skrf

    n = skrf.Network(path)
    for k, f in enumerate(n.f):
        s = n.s[k]
        print(repr(float(f)), *(repr(float(v)) for z in (s[0][0], s[1][0], s[0][1])
                                for v in (z.real, z.imag)))
