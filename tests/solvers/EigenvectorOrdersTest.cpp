// The shipped example's term amplitudes by the inverse iteration against the complete
// eigen-decomposition up to the largest term count Moderun accepts. Slow: the decomposition
// of order 440 alone takes seconds.
#include "tests/solvers/EigenvectorCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SmallestEigenvector, ExampleAmplitudesUpToTheLargestTermCount) {
    for (int N = 30; N <= 200; N += 10) {
        const AmplitudeAgreement a = compareAtExampleRoot(N);
        ASSERT_TRUE(a.iterationSettled) << "N " << N;
        EXPECT_LT(a.vectorDifference, 1e-10) << "N " << N << " NS " << a.NS;
        EXPECT_LT(a.tanDeltaDifference, 1e-12) << "N " << N << " NS " << a.NS;
    }
}

} // namespace
