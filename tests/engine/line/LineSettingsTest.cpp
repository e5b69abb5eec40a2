/*
 * Pins down the settings side of CLine without running a measurement: defaults, unit conversion,
 * clamping to the analyzer's range, name and module lookups, copying between channels and array
 * sizing. Many tests walk a table of inputs and expected results through one CLine, so each row
 * first sets the fields its result depends on. Nearly all doubles are compared exactly, so a
 * conversion that rounds differently in the last bit fails. The copy test adds two FakeMeas
 * instruments, and the last test adds a TestLineHost that supplies the module identifier.
 */
#include "engine/line/Line.h"
#include "instruments/fake/FakeMeas.h"
#include "tests/engine/TestLineHost.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using velloran::instruments::FakeMeas;

// Code that sets only a few fields relies on the rest holding these values; the estimate prompt's
// option-off test, for one, depends on verifyEstimate starting at 0.
TEST(LineDefaults, NewChannelHoldsTheDocumentedSettings) {
    CLine line;
    EXPECT_EQ(line.sweep.numPoints, 51);
    // A frequency is a number plus a unit text, so the start of 100.0 is below the stop of 20.0
    // here: 100 MHz against 20 GHz. Compare the two only after applying their factors.
    EXPECT_EQ(line.sweep.startFrequency, 100.0);
    EXPECT_EQ(line.sweep.startUnit, "MHz");
    EXPECT_EQ(line.sweep.stopFrequency, 20.0);
    EXPECT_EQ(line.sweep.stopUnit, "GHz");
    EXPECT_EQ(line.sweep.sweepType, LINEAR_SWEEP);
    EXPECT_EQ(line.options.model, NRW);
    EXPECT_EQ(line.holder.holderType, COAX);
    EXPECT_EQ(line.holder.lengthUnit, MM);
    EXPECT_EQ(line.holder.diameterUnit, MM);
    EXPECT_EQ(line.holder.widthUnit, MM);
    // Neighbouring doubles near 3.04 lie about 4.4e-16 apart, so this tolerance accepts a result
    // up to two steps away, as a computed default may be.
    EXPECT_NEAR(line.holder.conductorInnerDiameter, 3.04, 1e-15);
    EXPECT_NEAR(line.holder.sampleInnerDiameter, 3.04, 1e-15);
    EXPECT_EQ(line.holder.conductorOuterDiameter, 7.0);
    EXPECT_EQ(line.holder.sampleOuterDiameter, 7.0);
    EXPECT_EQ(line.holder.sampleWidth, 0.0);
    EXPECT_EQ(line.holder.waveguideWidth, 0.0);
    EXPECT_EQ(line.holder.dielectricEpsReal, 6.89);
    EXPECT_EQ(line.holder.dielectricEpsImag, 0.12);
    // Stored in the length unit like the other thicknesses: with the default MM, 0.0886 means
    // 8.86e-5 m.
    EXPECT_EQ(line.holder.dielectricThickness, 0.0886);
    EXPECT_EQ(line.corrections.gatingSpan, 400.0);
    EXPECT_EQ(line.corrections.gatingShape, GATE_NORMAL);
    // The calibration has its own gate shape and span, independent of the gating pair under
    // corrections, and the two start with different defaults.
    EXPECT_EQ(line.calibration.gateShape, GATE_MINIMUM);
    EXPECT_EQ(line.calibration.gateSpan, 1.0);
    // The calibration's search window and gate span are in nanoseconds.
    EXPECT_EQ(line.calibration.tdSearchStart, 2.0);
    EXPECT_EQ(line.calibration.tdSearchStop, 6.0);
    EXPECT_EQ(line.calibration.tdGateStart, -6.0);
    // Model numbers run from 0 to 9, so -1 cannot be mistaken for a model.
    EXPECT_EQ(line.options.measuredModel, -1);
    EXPECT_EQ(line.lastSetupPage, -1);
    EXPECT_EQ(line.sweep.ifBandwidth, -1.0);
    EXPECT_EQ(line.sweep.sourcePower, -100.0);
    EXPECT_TRUE(line.options.fitPermeability);
    EXPECT_TRUE(line.options.checkCalibration);
    EXPECT_EQ(line.options.showSetupOnMeasure, 1);
    EXPECT_EQ(line.options.showFitStatistics, 1);
    EXPECT_EQ(line.options.averageOnly, 1);
    EXPECT_EQ(line.options.forwardOnly, 0);
    EXPECT_EQ(line.options.verifyEstimate, 0);
    EXPECT_FALSE(line.estimate.estimateVerified);
    EXPECT_EQ(line.corrections.portCorrectionLength, 2);
    EXPECT_EQ(line.sweep.port1, 1);
    EXPECT_EQ(line.sweep.port2, 2);
    EXPECT_EQ(line.holder.port1EpsReal, 1.0);
    EXPECT_EQ(line.holder.port2EpsReal, 1.0);
    EXPECT_EQ(line.holder.backingEpsReal, 1.0);
    // These limits are what the clamp methods work against until others are set. They are wide
    // enough that the default sweep of 51 points from 100 MHz to 20 GHz lies inside them.
    EXPECT_EQ(line.analyzer.analyzerMinFrequency, 10000.0);
    EXPECT_EQ(line.analyzer.analyzerMaxFrequency, 2.0e16);
    EXPECT_EQ(line.analyzer.analyzerMinPoints, 1);
    EXPECT_EQ(line.analyzer.analyzerMaxPoints, 32001);
    EXPECT_EQ(line.estimate.estimateEpsReal, 1.0);
    EXPECT_EQ(line.estimate.estimateEpsImag, 0.0);
    EXPECT_EQ(line.estimate.estimateMuReal, 1.0);
    EXPECT_EQ(line.estimate.estimateMuImag, 0.0);
    EXPECT_EQ(line.carried.reservedDouble4, 40.0);
    EXPECT_EQ(line.carried.reservedDouble5, 90.0);
    EXPECT_EQ(line.carried.reservedDouble6, 40.0);
    EXPECT_EQ(line.constants.speedOfLight, 299792458.0);
    // The constants are fixed literals and are compared bit for bit. Computing mu0 as 4e-7 times
    // pi gives a slightly different double and would fail here.
    EXPECT_EQ(line.constants.mu0, 1.256637061435916e-06);
    EXPECT_EQ(line.constants.eps0, 8.8541878176204e-12);
    EXPECT_EQ(line.constants.airVelocityFactor, 0.9996756578651);
    EXPECT_EQ(line.calibration.errorTermKind, ERROR_TERMS_NONE);
    EXPECT_EQ(line.instrument, nullptr);
    EXPECT_EQ(line.host, nullptr);
    EXPECT_EQ(line.statusDialog, nullptr);
    EXPECT_EQ(line.fitProgressDialog, nullptr);
    EXPECT_EQ(line.measured.s11.GetSize(), 0);
    EXPECT_EQ(line.sweep.frequencyList.GetSize(), 0);
    EXPECT_STREQ(line.analyzer.instrumentId, "");
    EXPECT_EQ(line.description, "");
    EXPECT_EQ(line.channelNumber, 0);
}

