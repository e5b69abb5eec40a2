#include "solvers/SolverError.h"

SolverError::SolverError(const std::string& message) : std::runtime_error(message) {}
