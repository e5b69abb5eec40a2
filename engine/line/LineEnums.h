#pragma once
// The named values of a channel's settings. The numbers are stored in setup files and used by
// automation clients, so they never change; new values are only ever appended.

// Calculation models (CLine::model, CLine::measuredModel).
enum EnumCalcModel {
    NRW = 0,           // Reflection/transmission, mu and epsilon, Nicolson-Ross
    NIST = 1,          // Reflection/transmission, epsilon, precision
    FAST = 2,          // Transmission epsilon
    SHORT_BACKED = 3,  // Reflection-only epsilon, short-backed
    ARB_BACKED = 4,    // Reflection-only epsilon, arbitrary-backed
    TWO_THICKNESS = 5, // Reflection-only mu and epsilon, single/double thickness
    STACK = 6,         // Two transmissions, mu and epsilon
    POLY_UE = 7,       // Reflection/transmission, mu and epsilon, polynomial fit
    POLY_E = 8,        // Transmission epsilon, polynomial fit
    HT_LOW_LOSS = 9,   // Transmission epsilon, HT model
};
constexpr int kCalcModelCount = 10;

// Sweep types (CLine::sweepType).
enum EnumSweepType {
    LINEAR_SWEEP = 0,
    LOG_SWEEP = 1,
};

// Sample holders (CLine::holderType). 3 is the corrugated circular waveguide, which has no
// enumerator of its own.
enum EnumHolderType {
    COAX = 0,
    WAVEGUIDE = 1,
    FREESPACE = 2,
};
constexpr int kCorrugatedWaveguideHolder = 3;

// Length units (CLine::lengthUnit, diameterUnit, widthUnit); any other value is metres.
enum EnumLengthUnit {
    INCH = 0,
    MIL = 1,
    CM = 2,
    MM = 3,
};

// Time-domain gate shapes (CLine::gatingShape, gateShape, and the analyzer's gate).
enum EnumGateShape {
    GATE_MAXIMUM = 0,
    GATE_WIDE = 1,
    GATE_NORMAL = 2,
    GATE_MINIMUM = 3,
};

// What CLine::errorTerms holds (CLine::errorTermKind).
enum EnumErrorTermKind {
    ERROR_TERMS_NONE = 0,
    ERROR_TERMS_ONE_PORT = 1, // ED11, ER11, ES11 only
    ERROR_TERMS_TWO_PORT = 2,
};
