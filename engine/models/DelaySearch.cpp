#include "engine/models/DelaySearch.h"

#include "engine/models/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fftw3.h>
#include <limits>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

namespace velloran::engine {

namespace {

using cd = std::complex<double>;
constexpr double kUnit = std::numeric_limits<double>::epsilon(); // 2u
// More candidates than this and the plain loop is as quick as checking them one by one.
constexpr int kMaxCandidates = 512;
// Steps between exact phasors in the recurrence.
constexpr int kResync = 256;

void PlainSums(const double* f, const CComplex* s, int n, double tau, double& ar, double& ai) {
    ar = 0.0;
    ai = 0.0;
    for (int i = 0; i < n; ++i) {
        const double arg = CComplex::kTwoPi * f[i] * tau;
        ar += s[i].re * std::cos(arg);
        ai += s[i].im * std::sin(arg);
    }
}

// The same sums for long sweeps: the phasors, which cost most, on several cores, the sums in
// sweep order as above, so the result is the same to the bit.
void SplitSums(const double* f, const CComplex* s, int n, double tau, double& ar, double& ai) {
    thread_local std::vector<double> cosines;
    thread_local std::vector<double> sines;
    cosines.resize(static_cast<std::size_t>(n));
    sines.resize(static_cast<std::size_t>(n));
    double* c = cosines.data();
    double* sn = sines.data();
    ParallelFor(n, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const double arg = CComplex::kTwoPi * f[i] * tau;
            c[i] = std::cos(arg);
            sn[i] = std::sin(arg);
        }
    });
    ar = 0.0;
    ai = 0.0;
    for (int i = 0; i < n; ++i) {
        ar += s[i].re * c[i];
        ai += s[i].im * sn[i];
    }
}

// First index of the largest value by the strict rule, over the given delays in order.
int PickPeak(const double* f, const CComplex* s, int n, double dt, const std::vector<int>& js) {
    int best = js.front();
    double bestMag = DelayMagnitude(f, s, n, dt, best);
    for (std::size_t k = 1; k < js.size(); ++k) {
        const double mag = DelayMagnitude(f, s, n, dt, js[k]);
        if (mag > bestMag) {
            best = js[k];
            bestMag = mag;
        }
    }
    return best;
}

// Largest phase error per unit of j when term (i, j) takes the phase
// theta_j + 2 pi i j / N, N = 10 (n - 1), instead of kTwoPi * f_i * j dt. Small on a uniform
// grid with dt = 1 / (10 (f_{n-1} - f_0)); large on any other.
double UniformPhaseError(const double* f, int n, double dt) {
    const double base = CComplex::kTwoPi * f[0] * dt;
    const double perIndex = 2.0 * std::numbers::pi / (10.0 * (n - 1));
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        worst = std::max(worst, std::fabs(CComplex::kTwoPi * f[i] * dt - base - perIndex * i));
    }
    return worst;
}

// Approximate |A(j)|, j < m, by the uniform-grid phases above. One chirp transform (Bluestein)
// of c_i = Re s_i + i Im s_i over the delays -(m-1) .. m-1 gives both weighted sums:
//   X_re(j) = (C(j) + conj C(-j)) / 2,  X_im(j) = (C(j) - conj C(-j)) / 2i,
// with C(j) = sum_i c_i exp(+i 2 pi i j / N). The chirp phases pi k^2 / N are reduced exactly
// in integers, so the transform is accurate for any N. Returns the FFT's error bound per unit
// of sum |s|.
// Buffers and FFT plans of the chirp transform, kept per thread between calls: fresh pages
// for megabyte buffers cost more than the transform itself.
// The chirp and its kernel's transform depend only on the sweep's size, so repeated
// calculations of one sweep transform the data alone.
// FFTW's planner, which making and destroying plans use, is the one part that threads may not
// share.
std::mutex& Planner() {
    static std::mutex planner;
    return planner;
}

class ChirpWorkspace {
public:
    ChirpWorkspace() = default;
    ChirpWorkspace(const ChirpWorkspace&) = delete;
    ChirpWorkspace& operator=(const ChirpWorkspace&) = delete;
    ~ChirpWorkspace() { Release(); }

