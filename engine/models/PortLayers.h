#pragma once
// The known layers at the two ports of a de-embedded holder, as the holder stores them.

#include "model/data/Complex.h"

namespace velloran::engine {

struct PortLayer {
    double thickness = 0.0; // m
    double epsReal = 1.0;   // losses positive
    double epsImag = 0.0;
};

struct PortLayers {
    PortLayer port1;
    PortLayer port2;
};

// The layer's permittivity in the kernel sign (loss negative).
inline CComplex PortLayerPermittivity(const PortLayer& layer) {
    return CComplex::Make(layer.epsReal, -layer.epsImag);
}
// The port layers are non-magnetic: 1 + j0.
inline CComplex PortLayerPermeability() {
    return CComplex::Make(1.0, 0.0);
}

} // namespace velloran::engine
