// The Moderun solve against the reference kept in ModerunAgreement: the shipped example and
// every small term count.
#include "tests/solvers/ModerunAgreement.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(ModerunAgreement, ShippedExampleAndEverySmallTermCount) {
    for (int N = 1; N <= 12; ++N) {
        const ModerunInput in = shippedModerunInput(N);
        std::ostringstream console;
        expectModerunAgreement(solveModerun(in, console), referenceModerun(in), kModerunAgreement);
        if (HasFailure())
            FAIL() << "N " << N;
    }
}

} // namespace