TEST(LineUnits, LengthFactorsAreTheNearestDoubles) {
    // Published factors: 1/39.37 m per inch and 1/39370 m per mil, each as its own double.
    EXPECT_EQ(GetLengthFactor(INCH), 0.025400050800101603);
    EXPECT_EQ(GetLengthFactor(MIL), 2.54000508001016e-05);
    // Dividing the inch factor by 1000 rounds a second time and lands on another double, so the
    // mil factor has to stay a constant of its own.
    EXPECT_NE(GetLengthFactor(MIL), GetLengthFactor(INCH) / 1000.0);
    EXPECT_EQ(GetLengthFactor(CM), 0.01);
    EXPECT_EQ(GetLengthFactor(MM), 0.001);
    // A unit code outside the known ones gives a factor of 1.0, so the number passes through as if
    // it were already in metres; no error is raised.
    EXPECT_EQ(GetLengthFactor(4), 1.0);
    EXPECT_EQ(GetLengthFactor(-1), 1.0);
    EXPECT_EQ(GetLengthFactor(99), 1.0);
}

// Case and trailing blanks count, and text that does not match gets a factor of 1.0. A value of 5
// with "kHz" would therefore be taken as 5 Hz, while "KHz" gives 5000 Hz.
TEST(LineUnits, FrequencyTextsCompareExactly) {
    const struct {
        const char* text;
        double factor;
    } cases[] = {{"GHz", 1e9}, {"MHz", 1e6}, {"KHz", 1e3}, {"Hz", 1.0},
                 {"ghz", 1.0}, {"kHz", 1.0}, {"", 1.0},    {"GHz ", 1.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetFrequencyFactor(c.text), c.factor) << c.text;
    }
    const struct {
        double hz;
        double value;
        const char* unit;
    } scale[] = {{2e10, 20.0, "GHz"},  {1e9, 1.0, "GHz"}, {5e8, 500.0, "MHz"}, {1e6, 1.0, "MHz"},
                 {999.0, 999.0, "Hz"}, {1e3, 1.0, "KHz"}, {0.0, 0.0, "Hz"}};
    for (const auto& c : scale) {
        // ScaleFrequency overwrites its argument with the scaled number and returns the matching
        // unit, so it needs a modifiable copy. A unit applies from its own factor upwards: 1e9
        // becomes 1 GHz, 5e8 becomes 500 MHz and 999 stays in Hz.
        double v = c.hz;
        EXPECT_EQ(ScaleFrequency(v), c.unit) << c.hz;
        EXPECT_EQ(v, c.value) << c.hz;
    }
}

