#pragma once
// The slab kernels composed for the iterative models: a layer's S11 and S21 from one interface
// reflection and one transmission term, and the three-layer transmission and the backed-slab
// reflection with the layers that do not change during an iteration computed once per point.
// Each gives exactly the value of the corresponding kernel of SlabKernels.h and ThreeLayer.h.

#include "engine/models/LineConstants.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/TwoPortKernels.h"
#include "model/data/Complex.h"

namespace velloran::engine {

struct SlabPair {
    CComplex s11;
    CComplex s21;
};

// S11 and S21 of d metres of the material (units and signs as in SlabKernels.h).
inline SlabPair SlabOf(const LineConstants& constants, double d, double fc, double f, CComplex eps,
                       CComplex mu) {
    const CComplex gamma = ComputeInterfaceReflection(fc, f, eps, mu);
    const CComplex t = ComputeSlabTransmission(constants, fc, f, eps, mu, d);
    return {SlabS11(gamma, t), SlabS21(gamma, t)};
}

// ComputeThreeLayerS21 with layers 2 and 3 given: the stack layer 2, middle, layer 3.
inline CComplex ThreeLayerS21(const SlabPair& layer2, const SlabPair& middle,
                              const SlabPair& layer3) {
    CComplex n11, n21, n12, n22;
    CascadeTwoPorts(layer2.s11, layer2.s21, layer2.s21, layer2.s11, middle.s11, middle.s21,
                    middle.s21, middle.s11, n11, n21, n12, n22);
    CComplex s11, s21, s12, s22;
    CascadeTwoPorts(n11, n21, n12, n22, layer3.s11, layer3.s21, layer3.s21, layer3.s11, s11, s21,
                    s12, s22);
    return s21;
}

// ComputeBackedSlabReflection of a slab given by its S-parameters.
inline CComplex BackedReflection(CComplex loadGamma, const SlabPair& slab) {
    const CComplex zero(0.0, 0.0);
    CComplex r11, r21, r12, r22;
    CascadeTwoPorts(slab.s11, slab.s21, slab.s21, slab.s11, loadGamma, zero, zero, zero, r11, r21,
                    r12, r22);
    return r11;
}

} // namespace velloran::engine
