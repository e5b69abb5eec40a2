#pragma once

#include <stdexcept>
#include <string>

// A run of a solver program that cannot produce a result: unreadable input, input the
// model cannot take, or a numerical failure. The message is meant for the operator.
class SolverError : public std::runtime_error {
public:
    explicit SolverError(const std::string& message);
};