// Lengths and thicknesses follow lengthUnit, diameters diameterUnit and widths widthUnit. The
// three units differ here, so a getter that used the wrong one would return a wrong value.
TEST(LineUnits, LengthGettersConvertEachFieldByItsUnit) {
    CLine line;
    line.holder.lengthUnit = INCH;
    line.holder.diameterUnit = CM;
    line.holder.widthUnit = MIL;
    line.holder.sampleThickness = 2.0;
    line.holder.backingThickness = 1.0;
    line.holder.dielectricThickness = 0.5;
    line.holder.holderLength = 4.0;
    line.holder.distanceToSample = 0.25;
    line.holder.port1Thickness = 0.125;
    line.holder.port2Thickness = 0.375;
    line.holder.conductorOuterDiameter = 0.7;
    line.holder.sampleInnerDiameter = 0.304;
    line.holder.waveguideWidth = 400.0;
    line.holder.sampleWidth = 390.0;
    const double inch = 1.0 / 39.37;
    EXPECT_EQ(line.holder.GetSampleThicknessM(), 2.0 * inch);
    EXPECT_EQ(line.holder.GetSampleAndBackingThicknessM(), 3.0 * inch);
    // The stack is the sample, backing and dielectric together, 2.0 + 1.0 + 0.5 = 3.5 inch,
    // whereas the getter above leaves the dielectric out and gives 3.0 inch.
    EXPECT_EQ(line.holder.GetStackThicknessM(), 3.5 * inch);
    EXPECT_EQ(line.holder.GetHolderLengthM(), 4.0 * inch);
    EXPECT_EQ(line.holder.GetDistanceToSampleM(), 0.25 * inch);
    EXPECT_EQ(line.holder.GetPort1ThicknessM(), 0.125 * inch);
    EXPECT_EQ(line.holder.GetPort2ThicknessM(), 0.375 * inch);
    EXPECT_EQ(line.holder.GetBackingThicknessM(), 1.0 * inch);
    EXPECT_EQ(line.holder.GetDielectricThicknessM(), 0.5 * inch);
    EXPECT_EQ(line.holder.GetConductorOuterDiameterM(), 0.7 * 0.01);
    EXPECT_EQ(line.holder.GetSampleInnerDiameterM(), 0.304 * 0.01);
    // 400 mil is about 0.01016 m.
    EXPECT_EQ(line.holder.GetWaveguideWidthM(), 400.0 / 39370.0);
    EXPECT_EQ(line.holder.GetSampleWidthM(), 390.0 / 39370.0);
    line.holder.cutoffFrequency = 6.557;
    // cutoffUnit has not been assigned yet, so this also checks that a new channel reads its
    // cutoff in GHz.
    EXPECT_EQ(line.holder.GetCutoffFrequencyHz(), 6.557 * 1e9);
    line.holder.cutoffUnit = "MHz";
    EXPECT_EQ(line.holder.GetCutoffFrequencyHz(), 6.557 * 1e6);
}

