#pragma once
// The starting material of the iterative models, and the hook through which the caller
// confirms it before a model starts from it.

#include <functional>

namespace velloran::engine {

// Losses positive, except where a model's contract says it keeps the kernel's value.
struct InitialEstimate {
    double estimateEpsReal = 1.0;
    double estimateEpsImag = 0.0;
    double estimateMuReal = 1.0;
    double estimateMuImag = 0.0;
    bool estimateVerified = false; // confirmed in this calculation: a model keeps it
};

// Called once per model run, after the model wrote its own starting value (unless the
// estimate was verified) and before it starts from the estimate; it may change the estimate
// and mark it verified. Empty: the estimate stands as it is.
using ConfirmEstimate = std::function<void(InitialEstimate&)>;

inline void Confirm(const ConfirmEstimate& confirm, InitialEstimate& estimate) {
    if (confirm) {
        confirm(estimate);
    }
}

} // namespace velloran::engine
