#include "solvers/FreqseekProgram.h"

#include "platform/file/AtomicFile.h"
#include "solvers/FixedFormat.h"
#include "solvers/FreqseekInput.h"
#include "solvers/FrequencySearch.h"
#include "solvers/PermittivityRoot.h"
#include "solvers/SolverError.h"

#include <cmath>
#include <exception>
#include <ostream>

std::vector<double> solveFreqseek(const FreqseekInput& in) {
    SplitCylinderModel model;
    model.N = 10;
    model.NS = 10;
    model.a = in.a;
    model.b = in.a * 0.1 + in.a;
    model.L = in.L;
    model.d = in.d;
    model.eps = in.eps;
    model.epsAir = splitcylinder::kEpsAirFreqseek;

    const double fc = CALCFC(model);
    const std::vector<double> first = CALCFMODES(model, in.NF, fc);
    model.f = first.front();
    model.NS = CALCOPTIMALNS(model, 20);
    return CALCFMODES(model, in.NF, fc);
}

int runFreqseek(std::ostream& console, std::ostream& errors) {
    try {
        const FreqseekInput input = readFreqseekInput("FreqseekInput.dat");
        checkFreqseekInput(input);
        console << "Calculating Resonant Frequencies...\n" << std::flush;
        std::string text;
        for (double f : solveFreqseek(input)) {
            if (!std::isfinite(f))
                throw SolverError("the model gave no finite resonant frequency for this input");
            text += formatG15_6(f / 1e9) + "\n";
        }
        if (const auto w = velloran::file::writeFileAtomically("FreqseekOutput.dat", text); !w.ok())
            throw SolverError("\"FreqseekOutput.dat\": " + w.what);
        return 0;
    } catch (const std::exception& e) {
        errors << "freqseek: " << e.what() << "\n";
        return 1;
    }
}