    // Plans of length p over the two buffers; the contents of both are undefined afterwards.
    void Plan(std::size_t length) {
        if (length == p) {
            return;
        }
        Release();
        a = static_cast<cd*>(fftw_malloc(sizeof(cd) * length));
        b = static_cast<cd*>(fftw_malloc(sizeof(cd) * length));
        if (a == nullptr || b == nullptr) {
            Release();
            throw std::bad_alloc();
        }
        {
            const std::lock_guard<std::mutex> hold(Planner());
            const int size = static_cast<int>(length);
            forward = fftw_plan_dft_1d(size, Raw(a), Raw(b), FFTW_FORWARD, FFTW_ESTIMATE);
            inverse = fftw_plan_dft_1d(size, Raw(b), Raw(a), FFTW_BACKWARD, FFTW_ESTIMATE);
        }
        if (forward == nullptr || inverse == nullptr) {
            Release();
            throw std::bad_alloc();
        }
        p = length;
    }
    void Forward() { fftw_execute(forward); } // a -> b
    void Inverse() { fftw_execute(inverse); } // b -> a, unscaled

    int n = -1;
    int m = -1;
    std::size_t p = 0;
    cd* a = nullptr;
    cd* b = nullptr;
    std::vector<cd> chirp;
    std::vector<cd> gs;
    // Phasors of the first frequency at each delay, for the sweep they were made for.
    double phasorF0 = std::numeric_limits<double>::quiet_NaN();
    double phasorDt = std::numeric_limits<double>::quiet_NaN();
    std::vector<cd> phasor;

private:
    static fftw_complex* Raw(cd* x) { return reinterpret_cast<fftw_complex*>(x); }
    void Release() {
        const std::lock_guard<std::mutex> hold(Planner());
        if (forward != nullptr) {
            fftw_destroy_plan(forward);
        }
        if (inverse != nullptr) {
            fftw_destroy_plan(inverse);
        }
        fftw_free(a);
        fftw_free(b);
        forward = inverse = nullptr;
        a = b = nullptr;
        p = 0;
        n = m = -1;
    }
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
};

// The smallest length of at least lags whose factors are 2, 3 and 5, which the FFT splits
// into its fast butterflies: up to a third shorter than the next power of two.
std::size_t TransformLength(std::size_t lags) {
    std::size_t best = 1;
    while (best < lags) {
        best <<= 1;
    }
    for (std::size_t p5 = 1; p5 < best; p5 *= 5) {
        for (std::size_t p35 = p5; p35 < best; p35 *= 3) {
            std::size_t length = p35;
            while (length < lags) {
                length <<= 1;
            }
            best = std::min(best, length);
        }
    }
    return best;
}

