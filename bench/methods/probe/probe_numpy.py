#!/usr/bin/python3
"""A plain numpy transcription of the probe's numerics, the peer of BM_ProbeCorrectAndSolve.

It makes the same measurement as the benchmark (a Cole-Cole sample, eps_s 40, eps_inf 4,
tau 20 ps, alpha 0.2, measured at 1,601 points from 200 MHz to 18 GHz through the error terms
Ed = 0.05 - 0.02j, Es = 0.1 + 0.05j, Er = 0.9 - 0.1j), corrects the raw readings with numpy
and solves each point with the same forward model and solver: the inverse-interpolation search
for probe types 0 and 1, the damped Newton iteration for types 2 and 3, each point polished by
Newton steps along one slope and started from the previous point's result. The solver runs point after point,
as the start values chain the points; its scalar arithmetic is Python's complex type, the
fastest scalar complex numbers Python has. Prints the time per call in milliseconds, best of
the repeats, one line per probe type.
"""
import cmath
import math
import sys
import time

import numpy as np

K = 2.09439510239e-10
HALF_PI = 1.570796326794895
TWO_PI = 6.28318530717958
UNSOLVED = complex(9999.0, 9999.0)

COEF = {
    0: [4.93536287577e-12, 1.20639907451, 0, 0.00342569734452, 0.000256162539112,
        -1.21441237803e-05, -4.43134790196e-07, 1.3343065761e-08, 3.43522054734e-10,
        -7.72709350849e-12, -1.54093777667e-13, 2.75341398206e-15, 4.44430719683e-17,
        -6.522163233e-19, -8.74862115473e-21, 1.07742702692e-22, 1.22292611843e-24,
        -1.28359070877e-26, -1.24952786081e-28, 1.1310963523e-30, 9.54363167141e-33,
        -7.52172735413e-35, -5.54827214101e-37, 3.83717745753e-39, 2.49224236277e-41,
        -1.52247791705e-43, -8.76003959186e-46, 4.75358094144e-48, 2.43569966464e-50,
        -1.17979823194e-52],
    1: [3.83253203443e-12, 1.08724393913, 0, 0.00232323419343, 0.000150700127369,
        -6.19752354211e-06, -1.96174180708e-07, 5.12407675381e-09, 1.14437569336e-10,
        -2.23297657861e-12, -3.86284340019e-14, 5.9875273949e-16, 8.38366797662e-18,
        -1.06727334688e-19, -1.24187421662e-21, 1.32672180058e-23, 1.30630990679e-25,
        -1.18939624976e-27, -1.00438436621e-29, 7.88692301799e-32, 5.77265588896e-34,
        -3.94669519706e-36, -2.52538592089e-38, 1.51508111341e-40, 8.53627256632e-43,
        -4.52358757043e-45, -2.25783431378e-47, 1.06282287534e-49, 4.72408536004e-52,
        -1.98497819773e-54],
    2: [1e-12, 0.00018032005424385, -0.00035660408784912, -0.00036769520453036,
        0.0010747036052718, 0.00018593453817212, 0.003087205333311, -7.6440618118737e-06,
        -1.2085666038196e-05, 1.2670658981138e-08, 1.4133207745249e-07, 1.6738789032109e-10,
        -3.1221421274981e-10] + [0.0] * 17,
    3: [1e-12, -0.0006332166474429, 0.00035205102136654, 0.00010610325232838,
        0.0006253536955671, 0.00011631141590251, 0.0031246582150943, -3.6016004186305e-06,
        -7.6126852169131e-06, 1.4743006142716e-08, 6.3469485478375e-08, 5.4258315639793e-11,
        -1.2654808448717e-10] + [0.0] * 17,
}


def div(a, b):
    """a / b; a zero divisor gives a back."""
    return a if b == 0 else a / b


def power(z, x):
    """z^x at the angle x arg(z), a zero real part taken as the angle +pi/2."""
    phi = HALF_PI if z.real == 0 else math.atan2(z.imag, z.real)
    m = math.sqrt(abs(z)) if x == 0.5 else abs(z) ** x
    return complex(m * math.cos(x * phi), m * math.sin(x * phi))