TEST(LineClamps, PointsAndFrequenciesStayInsideTheAnalyzerRange) {
    CLine line;
    line.analyzer.analyzerMinPoints = 3;
    line.analyzer.analyzerMaxPoints = 32001;
    line.sweep.numPoints = 40000;
    // The clamp corrects the stored setting as well as returning it, as the check of
    // sweep.numPoints below shows.
    EXPECT_EQ(line.ClampNumPoints(), 32001);
    line.sweep.numPoints = 2;
    EXPECT_EQ(line.ClampNumPoints(), 3);
    EXPECT_EQ(line.sweep.numPoints, 3);

    // The two ends are limited differently. A start may equal the minimum but not the maximum, and
    // a stop may equal the maximum but not the minimum. A rejected start goes to the minimum and a
    // rejected stop to the maximum, so 20 GHz is replaced as a start yet kept as a stop.
    line.analyzer.analyzerMinFrequency = 300e3;
    line.analyzer.analyzerMaxFrequency = 20e9;
    const struct {
        double start;
        const char* startUnit;
        double wantHz;
        double wantValue;
        const char* wantUnit;
    } starts[] = {
        {20.0, "GHz", 300e3, 300.0, "KHz"}, // equal to the maximum: back to the minimum
        {0.5, "GHz", 0.5e9, 500.0, "MHz"},  // inside: rewritten in its best unit
        {100.0, "MHz", 100e6, 100.0, "MHz"},
        {299.0, "KHz", 300e3, 300.0, "KHz"}, // below the minimum
        {300.0, "KHz", 300e3, 300.0, "KHz"}, // at the minimum stays
    };
    for (const auto& c : starts) {
        line.sweep.startFrequency = c.start;
        line.sweep.startUnit = c.startUnit;
        // The return value is in Hz, while the stored number and unit are rewritten together, even
        // for a value already in range: 0.5 GHz returns 5e8 and is stored as 500 MHz. Code that
        // keeps the old unit text after this call would misread the number.
        EXPECT_EQ(line.ClampStartFrequency(), c.wantHz) << c.start << c.startUnit;
        EXPECT_EQ(line.sweep.startFrequency, c.wantValue);
        EXPECT_EQ(line.sweep.startUnit, c.wantUnit);
    }
    const struct {
        double stop;
        const char* stopUnit;
        double wantHz;
        double wantValue;
        const char* wantUnit;
    } stops[] = {
        {300.0, "KHz", 20e9, 20.0, "GHz"}, // equal to the minimum: up to the maximum
        {21.0, "GHz", 20e9, 20.0, "GHz"},  // above the maximum
        {20.0, "GHz", 20e9, 20.0, "GHz"},  // at the maximum stays
        {0.0125, "GHz", 12.5e6, 12.5, "MHz"},
    };
    for (const auto& c : stops) {
        line.sweep.stopFrequency = c.stop;
        line.sweep.stopUnit = c.stopUnit;
        // Rescaling can change the unit without changing the frequency: 0.0125 GHz is 1.25e7 Hz
        // and is stored as 12.5 MHz.
        EXPECT_EQ(line.ClampStopFrequency(), c.wantHz) << c.stop << c.stopUnit;
        EXPECT_EQ(line.sweep.stopFrequency, c.wantValue);
        EXPECT_EQ(line.sweep.stopUnit, c.wantUnit);
    }
    // The setters take Hz and choose the unit themselves, so callers must not apply a unit factor
    // first.
    line.SetStartFrequency(2.5e6);
    EXPECT_EQ(line.sweep.startFrequency, 2.5);
    EXPECT_EQ(line.sweep.startUnit, "MHz");
    line.SetStopFrequency(18e9);
    EXPECT_EQ(line.sweep.stopFrequency, 18.0);
    EXPECT_EQ(line.sweep.stopUnit, "GHz");
}