double UniformApproximation(const double* f, const CComplex* s, int n, double dt, int m,
                            std::vector<double>& mag) {
    thread_local ChirpWorkspace w;
    const std::int64_t bigN = 10 * static_cast<std::int64_t>(n - 1);
    const std::int64_t twoN = 2 * bigN;
    std::vector<cd>& chirp = w.chirp;
    auto chirpAt = [&chirp](int k) { return chirp[static_cast<std::size_t>(k < 0 ? -k : k)]; };
    if (w.n != n || w.m != m) {
        w.n = -1; // a throwing allocation leaves no half-made kernel behind
        const std::size_t lags = static_cast<std::size_t>(n) + 2 * static_cast<std::size_t>(m) - 2;
        w.Plan(TransformLength(lags));
        const int chirpLen = n + m - 1;
        chirp.resize(static_cast<std::size_t>(chirpLen));
        for (int k = 0; k < chirpLen; ++k) {
            const std::int64_t r = (static_cast<std::int64_t>(k) * k) % twoN;
            const double angle =
                std::numbers::pi * static_cast<double>(r) / static_cast<double>(bigN);
            chirp[static_cast<std::size_t>(k)] = cd(std::cos(angle), std::sin(angle));
        }
        // g[k] = conj chirp(k - (m - 1)) for lags k = -(n - 1) .. 2m - 2, stored modulo p.
        std::fill(w.a, w.a + w.p, cd(0.0, 0.0));
        for (int k = -(n - 1); k <= 2 * m - 2; ++k) {
            const std::size_t at =
                k < 0 ? w.p - static_cast<std::size_t>(-k) : static_cast<std::size_t>(k);
            w.a[at] = std::conj(chirpAt(k - (m - 1)));
        }
        w.Forward();
        w.gs.assign(w.b, w.b + w.p);
        w.n = n;
        w.m = m;
    }
    const std::size_t p = w.p;
    cd* u = w.a;
    for (int i = 0; i < n; ++i) {
        u[static_cast<std::size_t>(i)] = cd(s[i].re, s[i].im) * chirp[static_cast<std::size_t>(i)];
    }
    std::fill(u + n, u + p, cd(0.0, 0.0));
    w.Forward();
    cd* us = w.b;
    const cd* gs = w.gs.data();
    for (std::size_t k = 0; k < p; ++k) {
        us[k] *= gs[k];
    }
    w.Inverse();
    const double scale = 1.0 / static_cast<double>(p);
    // C(j) for j = -(m-1) .. m-1 sits at u[j + m - 1].
    auto transform = [&](int j) {
        return chirpAt(j) * u[static_cast<std::size_t>(j + m - 1)] * scale;
    };
    const double f0 = f[0];
    if (!(w.phasorF0 == f0 && w.phasorDt == dt && w.phasor.size() == static_cast<std::size_t>(m))) {
        w.phasor.resize(static_cast<std::size_t>(m));
        for (int j = 0; j < m; ++j) {
            const double theta = CComplex::kTwoPi * f0 * (j * dt);
            w.phasor[static_cast<std::size_t>(j)] = cd(std::cos(theta), std::sin(theta));
        }
        w.phasorF0 = f0;
        w.phasorDt = dt;
    }
    mag.resize(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        const cd plus = transform(j);
        const cd minus = std::conj(transform(-j));
        const cd xRe = 0.5 * (plus + minus);
        const cd xIm = cd(0.0, -0.5) * (plus - minus);
        const cd e = w.phasor[static_cast<std::size_t>(j)];
        // An approximation within its bound: no need for hypot's care with the exponent.
        const double re = (e * xRe).real();
        const double im = (e * xIm).imag();
        mag[static_cast<std::size_t>(j)] = std::sqrt(re * re + im * im);
    }
    const double log2p = std::log2(static_cast<double>(p));
    // FFT rounding per component, worst case.
    return 16.0 * kUnit * log2p * std::sqrt(static_cast<double>(p));
}

// Approximate |A(j)|, j < m, on any grid: each frequency's phasor is turned by a recurrence
// and set exactly every kResync delays.
double RecurrenceApproximation(const double* f, const CComplex* s, int n, double dt, int m,
                               std::vector<double>& mag) {
    // Eight frequencies at a time: independent recurrences keep the pipeline full.
    constexpr int kLanes = 8;
    std::vector<double> ar(static_cast<std::size_t>(m), 0.0);
    std::vector<double> ai(static_cast<std::size_t>(m), 0.0);
    for (int i0 = 0; i0 < n; i0 += kLanes) {
        double w[kLanes], stepC[kLanes], stepS[kLanes], re[kLanes], im[kLanes];
        for (int k = 0; k < kLanes; ++k) {
            const bool used = i0 + k < n;
            w[k] = used ? CComplex::kTwoPi * f[i0 + k] : 0.0;
            stepC[k] = std::cos(w[k] * dt);
            stepS[k] = std::sin(w[k] * dt);
            re[k] = used ? s[i0 + k].re : 0.0; // an unused lane adds exact zeros
            im[k] = used ? s[i0 + k].im : 0.0;
        }
        for (int j0 = 0; j0 < m; j0 += kResync) {
            double c[kLanes], sn[kLanes];
            for (int k = 0; k < kLanes; ++k) {
                const double arg = w[k] * (j0 * dt);
                c[k] = std::cos(arg);
                sn[k] = std::sin(arg);
            }
            const int j1 = std::min(m, j0 + kResync);
            for (int j = j0; j < j1; ++j) {
                ar[static_cast<std::size_t>(j)] +=
                    (re[0] * c[0] + re[1] * c[1]) + (re[2] * c[2] + re[3] * c[3]);
                ai[static_cast<std::size_t>(j)] +=
                    (im[0] * sn[0] + im[1] * sn[1]) + (im[2] * sn[2] + im[3] * sn[3]);
                for (int k = 0; k < kLanes; ++k) {
                    const double nc = c[k] * stepC[k] - sn[k] * stepS[k];
                    sn[k] = sn[k] * stepC[k] + c[k] * stepS[k];
                    c[k] = nc;
                }
            }
        }
    }
    mag.resize(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        mag[static_cast<std::size_t>(j)] =
            std::hypot(ar[static_cast<std::size_t>(j)], ai[static_cast<std::size_t>(j)]);
    }
    // Rounding of the turned phasors, growing by a few units per step between exact ones.
    return 8.0 * kUnit * kResync;
}

} // namespace

