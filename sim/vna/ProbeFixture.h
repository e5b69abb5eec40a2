#pragma once
// The coaxial-probe fixture: a one-port whose probe touches a material. Port 1 sees an error
// box of its own (cable and adapters: directivity, source match and tracking that change with
// frequency), then, when one is fitted, a calibration module, then the probe's aperture on the
// material. The module is in its thru state or shows one of its one-port standards; turned
// around, the standards port 1 sees are those of its other side.
//
// What is under the probe, the drift of the error box and the module are changed while the
// simulator runs through its control channel (probeControl), one text line each:
//   probe air | probe short | probe load          air, the shorting block, a load on the cable
//   probe water CELSIUS                            water at a temperature
//   probe epsilon RE,IM                            the sample (losses negative)
//   probe debye EPS_S,EPS_INF,TAU                  a Debye sample (tau in s)
//   probe drift LOSS,DELAY                         source match and tracking of the error box
//                                                  times (1 - LOSS) exp(-j 2 pi f DELAY)
//   probe noise DB                                 every reading of port 1 moves by a repeatable
//                                                  Gaussian of DB dB in magnitude and the same
//                                                  share in phase; 0 is none. Setting it starts
//                                                  the sequence again, so runs repeat.
//   module attach | module detach | module turn    fit, remove, turn the module around
//   module thru | module open A|B | module short A|B | module load A|B   its switch state
//   module repeat on|off                           states that repeat, or move a little at
//                                                  every switching
// Each line answers "OK" or "ERROR <why>".

#include "sim/vna/ErrorTerms.h"
#include "sim/vna/Slab.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace velloran::sim {

struct ProbeFixture {
    enum class Material { Air, Short, Load, Water, Sample };
    enum class ModuleState { Thru, Open, Short, Load };

    bool fitted = false;
    int probeType = 1;          // 0 .. 3, as the probe types are numbered
    bool impedanceAnalyzer = false;
    Material material = Material::Air;
    double waterCelsius = 25.0;
    cplx sample{10.0, -1.0};    // e' - j e''
    bool debye = false;         // the sample is the Debye relaxation below
    double debyeEpsS = 1.0, debyeEpsInf = 1.0, debyeTau = 0.0; // tau in s

    // The error box between port 1 and what follows it.
    DelayedTerm ed{{0.04, 0.015}, 0.3e-9}, es{{0.08, -0.03}, 0.5e-9}, er{{0.85, 0.05}, 1.2e-9};
    double driftLoss = 0.0, driftDelay = 0.0; // s
    double noiseDb = 0.0;                     // deviation of the readings' magnitude
    static constexpr std::uint64_t kNoiseStream = 20261217;
    mutable std::mt19937_64 noise{kNoiseStream};

    // The calibration module.
    bool moduleFitted = false;
    bool moduleTurned = false;   // its side B faces port 1
    bool moduleRepeats = true;
    ModuleState moduleState = ModuleState::Thru;
    int moduleSide = 0;          // side of the one-port state: 0 A, 1 B
    int moduleSwitchings = 0;

    // The material's permittivity at frequency (Hz), for air, water and the sample.
    cplx materialPermittivity(double frequency) const;
    // What lies behind the error box: the aperture on the material, or the module's state.
    cplx behindBox(double frequency) const;
    // What port 1 reads (the analyzer's own errors apart), with the readings' noise.
    cplx reflection(double frequency) const;
    // The module's one-port standards as port 1 sees them through the module (state on the
    // side facing port 1).
    cplx moduleStandard(ModuleState state, double frequency) const;
};

// Applies one control line; "OK" or "ERROR <why>".
std::string probeControl(ProbeFixture& fixture, std::string_view line);

} // namespace velloran::sim
