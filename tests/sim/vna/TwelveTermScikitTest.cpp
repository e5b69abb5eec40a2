// The simulator's two-port correction, which it applies with the terms the calibrations
// download, against scikit-rf's twelve-term calibration on the same raw readings (run by
// the system's Python in a process of its own).

#include "sim/vna/ErrorTerms.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using velloran::sim::cplx;
using velloran::sim::ErrorTerms;
using velloran::sim::SParameters;

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kPoints = 41;

bool ScikitRfPresent() {
    return std::system("/usr/bin/python3 -c 'import skrf' >/dev/null 2>&1") == 0;
}

std::string Script() {
    const char* source = std::getenv("VELLORAN_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tests/sim/vna/twelve_term_skrf.py";
}

TEST(TwelveTermCorrection, AgreesWithScikitRfAndRecoversTheDevice) {
    // scripts/velloran installs it: without it the comparison is missing, not passed.
    ASSERT_TRUE(ScikitRfPresent()) << "python3-scikit-rf is not installed";
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    auto z = [&](double scale) { return cplx(u(random), u(random)) * scale; };
    std::vector<ErrorTerms> terms(kPoints);
    std::vector<SParameters> device(kPoints);
    std::vector<SParameters> raw(kPoints);
    const auto dir =
        std::filesystem::temp_directory_path() / ("velloran-skrf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto in = dir / "raw.txt";
    const auto out = dir / "corrected.txt";
    {
        std::ofstream file(in);
        file.precision(17);
        for (int i = 0; i < kPoints; ++i) {
            ErrorTerms& e = terms[static_cast<size_t>(i)];
            // Terms of a real analyzer: small leakage and mismatch, tracking near 1.
            e.ed1 = z(0.1), e.es1 = z(0.2), e.er1 = cplx(1.0) + z(0.3), e.ex21 = z(0.01);
            e.et21 = cplx(1.0) + z(0.3), e.el21 = z(0.2);
            e.ed2 = z(0.1), e.es2 = z(0.2), e.er2 = cplx(1.0) + z(0.3), e.ex12 = z(0.01);
            e.et12 = cplx(1.0) + z(0.3), e.el12 = z(0.2);
            SParameters& d = device[static_cast<size_t>(i)];
            d = {z(0.6), z(0.7), z(0.7), z(0.6)};
            raw[static_cast<size_t>(i)] = velloran::sim::embed(e, d);
            const SParameters& r = raw[static_cast<size_t>(i)];
            file << 1e9 + 1e8 * i;
            for (cplx t : {e.ed1, e.es1, e.er1, e.ex21, e.et21, e.el21, e.ed2, e.es2, e.er2, e.ex12,
                           e.et12, e.el12, r.s11, r.s21, r.s12, r.s22}) {
                file << ' ' << t.real() << ' ' << t.imag();
            }
            file << '\n';
        }
    }
    const std::string command = std::string(kPython) + " " + Script() + " " + out.string() + " < " +
                                in.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream result(out);
    std::string line;
    int i = 0;
    while (std::getline(result, line) && i < kPoints) {
        std::istringstream values(line);
        double v[8];
        for (double& x : v) {
            values >> x;
        }
        const SParameters theirs{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
        const SParameters ours = velloran::sim::correctTwoPort(terms[static_cast<size_t>(i)],
                                                               raw[static_cast<size_t>(i)]);
        const SParameters& d = device[static_cast<size_t>(i)];
        // Both are exact inversions of the same model: only rounding parts them.
        for (auto [a, b, c] :
             {std::tuple{ours.s11, theirs.s11, d.s11}, std::tuple{ours.s21, theirs.s21, d.s21},
              std::tuple{ours.s12, theirs.s12, d.s12}, std::tuple{ours.s22, theirs.s22, d.s22}}) {
            EXPECT_LT(std::abs(a - b), 1e-9) << "point " << i << ": " << a << " vs " << b;
            EXPECT_LT(std::abs(a - c), 1e-9) << "point " << i << ": " << a << " vs " << c;
        }
        ++i;
    }
    EXPECT_EQ(i, kPoints);
    std::filesystem::remove_all(dir);
}

} // namespace
