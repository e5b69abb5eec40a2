#!/usr/bin/python3
"""A plain vectorised Nicolson-Ross inversion in numpy, the peer of BM_NicolsonRossWithEstimate.

It makes the same sweep as the benchmark (a 30 mm slab of eps 2.5 - j0.05 in a TEM line,
100 MHz to 20 GHz, linear), inverts it by the textbook formulas, takes the phase branch from the
group delay (the slope of the unwrapped transmission phase), and prints the time per call in
milliseconds, best of the repeats, on one line, wall and processor time.
"""
import sys
import time

import numpy as np

C = 299792458.0


def make(n):
    f = np.linspace(100e6, 20e9, n)
    eps = 2.5 - 0.05j
    d = 0.03
    g = np.sqrt(-((2.0 * np.pi * f / C) ** 2) * eps)
    g = np.where(g.real < 0, -g, g)
    gamma = (1.0 / np.sqrt(eps) - 1.0) / (1.0 / np.sqrt(eps) + 1.0)
    t = np.exp(-g * d)
    den = 1.0 - gamma**2 * t**2
    return f, gamma * (1.0 - t**2) / den, t * (1.0 - gamma**2) / den, d


def nrw(f, s11, s21, d):
    x = (s11**2 - s21**2 + 1.0) / (2.0 * s11)
    root = np.sqrt(x**2 - 1.0)
    gamma = x + root
    gamma = np.where(np.abs(gamma) > 1.0, x - root, gamma)
    t = (s11 + s21 - gamma) / (1.0 - (s11 + s21) * gamma)
    # Branch from the group delay: the delay's electrical length at the first frequency picks
    # the whole turns, the unwrapped phase carries them along the sweep.
    phase = np.unwrap(np.angle(s21))
    tau = -np.polyfit(2.0 * np.pi * f, phase, 1)[0]
    ln = np.log(1.0 / t)
    unwrapped = np.unwrap(ln.imag)
    turns = np.round((f[0] * tau * 2.0 * np.pi - unwrapped[0]) / (2.0 * np.pi))
    ln = ln.real + 1j * (unwrapped + 2.0 * np.pi * turns)
    lam0 = C / f
    inv_lam2 = -((ln / (2.0 * np.pi * d)) ** 2)
    inv_lam = np.sqrt(inv_lam2)
    mu = (1.0 + gamma) / (1.0 - gamma) * inv_lam * lam0
    eps = inv_lam2 * lam0**2 / mu
    # Stored as the engine stores them: losses positive.
    return eps.conj(), mu.conj()


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 100001
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    f, s11, s21, d = make(n)
    eps, mu = nrw(f, s11, s21, d)
    if not (abs(eps[n // 2] - (2.5 + 0.05j)) < 1e-6 and abs(mu[n // 2] - 1.0) < 1e-6):
        sys.exit(f"numpy NRW does not recover the slab: eps {eps[n // 2]}, mu {mu[n // 2]}")
    # Wall and processor time, best of the repeats: on a loaded machine the second is the one
    # to set beside the benchmark's CPU column.
    best = cpu = float("inf")
    for _ in range(repeats):
        start, start_cpu = time.perf_counter(), time.process_time()
        nrw(f, s11, s21, d)
        best = min(best, time.perf_counter() - start)
        cpu = min(cpu, time.process_time() - start_cpu)
    print(f"numpy_nrw/{n} {best * 1e3:.2f} ms (cpu {cpu * 1e3:.2f} ms)")


if __name__ == "__main__":
    main()
