#pragma once
// The sample holder, the sample and the known layers beside it, in the units the operator
// chose. Every length leaves this group in metres and every frequency in hertz through the
// accessors below: the one place where the stored units are converted.

#include "engine/line/LineEnums.h"

#include <string>

// The first row of the band table, the 7.0 mm coaxial line, in metres; the defaults are
// derived from it as the band table does (metres times 1000).
inline constexpr double kCoax7mmInner = 0.00304;
inline constexpr double kCoax7mmOuter = 0.007;
inline constexpr double kCoax7mmWaveguideHeight = 0.0;

struct SampleHolder {
    int holderType = COAX; // EnumHolderType, or kCorrugatedWaveguideHolder
    int lengthUnit = MM;   // EnumLengthUnit of the lengths and thicknesses
    double holderLength = 0.0;
    double sampleThickness = 0.0;
    double distanceToSample = 0.0;
    double cutoffFrequency = 0.0; // in cutoffUnit
    std::string cutoffUnit = "GHz";
    int diameterUnit = MM; // of the four coaxial diameters
    double conductorInnerDiameter = kCoax7mmInner * 1000.0;
    double conductorOuterDiameter = kCoax7mmOuter * 1000.0;
    double sampleInnerDiameter = kCoax7mmInner * 1000.0;
    double sampleOuterDiameter = kCoax7mmOuter * 1000.0;
    int widthUnit = MM; // of the two waveguide widths
    double sampleWidth = kCoax7mmWaveguideHeight * 1000.0;
    double waveguideWidth = kCoax7mmWaveguideHeight * 1000.0;
    // De-embedding port layers and the stack's known layers; losses positive.
    double port1EpsImag = 0.0;
    double port1EpsReal = 1.0;
    double port1Thickness = 0.0;
    double port2Thickness = 0.0;
    double port2EpsImag = 0.0;
    double port2EpsReal = 1.0;
    double backingEpsImag = 0.0;
    double backingEpsReal = 1.0;
    double dielectricEpsImag = 0.12;
    double dielectricEpsReal = 6.89;
    double backingThickness = 0.0;
    double dielectricThickness = 0.0886;

    bool IsCorrugatedWaveguideHolder() const { return holderType == kCorrugatedWaveguideHolder; }
    bool IsFreeSpaceHolder() const { return holderType == FREESPACE; }
    double GetCutoffFrequencyHz() const;
    // Whether no wave runs at `startHz` in this holder: a start below a waveguide's cutoff or
    // at it, where the guide wavelength is infinite and no point can be solved.
    bool CutsOff(double startHz) const;
    double GetConductorInnerDiameterM() const;
    double GetConductorOuterDiameterM() const;
    double GetSampleInnerDiameterM() const;
    double GetSampleOuterDiameterM() const;
    double GetDistanceToSampleM() const;
    double GetHolderLengthM() const;
    double GetSampleThicknessM() const;
    double GetBackingThicknessM() const;
    double GetSampleAndBackingThicknessM() const;
    double GetDielectricThicknessM() const;
    double GetStackThicknessM() const;
    double GetPort1ThicknessM() const;
    double GetPort2ThicknessM() const;
    double GetWaveguideWidthM() const;
    double GetSampleWidthM() const;
};

// Whether model (EnumCalcModel) moves the reference planes over the air beside the sample,
// which the holder's length bounds: the transmission models. The reflection models read no
// holder length, and the two-thickness and stack models bound it by other layers.
bool ModelReadsAirBesideSample(int model);

// Why no sample holder of the kind (EnumHolderType) has these lengths, given in the length
// unit: a length or distance that is negative, not a number or more than 10 m, a thickness not
// above zero or more than 10 m, and, when the sample lies within the length (withinLength), in
// a coaxial line or a waveguide a holder shorter than the distance to the sample plus its
// thickness, where the air beside the sample would be negative. The text names the value;
// empty when a holder can be so. A free-space holder's length is the calibration plate's
// thickness, and a corrugated guide's is not used: neither bounds the sample.
std::string HolderGeometryRefusal(int kind, int unit, double length, double distance,
                                  double thickness, bool withinLength);
// The same rule for a holder read from a setup file, which may have been saved before its
// sample was entered: a thickness of zero passes there (negative still does not).
std::string StoredHolderRefusal(int kind, int unit, double length, double distance,
                                double thickness, bool withinLength);
