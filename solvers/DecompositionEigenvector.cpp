// Apart from the inverse iteration: the eigen-solver is the costliest code of the library to
// compile and is needed only where the iteration gives nothing.
#include "solvers/SmallestEigenvector.h"

#include "solvers/SolverError.h"

#include <Eigen/Eigenvalues>

Eigen::VectorXcd decompositionEigenvector(const Eigen::MatrixXcd& M) {
    const Eigen::ComplexEigenSolver<Eigen::MatrixXcd> solver(M, true);
    if (solver.info() != Eigen::Success)
        throw SolverError("the eigenvalue iteration of the resonance matrix did not converge");
    const auto& values = solver.eigenvalues();
    Eigen::Index best = 0;
    for (Eigen::Index k = 1; k < values.size(); ++k)
        if (std::abs(values(k)) < std::abs(values(best)))
            best = k;
    return solver.eigenvectors().col(best);
}