TEST(LineNames, ModelsHoldersAndGateShapes) {
    CLine line;
    const char* names[] = {
        "Reflection/Transmission Mu and Epsilon Nicolson-Ross",
        "Reflection/Transmission Epsilon Precision",
        "Transmission Epsilon",
        "Reflection-Only Epsilon Short-Backed",
        "Reflection-Only Epsilon Arbitrary-Backed",
        "Reflection-Only Mu and Epsilon Single/Double Thickness",
        "Two Transmission Mu and Epsilon ",
        "Reflection/Transmission Mu and Epsilon Polynomial Fit",
        "Transmission Epsilon Polynomial Fit",
        "Transmission Epsilon HT Model",
    };
    // Both tables are indexed by model number. A new model needs an entry at the same position in
    // each, and a higher loop bound below.
    const bool usesReflection[] = {true,  true,  true, false, false,
                                   false, false, true, false, false};
    for (int m = 0; m < 10; ++m) {
        char buffer[64];
        // Filling the buffer with a non-zero byte makes a missing terminator visible, since the
        // comparison would then run on into the x characters.
        std::memset(buffer, 'x', sizeof buffer);
        line.GetModelName(m, buffer);
        EXPECT_STREQ(buffer, names[m]);
        // GetModelName is not told the buffer's size, so callers must provide enough room. The
        // longest name, that of model 5, has 54 characters and needs 55 bytes with its terminator.
        EXPECT_LE(std::strlen(buffer) + 1, 55u);
        EXPECT_EQ(line.ModelUsesReflection(m), usesReflection[m]) << m;
    }
    // For a number outside 0 to 9 the buffer is not written at all, so a caller that passes an
    // uninitialised one would read garbage.
    char untouched[8] = "keep";
    line.GetModelName(10, untouched);
    EXPECT_STREQ(untouched, "keep");
    line.GetModelName(-1, untouched);
    EXPECT_STREQ(untouched, "keep");
    // Unknown model numbers count as using reflection.
    EXPECT_TRUE(line.ModelUsesReflection(10));
    EXPECT_TRUE(line.ModelUsesReflection(-1));

    const struct {
        int holder;
        const char* name;
        bool corrugated;
        bool freeSpace;
    } holders[] = {{0, "Coax/TEM", false, false},
                   {1, "Waveguide", false, false},
                   {2, "Freespace", false, true},
                   {3, "Corrugated Circular Waveguide", true, false},
                   {4, "Unsupported Holder Type", false, false},
                   {-1, "Unsupported Holder Type", false, false}};
    // Holder numbers without a name of their own get the fallback text, and both holder predicates
    // answer false for them.
    for (const auto& h : holders) {
        line.holder.holderType = h.holder;
        EXPECT_EQ(line.GetHolderTypeName(), h.name);
        EXPECT_EQ(line.holder.IsCorrugatedWaveguideHolder(), h.corrugated);
        EXPECT_EQ(line.holder.IsFreeSpaceHolder(), h.freeSpace);
    }

    const struct {
        const char* text;
        int shape;
    } shapes[] = {{"Minimum", 3}, {"Normal", 2}, {"Wide", 1}, {"Maximun", 0},
                  {"Maximum", 3}, {"", 3},       {"wide", 3}};
    // The comparison is exact, and text that is not recognised gives 3, the same as "Minimum". So
    // "wide" yields 3 where "Wide" yields 1.
    for (const auto& s : shapes) {
        EXPECT_EQ(line.GateShapeFromText(s.text), s.shape) << s.text;
    }
}

TEST(LineModules, IdentifierTextsSwitchTheModuleFeatures) {
    const struct {
        const char* clsid;
        bool m5f6a, m6e, dalqmod, trekmod, m6f;
    } cases[] = {
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5F}", true, false, false, false, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}", true, false, false, false, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}", false, true, false, false, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}", false, false, true, false, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}", false, false, false, true, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6F}", false, false, false, false, true},
        // Osselmod and texts that only resemble an identifier match nothing.
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}", false, false, false, false, false},
        {"{f6c91e5e-eff4-11d2-9508-e759f1224f5d}", false, false, false, false, false},
        {"", false, false, false, false, false},
        // A plain substring search: surrounding text does not matter.
        {"module F6C91E5E-EFF4-11D2-9508-E759F1224F5D here", false, false, false, true, false},
    };
    // Every predicate is asked about every text, so an identifier that switched on a second
    // feature would fail too. The identifiers ending in 5F and 6A share one predicate.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clsid);
        EXPECT_EQ(CLine::ClsidIsModule5F6A(c.clsid), c.m5f6a);
        EXPECT_EQ(CLine::ClsidIsModule6E(c.clsid), c.m6e);
        EXPECT_EQ(CLine::ClsidIsDalqmod(c.clsid), c.dalqmod);
        EXPECT_EQ(CLine::ClsidIsTrekmod(c.clsid), c.trekmod);
        EXPECT_EQ(CLine::ClsidIsModule6F(c.clsid), c.m6f);
    }
    CLine line; // no document: no module selected
    // With no host set, the member forms must still answer, and they answer false.
    EXPECT_FALSE(line.IsModule5F6A());
    EXPECT_FALSE(line.IsModule6E());
    EXPECT_FALSE(line.IsDalqmodModule());
    EXPECT_FALSE(line.IsTrekmodModule());
    EXPECT_FALSE(line.IsModule6F());
}

