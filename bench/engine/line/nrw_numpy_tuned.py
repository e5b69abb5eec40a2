#!/usr/bin/python3
"""A tuned vectorised Nicolson-Ross inversion in numpy, the second peer of
BM_NicolsonRossWithEstimate.

The same sweep as nrw_numpy.py (a 30 mm slab of eps 2.5 - j0.05 in a TEM line, 100 MHz to
20 GHz, linear). The phase branch comes from the group delay of the extracted transmission T:
the phase of 1/T unwrapped by np.unwrap of np.angle, whose rise over the sweep gives the phase
at the first frequency (f0 times the rise over the span); no polynomial fit and no delay search.
Prints the time per call in milliseconds, best of the repeats, on one line, wall and
processor time.
"""
import sys
import time

import numpy as np

from nrw_numpy import make


def nrw(f, s11, s21, d):
    x = (s11 * s11 - s21 * s21 + 1.0) / (2.0 * s11)
    root = np.sqrt(x * x - 1.0)
    gamma = x + root
    gamma = np.where(np.abs(gamma) > 1.0, x - root, gamma)
    total = s11 + s21
    inv_t = (1.0 - total * gamma) / (total - gamma)
    phase = np.unwrap(np.angle(inv_t))
    # The phase of 1/T of a TEM sample grows as f: its value at f0 is f0 rise / span.
    first = f[0] * (phase[-1] - phase[0]) / (f[-1] - f[0])
    phase += 2.0 * np.pi * np.round((first - phase[0]) / (2.0 * np.pi))
    ln = np.log(np.abs(inv_t)) + 1j * phase
    lam0 = 299792458.0 / f
    inv_lam2 = -((ln / (2.0 * np.pi * d)) ** 2)
    inv_lam = np.sqrt(inv_lam2)
    mu = (1.0 + gamma) / (1.0 - gamma) * inv_lam * lam0
    eps = inv_lam2 * lam0 * lam0 / mu
    # Stored as the engine stores them: losses positive.
    return eps.conj(), mu.conj()


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 100001
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    f, s11, s21, d = make(n)
    eps, mu = nrw(f, s11, s21, d)
    worst = max(np.max(np.abs(eps - (2.5 + 0.05j))), np.max(np.abs(mu - 1.0)))
    if not worst < 1e-6:
        sys.exit(f"tuned numpy NRW does not recover the slab: worst error {worst}")
    # Wall and processor time, best of the repeats: on a loaded machine the second is the one
    # to set beside the benchmark's CPU column.
    best = cpu = float("inf")
    for _ in range(repeats):
        start, start_cpu = time.perf_counter(), time.process_time()
        nrw(f, s11, s21, d)
        best = min(best, time.perf_counter() - start)
        cpu = min(cpu, time.process_time() - start_cpu)
    print(f"numpy_nrw_tuned/{n} {best * 1e3:.2f} ms (cpu {cpu * 1e3:.2f} ms)")


if __name__ == "__main__":
    main()
