#include "solvers/ModerunProgram.h"

#include "platform/file/AtomicFile.h"
#include "solvers/FixedFormat.h"
#include "solvers/ModerunSolve.h"
#include "solvers/SolverError.h"

#include <exception>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// One output record; a value that does not fit its field would be written as asterisks,
// which no reader can take for a result.
std::string outputRecord(double value, const char* what) {
    const std::string text = formatF15_7(value);
    if (text.find_first_not_of(" -.0123456789") != std::string::npos) {
        std::ostringstream message;
        message.imbue(std::locale::classic());
        message << "the " << what << " " << value
                << " does not fit the output field of 15 characters with 7 decimals";
        throw SolverError(message.str());
    }
    return text + "\n";
}

} // namespace

int runModerun(std::ostream& console, std::ostream& errors) {
    try {
        const ModerunInput input = readModerunInput("ModerunInput.dat");
        checkModerunInput(input);
        const ModerunResult r = solveModerun(input, console);
        const std::string text = outputRecord(r.eps, "permittivity") +
                                 outputRecord(r.uEps, "uncertainty of the permittivity") +
                                 outputRecord(r.tanDelta, "loss tangent") +
                                 outputRecord(r.uTanDelta, "uncertainty of the loss tangent");
        if (const auto w = velloran::file::writeFileAtomically("ModerunOutput.dat", text); !w.ok())
            throw SolverError("\"ModerunOutput.dat\": " + w.what);
        return 0;
    } catch (const std::exception& e) {
        errors << "moderun: " << e.what() << "\n";
        return 1;
    }
}
