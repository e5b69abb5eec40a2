// The Moderun solve against the reference kept in ModerunAgreement up to the largest term
// count accepted. Slow: the reference factorises matrices of order 440 some ninety times.
#include "tests/solvers/ModerunAgreement.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(ModerunAgreement, LargeTermCounts) {
    for (int N : {16, 25, 40, 64, 100, 150, 200}) {
        const ModerunInput in = shippedModerunInput(N);
        std::ostringstream console;
        expectModerunAgreement(solveModerun(in, console), referenceModerun(in), kModerunAgreement);
        if (HasFailure())
            FAIL() << "N " << N;
    }
}

} // namespace
