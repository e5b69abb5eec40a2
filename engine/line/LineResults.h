#pragma once
// Arrays derived from the measurement: the upload copies, the models' fits and the
// S-parameters of the solved material.

#include "engine/line/TwoPortData.h"
#include "engine/models/LineConstants.h"

struct UploadArrays {
    TwoPortData raw;        // copies of the measured S-parameters
    TwoPortData rotated;    // raw arrays with the reference planes moved
    TwoPortData deembedded; // rotated and de-embedded arrays
    CData shortBackedData;  // per-model copies of measured arrays
    CData arbSampleBackingData;
    CData arbBackingData;
    CData stackSampleBackingData;
    CData stackSampleBackingDielectricData;
    CData singleThicknessData;
    CData doubleThicknessData;
};

struct LineResults {
    CData resultA; // sized and zeroed by the drivers; stored only
    CData resultB;
    CData fittedReflectionForward;
    CData fittedTransmissionForward;
    CData fittedTransmissionReverse;
    CData fittedReflectionReverse;
    CData fittedReflection;
    CData fittedTransmission;
    TwoPortData calc; // S-parameters of the averaged results
    TwoPortData calcForward;
    TwoPortData calcReverse;
    double cutoffWavelength = 0.0; // m, set by the precision model
};

// The physical constants a channel stores with its setup.
using velloran::engine::LineConstants;

// Record fields that setup files carry; written back as read, used by nothing else.
struct CarriedFields {
    bool reservedFlag = false;
    int reservedInt = 0;
    double reservedDouble1 = 0.0;
    double reservedDouble2 = 0.0;
    double reservedDouble3 = 0.0;
    double reservedDouble4 = 40.0;
    double reservedDouble5 = 90.0;
    double reservedDouble6 = 40.0;
};