class Model:
    def __init__(self, probe_type, d=1.0):
        self.a = COEF[probe_type]
        self.d = d
        self.series = probe_type < 2
        self.c = [complex(self.a[2 * k + 1], self.a[2 * k + 2]) for k in range(6)]

    def series_sum(self, s):
        a = self.a
        u = s * s
        e = a[28]
        for n in range(26, 1, -2):
            e = a[n] + u * e
        o = a[29]
        for n in range(27, 2, -2):
            o = a[n] + u * o
        o = a[1] + u * o
        return s * e + 1j * o

    def admittance(self, f, eps):
        if self.series:
            s = K * f * self.d * cmath.sqrt(eps)
            return eps * (f * self.a[0] * self.d) * self.series_sum(s)
        fg = f / 1e9
        r = fg * power(eps, 0.5)
        p = 0j
        rk = 1 + 0j
        for k in range(6):
            p += self.c[k] * rk
            rk *= r
        return p / fg

    def reflection(self, f, eps):
        y = self.admittance(f, eps)
        return (1 - y) / (1 + y)

    def slope(self, f, eps):
        h = complex(1e-9, 1e-9)
        while True:
            h *= 2
            gm = self.reflection(f, eps - h)
            gp = self.reflection(f, eps + h)
            if gp != gm or not math.isfinite(h.real):
                return (gp - gm) / (2 * h)


def polish(model, f, gm, eps, g):
    res = abs(g - gm)
    if res == 0:
        return eps
    slope = model.slope(f, eps)
    for _ in range(30):
        if res <= 0:
            break
        nxt = eps - div(g - gm, slope)
        ng = model.reflection(f, nxt)
        nres = abs(ng - gm)
        if not nres < res:
            break
        eps, g, res = nxt, ng, nres
    return eps


def physical(eps):
    return eps.real > 0 and abs(eps.real) < 9999 and abs(eps.imag) < 9999


def start_value(model, f, gm):
    y0 = div(1 - gm, 1 + gm)
    eps = complex(div(div(y0, 1j), 0.008037 * (f / 1e9) * model.d).real, 0)
    k = K * f * model.d
    scale = f * model.a[0] * model.d
    for _ in range(20):
        old = eps
        eps = div(y0 / scale, model.series_sum(k * cmath.sqrt(eps)))
        ratio = abs(div(eps, old))
        if 0.9 <= ratio <= 1.1:
            break
    return eps


def search_point(model, f, gm, eps):
    fd = f * model.d
    for attempt in range(1, 11):
        size = fd * abs(cmath.sqrt(eps))
        if size > 1.75e11:
            eps = eps * (1.75e11 / size) / model.d
        lim = fd * abs(cmath.sqrt(eps))
        x = [eps, 0.9 * eps, 1.1 * eps if 1.1 * lim < 1.8e11 else eps * (1.1 * 1.8e11 / (1.1 * lim))]
        g = [model.reflection(f, v) for v in x]
        r = [gm - v for v in g]
        d1 = [div(x[0] - x[1], g[0] - g[1]), div(x[1] - x[2], g[1] - g[2])]
        d2 = [div(d1[0] - d1[1], g[0] - g[2])]
        d3 = [0j]
        d4 = 0j
        x.append(x[0] + r[0] * (d1[0] + r[1] * d2[0]))
        g.append(model.reflection(f, x[3]))
        r.append(gm - g[3])
        t = 3
        while abs(r[t]) >= 0.001 and t <= 4:
            if t == 3:
                d1.append(div(x[2] - x[3], g[2] - g[3]))
                d2.append(div(d1[1] - d1[2], g[1] - g[3]))
                d3[0] = div(d2[0] - d2[1], g[0] - g[3])
                nxt = x[0] + r[0] * (d1[0] + r[1] * (d2[0] + r[2] * d3[0]))
            else:
                d1.append(div(x[3] - x[4], g[3] - g[4]))
                d2.append(div(d1[2] - d1[3], g[2] - g[4]))
                d3.append(div(d2[1] - d2[2], g[1] - g[4]))
                d4 = div(d3[0] - d3[1], g[0] - g[4])
                nxt = x[0] + r[0] * (d1[0] + r[1] * (d2[0] + r[2] * (d3[0] + r[3] * d4)))
            t += 1
            x.append(nxt)
            g.append(model.reflection(f, nxt))
            r.append(gm - g[t])
        if abs(r[t]) < 0.001:
            def poly(dl):
                s = [v + dl for v in r]
                if t == 3:
                    inner = d2[0]
                elif t == 4:
                    inner = d2[0] + s[2] * d3[0]
                else:
                    inner = d2[0] + s[2] * (d3[0] + s[3] * d4)
                return x[0] + s[0] * (d1[0] + s[1] * inner)
            return x[t], g[t], 20 * abs(poly(0.025) - poly(-0.025)), True
        best = min(range(6), key=lambda j: abs(r[j]))
        eps = x[best]
    return eps, 0j, 9999.0, False