// There are two ways to take over settings. CopySettingsFrom leaves the target's description and
// channel number alone, while assignment replaces them; neither changes the target's instrument.
TEST(LineCopy, CopyTakesEverySettingButNotTheInstrumentOrTheDialogs) {
    CLine source;
    source.sweep.numPoints = 3;
    source.options.model = POLY_UE;
    source.sweep.startUnit = "KHz";
    source.holder.cutoffUnit = "MHz";
    source.holder.holderType = WAVEGUIDE;
    source.calibration.gatedCalArmed = true;
    source.calibration.calSetName = "Cal Set :3";
    source.description = "source";
    source.channelNumber = 4;
    source.calibration.errorTermKind = ERROR_TERMS_TWO_PORT;
    source.carried.reservedInt = 77;
    source.carried.reservedDouble2 = 0.5;
    std::strcpy(source.analyzer.instrumentId, "T4417W,123");
    // This byte lies far beyond the terminator of the ten-character text. A copy that stopped at
    // the end of the string would lose it, and the comparison of all 200 bytes below would fail.
    source.analyzer.instrumentId[199] = 'z';
    source.measured.s21.SetSize(3);
    source.measured.s21[2] = CComplex(0.25, -0.5);
    // The array's length is unrelated to numPoints, which is 3 here. Only the last of its 1601
    // entries is given a value, so a copy cut short at the sweep's size is noticed.
    source.calibration.errorTerms[11].SetSize(1601);
    source.calibration.errorTerms[11][1600] = CComplex(1.0, 2.0);
    source.standards.keptEmpty.s12.Add(CComplex(3.0, 4.0));
    source.results.calcReverse.s22.Add(CComplex(5.0, 6.0));
    source.sweep.frequencyList.Add(1e9);
    source.sweep.frequencyList.Add(2e9);
    auto sourceMeas = FakeMeas::create();
    auto activeMeas = FakeMeas::create();
    source.instrument = sourceMeas.get();

    CLine fresh;
    fresh.description = "mine";
    fresh.channelNumber = 2;
    // The target starts with more points than the source, so the copy has to shrink the array to 3
    // and not merely overwrite its first entries.
    fresh.measured.s21.SetSize(51);
    fresh.CopySettingsFrom(source);
    EXPECT_EQ(fresh.description, "mine");
    EXPECT_EQ(fresh.channelNumber, 2);
    EXPECT_EQ(fresh.sweep.numPoints, 3);
    EXPECT_EQ(fresh.options.model, POLY_UE);
    EXPECT_EQ(fresh.sweep.startUnit, "KHz");
    EXPECT_EQ(fresh.holder.cutoffUnit, "MHz");
    EXPECT_EQ(fresh.holder.holderType, WAVEGUIDE);
    EXPECT_TRUE(fresh.calibration.gatedCalArmed);
    EXPECT_EQ(fresh.calibration.calSetName, "Cal Set :3");
    EXPECT_EQ(fresh.calibration.errorTermKind, ERROR_TERMS_TWO_PORT);
    EXPECT_EQ(fresh.carried.reservedInt, 77);
    EXPECT_EQ(fresh.carried.reservedDouble2, 0.5);
    EXPECT_EQ(std::memcmp(fresh.analyzer.instrumentId, source.analyzer.instrumentId, 200), 0);
    ASSERT_EQ(fresh.measured.s21.GetSize(), 3);
    EXPECT_EQ(fresh.measured.s21[2].im, -0.5);
    ASSERT_EQ(fresh.calibration.errorTerms[11].GetSize(), 1601);
    EXPECT_EQ(fresh.calibration.errorTerms[11][1600].im, 2.0);
    ASSERT_EQ(fresh.standards.keptEmpty.s12.GetSize(), 1);
    EXPECT_EQ(fresh.standards.keptEmpty.s12[0].re, 3.0);
    ASSERT_EQ(fresh.results.calcReverse.s22.GetSize(), 1);
    ASSERT_EQ(fresh.sweep.frequencyList.GetSize(), 2);
    EXPECT_EQ(fresh.sweep.frequencyList[1], 2e9);
    // A copy is not the active channel: it must not drive the source's instrument.
    EXPECT_EQ(fresh.instrument, nullptr);
    EXPECT_EQ(fresh.statusDialog, nullptr);

    // The active channel taking settings keeps its own instrument.
    CLine active;
    active.instrument = activeMeas.get();
    // Plain assignment also brings over the name and number, yet must leave the instrument that
    // was set just before.
    active = source;
    EXPECT_EQ(active.instrument, activeMeas.get());
    EXPECT_EQ(active.description, "source");
    EXPECT_EQ(active.channelNumber, 4);

    // Copying neither calls nor holds on to either instrument.
    EXPECT_TRUE(sourceMeas->calls().empty());
    EXPECT_TRUE(activeMeas->calls().empty());

    // The copy owns its arrays.
    source.measured.s21[2] = CComplex(9.0, 9.0);
    // The source was changed to 9.0 after the copy, so 0.25 shows that the two channels do not
    // share storage.
    EXPECT_EQ(fresh.measured.s21[2].re, 0.25);
}

