#pragma once
// The physical constants a channel stores with its setup and hands to every model.

namespace velloran::engine {

struct LineConstants {
    double speedOfLight = 299792458.0;          // m/s
    double mu0 = 1.256637061435916e-06;         // H/m
    double eps0 = 8.8541878176204e-12;          // F/m
    double airVelocityFactor = 0.9996756578651; // speed of light in air over that in vacuum
};

} // namespace velloran::engine