def solve_search(model, f, gamma, out, sens):
    n = len(f)
    eps = start_value(model, f[0], gamma[0])
    for i in range(n):
        e, g, s, ok = search_point(model, f[i], gamma[i], eps)
        if ok:
            e = polish(model, f[i], gamma[i], e, g)
        if ok and physical(e) and f[i] * model.d * abs(cmath.sqrt(e)) <= 1.8e11:
            out[i] = e.conjugate()
            sens[i] = s
            eps = e
            continue
        out[i] = UNSOLVED
        sens[i] = 9999.0
        if i + 1 < n:
            eps = start_value(model, f[i + 1], gamma[i + 1])


def solve_newton(model, f, gamma, out, sens):
    start = complex(1.1, -0.01)
    for i in range(len(f)):
        gm = gamma[i]
        limit = 3000 if i == 0 else 500
        eps = start
        g = model.reflection(f[i], eps)
        solved = False
        n = 0
        while True:
            step = div(g - gm, model.slope(f[i], eps))
            size = abs(step)
            if size > 1:
                step /= size
            eps -= step
            n += 1
            g = model.reflection(f[i], eps)
            if abs(g - gm) <= 1e-6:
                solved = n < limit
                break
            if n >= limit:
                break
        if solved:
            eps = polish(model, f[i], gm, eps, g)
        if solved and physical(eps):
            out[i] = eps.conjugate()
            sens[i] = abs(1 / model.slope(f[i], eps))
            start = eps
        else:
            out[i] = UNSOLVED
            sens[i] = 9999.0
            if i > 0:
                start = complex(1.1, -0.1)


def correct_and_solve(model, f, raw, ed, es, er):
    d = raw - ed
    gamma = (d / (er + es * d)).tolist()
    out = np.empty(len(f), dtype=complex)
    sens = np.empty(len(f))
    flist = f.tolist()
    if model.series:
        solve_search(model, flist, gamma, out, sens)
    else:
        solve_newton(model, flist, gamma, out, sens)
    return out, sens


def make(model, n):
    f = np.linspace(200e6, 18e9, n)
    w = 1j * TWO_PI * f * 2e-11
    eps = 4.0 + 36.0 / (1 + w ** 0.8)
    g = np.array([model.reflection(fi, ei) for fi, ei in zip(f.tolist(), eps.tolist())])
    ed, es, er = 0.05 - 0.02j, 0.1 + 0.05j, 0.9 - 0.1j
    raw = ed + er * g / (1 - es * g)
    return f, raw, eps, (ed, es, er)


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1601
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    for probe_type in range(4):
        model = Model(probe_type)
        f, raw, eps, terms = make(model, n)
        out, _ = correct_and_solve(model, f, raw, *terms)
        worst = np.max(np.abs(out - eps.conj()) / np.abs(eps))
        if not worst < 1e-6:
            sys.exit(f"type {probe_type}: the numpy solver does not recover the sample ({worst})")
        best = float("inf")
        for _ in range(repeats):
            t0 = time.perf_counter()
            correct_and_solve(model, f, raw, *terms)
            best = min(best, time.perf_counter() - t0)
        print(f"numpy peer, probe type {probe_type}: {best * 1e3:.1f} ms per {n} points")


if __name__ == "__main__":
    main()