TEST(LineArrays, KeepStandardsAndResizeMeasuredArrays) {
    CLine line;
    // This list and the next hold their arrays in the same order, so one index pairs each standard
    // with the place it is kept.
    CData* standards[] = {&line.standards.plate.s11, &line.standards.plate.s21,
                          &line.standards.plate.s12, &line.standards.plate.s22,
                          &line.standards.empty.s11, &line.standards.empty.s21,
                          &line.standards.empty.s12, &line.standards.empty.s22};
    CData* kept[] = {&line.standards.keptPlate.s11, &line.standards.keptPlate.s21,
                     &line.standards.keptPlate.s12, &line.standards.keptPlate.s22,
                     &line.standards.keptEmpty.s11, &line.standards.keptEmpty.s21,
                     &line.standards.keptEmpty.s12, &line.standards.keptEmpty.s22};
    for (int i = 0; i < 8; ++i) {
        // Each standard gets its own value, 1 to 8, so a pair that was crossed over shows up. The
        // kept arrays begin with five entries, and a size of 1 afterwards proves that they were
        // replaced, not appended to.
        standards[i]->Add(CComplex(i + 1.0, -(i + 1.0)));
        kept[i]->SetSize(5);
    }
    line.KeepCalStandards();
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(kept[i]->GetSize(), 1) << i;
        EXPECT_EQ((*kept[i])[0].re, i + 1.0) << i;
    }
    line.sweep.numPoints = 201;
    line.ResizeMeasuredArrays();
    EXPECT_EQ(line.measured.s11.GetSize(), 201);
    EXPECT_EQ(line.measured.s21.GetSize(), 201);
    EXPECT_EQ(line.measured.s12.GetSize(), 201);
    EXPECT_EQ(line.measured.s22.GetSize(), 201);
    // Entries created by the resize are zero, checked here at the last index of 201 points.
    EXPECT_EQ(line.measured.s22[200].re, 0.0);
    line.sweep.numPoints = -5; // never a size: empty instead of an exception
    line.ResizeMeasuredArrays();
    EXPECT_EQ(line.measured.s11.GetSize(), 0);
}

TEST(LineModules, MemberTestsReadTheHostsSelectedModule) {
    // Declared before the channel so that it is destroyed after it: the channel holds only a
    // pointer to its host.
    TestLineHost host;
    CLine line;
    line.SetHost(&host);
    const struct {
        const char* clsid;
        bool m5f6a, m6e, dalqmod, trekmod, m6f;
    } cases[] = {
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}", true, false, false, false, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}", false, true, false, false, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}", false, false, true, false, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}", false, false, false, true, false},
        {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6F}", false, false, false, false, true},
        {"", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clsid);
        // Only the host's text changes between rows and the channel is not told, so the member
        // tests must ask the host again on each call; a remembered answer would fail from the
        // second row on.
        host.clsid = c.clsid;
        EXPECT_EQ(line.IsModule5F6A(), c.m5f6a);
        EXPECT_EQ(line.IsModule6E(), c.m6e);
        EXPECT_EQ(line.IsDalqmodModule(), c.dalqmod);
        EXPECT_EQ(line.IsTrekmodModule(), c.trekmod);
        EXPECT_EQ(line.IsModule6F(), c.m6f);
    }
}
