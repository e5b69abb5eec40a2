/*
 * Builds the data file's text in memory and hands it to the file writer in one piece, so
 * formatting and writing stay separate. Lines end in CRLF.
 */
#include "methods/cavity/engine/SweepCsv.h"

#include "platform/file/AtomicFile.h"

#include <algorithm>
#include <cmath>

namespace cavity {

std::string FormatSweepCsv(const std::vector<double>& f,
                           const std::vector<std::complex<double>>& s21, const CavityResults& r) {
    std::string out = "Resonant Cavity Method\r\n";
    // The two result blocks depend on separate flags, so the row where the point table starts
    // varies; a reader should look for its column headings.
    if (r.measured)
        out += "Resonant frequency (Hz)," + FormatNumber(r.fs) + "\r\nQ," + FormatNumber(r.q) +
               "\r\n";
    if (r.calculated)
        out += "e'," + FormatNumber(r.er) + "\r\ne''," + FormatNumber(r.ei) + "\r\n";
    out += "Frequency (Hz),S21 real,S21 imaginary,S21 (dB)\r\n";
    const std::size_t n = std::min(f.size(), s21.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The floor keeps the logarithm finite: a point of exactly zero is written as -6000 dB,
        // one of magnitude 0.1 as -20 dB.
        const double db = 20.0 * std::log10(std::max(std::abs(s21[i]), 1e-300));
        out += FormatNumber(f[i]) + "," + FormatNumber(s21[i].real()) + "," +
               FormatNumber(s21[i].imag()) + "," + FormatNumber(db) + "\r\n";
    }
    return out;
}

bool WriteSweepCsv(const std::string& path, const std::vector<double>& f,
                   const std::vector<std::complex<double>>& s21, const CavityResults& r,
                   std::string& error) {
    if (f.empty()) {
        error = "There is no sweep to save yet: measure the resonance first.";
        return false;
    }
    const auto written = velloran::file::writeFileAtomically(path, FormatSweepCsv(f, s21, r));
    if (!written.ok()) {
        error = "The data file \"" + path + "\" could not be written: " + written.what + ".";
        return false;
    }
    return true;
}

} // namespace cavity
