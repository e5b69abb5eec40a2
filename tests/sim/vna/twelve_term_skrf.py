"""Applies scikit-rf's twelve-term calibration to raw two-port readings.

Input (stdin): one line per frequency point,
  f  then 12 terms as re im pairs (ed1 es1 er1 ex21 et21 el21 ed2 es2 er2 ex12 et12 el12)
  then the raw readings as re im pairs (s11 s21 s12 s22).
Output (the file named by the first argument; scikit-rf may print notices on stdout): one
line per point, the corrected s11 s21 s12 s22 as re im pairs.
"""
import sys

import numpy as np
import skrf
from skrf.calibration import TwelveTerm

rows = [list(map(float, line.split())) for line in sys.stdin if line.strip()]
data = np.array(rows)
f = data[:, 0]
values = data[:, 1::2] + 1j * data[:, 2::2]
terms, raw = values[:, :12], values[:, 12:]
names = ['forward directivity', 'forward source match', 'forward reflection tracking',
         'forward isolation', 'forward transmission tracking', 'forward load match',
         'reverse directivity', 'reverse source match', 'reverse reflection tracking',
         'reverse isolation', 'reverse transmission tracking', 'reverse load match']
coefs = {name: terms[:, k] for k, name in enumerate(names)}
frequency = skrf.Frequency.from_f(f, unit='hz')
cal = TwelveTerm.from_coefs(frequency, coefs)
s = np.zeros((len(f), 2, 2), dtype=complex)
s[:, 0, 0], s[:, 1, 0], s[:, 0, 1], s[:, 1, 1] = raw[:, 0], raw[:, 1], raw[:, 2], raw[:, 3]
corrected = cal.apply_cal(skrf.Network(frequency=frequency, s=s))
with open(sys.argv[1], 'w') as result:
    for c in corrected.s:
        out = [c[0, 0], c[1, 0], c[0, 1], c[1, 1]]
        result.write(' '.join('%.17g %.17g' % (z.real, z.imag) for z in out) + '\n')
