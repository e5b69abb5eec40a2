#include "engine/line/DelaySpectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <unsupported/Eigen/FFT>
#include <vector>

namespace velloran::engine {

namespace {

using cd = std::complex<double>;
constexpr double kUnit = std::numeric_limits<double>::epsilon(); // 2u
// More candidates than this and the plain loop is as quick as checking them one by one.
constexpr int kMaxCandidates = 512;
// Steps between exact phasors in the recurrence.
constexpr int kResync = 32;

void PlainSums(const double* f, const CComplex* s, int n, double tau, double& ar, double& ai) {
    ar = 0.0;
    ai = 0.0;
    for (int i = 0; i < n; ++i) {
        const double arg = CComplex::kTwoPi * f[i] * tau;
        ar += s[i].re * std::cos(arg);
        ai += s[i].im * std::sin(arg);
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

// X_j = sum_i x_i exp(+i 2 pi i j / N) for j = 0 .. m - 1, by Bluestein's chirp transform. The
// chirp phases pi k^2 / N are reduced exactly in integers, so the result is accurate for any N.
void ChirpTransform(const std::vector<double>& x, int m, const std::vector<cd>& chirp,
                    const std::vector<cd>& kernelSpectrum, Eigen::FFT<double>& fft,
                    std::vector<cd>& out) {
    const int n = static_cast<int>(x.size());
    const std::size_t p = kernelSpectrum.size();
    std::vector<cd> u(p, cd(0.0, 0.0));
    for (int i = 0; i < n; ++i) {
        u[static_cast<std::size_t>(i)] =
            x[static_cast<std::size_t>(i)] * chirp[static_cast<std::size_t>(i)];
    }
    std::vector<cd> spectrum;
    fft.fwd(spectrum, u);
    for (std::size_t k = 0; k < p; ++k) {
        spectrum[k] *= kernelSpectrum[k];
    }
    std::vector<cd> y;
    fft.inv(y, spectrum);
    out.resize(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        out[static_cast<std::size_t>(j)] =
            chirp[static_cast<std::size_t>(j)] * y[static_cast<std::size_t>(j)];
    }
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

// Approximate |A(j)|, j < m, by the uniform-grid phases above and two chirp transforms.
// Returns the FFT's error bound per unit of sum |s|.
double UniformApproximation(const double* f, const CComplex* s, int n, double dt, int m,
                            std::vector<double>& mag) {
    const double f0 = f[0];
    const std::int64_t bigN = 10 * static_cast<std::int64_t>(n - 1);
    const std::size_t need = static_cast<std::size_t>(n) + static_cast<std::size_t>(m) - 1;
    std::size_t p = 1;
    while (p < need) {
        p <<= 1;
    }
    const int chirpLen = std::max(n, m);
    std::vector<cd> chirp(static_cast<std::size_t>(chirpLen));
    const std::int64_t twoN = 2 * bigN;
    for (int k = 0; k < chirpLen; ++k) {
        const std::int64_t r = (static_cast<std::int64_t>(k) * k) % twoN;
        const double angle = std::numbers::pi * static_cast<double>(r) / static_cast<double>(bigN);
        chirp[static_cast<std::size_t>(k)] = cd(std::cos(angle), std::sin(angle));
    }
    std::vector<cd> kernel(p, cd(0.0, 0.0));
    for (int k = 0; k < m; ++k) {
        kernel[static_cast<std::size_t>(k)] = std::conj(chirp[static_cast<std::size_t>(k)]);
    }
    for (int k = 1; k < n; ++k) {
        kernel[p - static_cast<std::size_t>(k)] = std::conj(chirp[static_cast<std::size_t>(k)]);
    }
    Eigen::FFT<double> fft;
    std::vector<cd> kernelSpectrum;
    fft.fwd(kernelSpectrum, kernel);

    std::vector<double> a(static_cast<std::size_t>(n));
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        a[static_cast<std::size_t>(i)] = s[i].re;
        b[static_cast<std::size_t>(i)] = s[i].im;
    }
    std::vector<cd> xa;
    std::vector<cd> xb;
    ChirpTransform(a, m, chirp, kernelSpectrum, fft, xa);
    ChirpTransform(b, m, chirp, kernelSpectrum, fft, xb);
    mag.resize(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        const double theta = CComplex::kTwoPi * f0 * (j * dt);
        const cd e(std::cos(theta), std::sin(theta));
        const double ar = (e * xa[static_cast<std::size_t>(j)]).real();
        const double ai = (e * xb[static_cast<std::size_t>(j)]).imag();
        mag[static_cast<std::size_t>(j)] = std::hypot(ar, ai);
    }
    const double log2p = std::log2(static_cast<double>(p));
    // FFT rounding per component, worst case.
    return 16.0 * kUnit * log2p * std::sqrt(static_cast<double>(p));
}

// Approximate |A(j)|, j < m, on any grid: each frequency's phasor is turned by a recurrence
// and set exactly every kResync delays.
double RecurrenceApproximation(const double* f, const CComplex* s, int n, double dt, int m,
                               std::vector<double>& mag) {
    std::vector<double> ar(static_cast<std::size_t>(m), 0.0);
    std::vector<double> ai(static_cast<std::size_t>(m), 0.0);
    for (int i = 0; i < n; ++i) {
        const double w = CComplex::kTwoPi * f[i];
        const double stepC = std::cos(w * dt);
        const double stepS = std::sin(w * dt);
        const double re = s[i].re;
        const double im = s[i].im;
        for (int j0 = 0; j0 < m; j0 += kResync) {
            const double arg = w * (j0 * dt);
            double c = std::cos(arg);
            double sn = std::sin(arg);
            const int j1 = std::min(m, j0 + kResync);
            for (int j = j0; j < j1; ++j) {
                ar[static_cast<std::size_t>(j)] += re * c;
                ai[static_cast<std::size_t>(j)] += im * sn;
                const double nc = c * stepC - sn * stepS;
                sn = sn * stepC + c * stepS;
                c = nc;
            }
        }
    }
    mag.resize(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        mag[static_cast<std::size_t>(j)] =
            std::hypot(ar[static_cast<std::size_t>(j)], ai[static_cast<std::size_t>(j)]);
    }
    return 8.0 * kUnit * kResync;
}

} // namespace

double DelayMagnitude(const double* f, const CComplex* s, int n, double dt, int j) {
    double ar = 0.0;
    double ai = 0.0;
    PlainSums(f, s, n, j * dt, ar, ai);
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
