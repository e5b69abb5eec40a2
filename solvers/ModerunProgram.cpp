#include "solvers/ModerunProgram.h"

#include "solvers/AtomicTextFile.h"
#include "solvers/FixedFormat.h"
#include "solvers/ModerunSolve.h"

#include <exception>
#include <ostream>

int runModerun(std::ostream& console, std::ostream& errors) {
    try {
        const ModerunInput input = readModerunInput("ModerunInput.dat");
        checkModerunInput(input);
        const ModerunResult r = solveModerun(input, console, errors);
        writeTextFileAtomically("ModerunOutput.dat", formatF15_7(r.eps) + "\n" +
                                                         formatF15_7(r.uEps) + "\n" +
                                                         formatF15_7(r.tanDelta) + "\n" +
                                                         formatF15_7(r.uTanDelta) + "\n");
        return 0;
    } catch (const std::exception& e) {
        errors << "moderun: " << e.what() << "\n";
        return 1;
    }
}