double DelayMagnitude(const double* f, const CComplex* s, int n, double dt, int j) {
    double ar = 0.0;
    double ai = 0.0;
    if (parallel_detail::Slices(n) > 1) {
        SplitSums(f, s, n, j * dt, ar, ai);
    } else {
        PlainSums(f, s, n, j * dt, ar, ai);
    }
    return CComplex::Abs(ar, ai);
}

int DelayPeakIndexPlain(const double* f, const CComplex* s, int n, double dt) {
    const int m = n / 2;
    if (m <= 0) {
        return 0;
    }
    std::vector<int> all(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        all[static_cast<std::size_t>(j)] = j;
    }
    return PickPeak(f, s, n, dt, all);
}

int DelayPeakIndex(const double* f, const CComplex* s, int n, double dt, DelaySearch* search) {
    DelaySearch local;
    DelaySearch& info = search != nullptr ? *search : local;
    info = DelaySearch{};
    const int m = n / 2;
    if (m <= 1) {
        return 0;
    }
    double sum = 0.0;
    double fMax = 0.0;
    bool finite = std::isfinite(dt);
    for (int i = 0; i < n && finite; ++i) {
        finite = std::isfinite(f[i]) && std::isfinite(s[i].re) && std::isfinite(s[i].im);
        sum += std::fabs(s[i].re) + std::fabs(s[i].im);
        fMax = std::max(fMax, std::fabs(f[i]));
    }
    if (!finite || sum == 0.0 || dt <= 0.0) {
        return DelayPeakIndexPlain(f, s, n, dt);
    }

    std::vector<double> approx;
    double methodError = 0.0;
    // A phase error of e radians moves a term by at most e times its weight.
    const double phaseError = n >= 3 ? UniformPhaseError(f, n, dt) * (m - 1) : 1.0;
    if (phaseError < 1e-7) {
        methodError = UniformApproximation(f, s, n, dt, m, approx) + phaseError;
        info.path = DelaySearch::Path::Chirp;
    } else {
        methodError = RecurrenceApproximation(f, s, n, dt, m, approx);
        info.path = DelaySearch::Path::Recurrence;
    }
    // Bound on |plain - approx| per unit of sum |s|: the plain sums' own rounding (n terms and
    // each phase of up to argMax radians, in both forms) and the method's error.
    const double argMax = CComplex::kTwoPi * fMax * ((m - 1) * dt);
    const double bound = sum * (2.0 * kUnit * n + 8.0 * kUnit * (argMax + 1.0) + methodError) +
                         std::numeric_limits<double>::min();
    if (!std::isfinite(bound)) {
        info.path = DelaySearch::Path::Plain;
        return DelayPeakIndexPlain(f, s, n, dt);
    }
    const double top = *std::max_element(approx.begin(), approx.end());
    std::vector<int> candidates;
    for (int j = 0; j < m; ++j) {
        if (approx[static_cast<std::size_t>(j)] >= top - 2.0 * bound) {
            candidates.push_back(j);
            if (static_cast<int>(candidates.size()) > kMaxCandidates) {
                info.path = DelaySearch::Path::Plain;
                return DelayPeakIndexPlain(f, s, n, dt);
            }
        }
    }
    info.candidates = static_cast<int>(candidates.size());
    return PickPeak(f, s, n, dt, candidates);
}

} // namespace velloran::engine
