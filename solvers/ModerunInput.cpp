#include "solvers/ModerunInput.h"

#include "solvers/PermittivityField.h"
#include "solvers/RecordReader.h"
#include "solvers/SolverError.h"

#include <locale>
#include <sstream>

ModerunInput readModerunInput(const std::string& path) {
    const std::vector<std::string> r = readRecords(path, 14);
    ModerunInput in;
    in.N = integerRecord(r, 0, "number of cavity-region terms");
    in.a = realRecord(r, 1, "cavity radius");
    in.ua = realRecord(r, 2, "uncertainty of the cavity radius");
    in.L = realRecord(r, 3, "cavity length");
    in.uL = realRecord(r, 4, "uncertainty of the cavity length");
    in.d = realRecord(r, 5, "sample thickness");
    in.ud = realRecord(r, 6, "uncertainty of the sample thickness");
    in.sigma = realRecord(r, 7, "wall conductivity");
    in.usigma = realRecord(r, 8, "uncertainty of the wall conductivity");
    in.f = realRecord(r, 9, "resonant frequency");
    in.uf = realRecord(r, 10, "uncertainty of the resonant frequency");
    in.Q = realRecord(r, 11, "quality factor");
    in.uQ = realRecord(r, 12, "uncertainty of the quality factor");
    in.epsGuess = realRecord(r, 13, "starting permittivity");
    return in;
}

namespace {

void requireAbove(double value, double limit, int record, const char* what, const char* why) {
    if (!(value > limit)) {
        std::ostringstream message;
        message.imbue(std::locale::classic());
        message << "record " << record << " (" << what << "): " << value << " must be greater than "
                << limit << why;
        throw SolverError(message.str());
    }
}

} // namespace

void checkModerunInput(const ModerunInput& in) {
    if (in.N < 1 || in.N > 200)
        throw SolverError("record 1 (number of cavity-region terms): " + std::to_string(in.N) +
                          " must lie between 1 and 200");
    // Each input is solved again one step above and below its value for the uncertainties,
    // so it must stay positive one step down.
    const char* step = " (the step of the uncertainty calculation)";
    requireAbove(in.a, 1e-6, 2, "cavity radius", step);
    requireAbove(in.L, 1e-6, 4, "cavity length", step);
    requireAbove(in.d, 1e-6, 6, "sample thickness", step);
    requireAbove(in.sigma, 1e4, 8, "wall conductivity", step);
    requireAbove(in.f, 1e5, 10, "resonant frequency", step);
    requireAbove(in.Q, 50.0, 12, "quality factor", step);
    if (!(in.epsGuess >= 1.0))
        throw SolverError(belowOne(in.epsGuess, 14, "starting permittivity"));
    const struct {
        double value;
        int record;
        const char* what;
    } uncertainties[] = {{in.ua, 3, "uncertainty of the cavity radius"},
                         {in.uL, 5, "uncertainty of the cavity length"},
                         {in.ud, 7, "uncertainty of the sample thickness"},
                         {in.usigma, 9, "uncertainty of the wall conductivity"},
                         {in.uf, 11, "uncertainty of the resonant frequency"},
                         {in.uQ, 13, "uncertainty of the quality factor"}};
    for (const auto& u : uncertainties)
        if (!(u.value >= 0.0)) {
            std::ostringstream message;
            message.imbue(std::locale::classic());
            message << "record " << u.record << " (" << u.what << "): " << u.value
                    << " must not be negative";
            throw SolverError(message.str());
        }
}
