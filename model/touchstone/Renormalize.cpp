/*
 * Moves a set of S-parameters to a new reference impedance in place. RenormalizeTo checks the set
 * and its references first, then treats one frequency at a time: it fills two n x n matrices from
 * the parameters, lets Solve overwrite the right-hand side with the solution, and scales that back
 * into the same parameters. After the last frequency the mixed-mode parameters are removed and the
 * new references recorded.
 */
#include "model/touchstone/Renormalize.h"

#include "model/touchstone/TSParserException.h"

#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

const char kCannot[] = "The S-parameters cannot be renormalised to the channel's reference "
                       "impedance.";

const char kNoReference[] = "The reference impedance of this file is no positive real number: "
                            "its S-parameters cannot be renormalised to the channel's.";

// Solves A X = B in place for X (n x n, n right-hand sides; row-major), by elimination with
// partial pivoting. False when A is singular.
bool Solve(std::vector<Complex>& a, std::vector<Complex>& b, std::size_t n) {
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < n; ++row)
            if (std::abs(a[row * n + col]) > std::abs(a[pivot * n + col]))
                pivot = row;
        // Written as a negated comparison so that a NaN pivot fails as well as a zero one.
        if (!(std::abs(a[pivot * n + col]) > 0))
            return false;
        if (pivot != col) {
            for (std::size_t k = 0; k < n; ++k) {
                // Both sides swap together, or the equations would lose their right-hand sides.
                std::swap(a[pivot * n + k], a[col * n + k]);
                std::swap(b[pivot * n + k], b[col * n + k]);
            }
        }
        const Complex d = a[col * n + col];
        for (std::size_t row = col + 1; row < n; ++row) {
            const Complex factor = a[row * n + col] / d;
            if (factor == Complex(0, 0))
                continue;
            for (std::size_t k = col; k < n; ++k)
                a[row * n + k] -= factor * a[col * n + k];
            for (std::size_t k = 0; k < n; ++k)
                b[row * n + k] -= factor * b[col * n + k];
        }
    }
    // Back substitution from the last row up: the rows below already hold solutions in b, and the
    // diagonal is nonzero by the pivot test.
    for (std::size_t row = n; row-- > 0;) {
        for (std::size_t k = 0; k < n; ++k) {
            Complex sum = b[row * n + k];
            for (std::size_t j = row + 1; j < n; ++j)
                sum -= a[row * n + j] * b[j * n + k];
            b[row * n + k] = sum / a[row * n + row];
        }
    }
    return true;
}

} // namespace

void RenormalizeTo(CSnPData& data, int portCount, double ohms) {
    if (portCount < 1 || !std::isfinite(ohms) || ohms <= 0)
        throw std::invalid_argument("renormalisation to " + std::to_string(ohms) + " ohms");
    // Ensures that the lookups below find a parameter with a value for each frequency, as their
    // pointers are used unchecked.
    data.RequireSingleEnded(portCount);
    const std::size_t n = static_cast<std::size_t>(portCount);
    std::vector<double> from = data.references;
    if (from.empty())
        from.assign(n, 50.0);
    if (from.size() != n)
        throw TSParserException(kCannot);
    bool same = true;
    for (double z : from) {
        if (!std::isfinite(z) || z <= 0)
            throw TSParserException(kNoReference);
        same = same && z == ohms;
    }
    if (same)
        return;

    std::vector<CSParameter*> s(n * n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            s[i * n + j] = data.Lookup(
                CSParameter::MakeName(static_cast<int>(i) + 1, static_cast<int>(j) + 1, ""));
    std::vector<double> g(n), d(n);
    for (std::size_t i = 0; i < n; ++i) {
        // From 75 to 50 ohms g = -25 / 125 = -0.2; a one-port with S = 0 then gives a = 1, b = 0.2
        // and the new S = 0.2.
        g[i] = (ohms - from[i]) / (ohms + from[i]);
        d[i] = (from[i] + ohms) / (2 * std::sqrt(from[i] * ohms));
    }
    // X = (S - G)(I - G S)^-1, found as (I - G S)^T X^T = (S - G)^T.
    std::vector<Complex> a(n * n), b(n * n);
    for (int k = 0; k < data.GetSize(); ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                const CComplex v = s[i * n + j]->values[k];
                const Complex sij(v.re, v.im);
                // Element (i, j) goes to row j, column i, which is the transposition. Solve
                // overwrites both matrices, so they are refilled for each frequency.
                a[j * n + i] = (i == j ? 1.0 : 0.0) - g[i] * sij;
                b[j * n + i] = sij - (i == j ? g[i] : 0.0);
            }
        }
        if (!Solve(a, b, n))
            throw TSParserException(kCannot);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                // b holds X transposed, so X(i, j) is read at (j, i); with equal old references
                // d[i] / d[j] is 1.
                const Complex x = b[j * n + i] * (d[i] / d[j]);
                if (!std::isfinite(x.real()) || !std::isfinite(x.imag()))
                    throw TSParserException(kCannot);
                s[i * n + j]->values[k] = CComplex(x.real(), x.imag());
            }
        }
    }
    // Names are collected first, since erasing an entry inside the loop would invalidate its
    // iterator.
    std::vector<std::string> mixed;
    for (const auto& [name, parameter] : data.GetParameters())
        if (!parameter->prefix.empty())
            mixed.push_back(name);
    for (const std::string& name : mixed)
        data.Remove(name);
    data.references.assign(n, ohms);
}
