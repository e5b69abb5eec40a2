#include "app/document/TamrixDoc.h"
#include "engine/line/Line.h"
#include "instruments/fake/FakeMeas.h"
#include "platform/ui/core/Profile.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using velloran::instruments::FakeMeas;

TEST(LineDefaults, NewChannelHoldsTheDocumentedSettings) {
    CLine line;
    EXPECT_EQ(line.numPoints, 51);
    EXPECT_EQ(line.startFrequency, 100.0);
    EXPECT_EQ(line.startUnit, "MHz");
    EXPECT_EQ(line.stopFrequency, 20.0);
    EXPECT_EQ(line.stopUnit, "GHz");
    EXPECT_EQ(line.sweepType, LINEAR_SWEEP);
    EXPECT_EQ(line.model, NRW);
    EXPECT_EQ(line.holderType, COAX);
    EXPECT_EQ(line.lengthUnit, MM);
    EXPECT_EQ(line.diameterUnit, MM);
    EXPECT_EQ(line.widthUnit, MM);
    EXPECT_NEAR(line.conductorInnerDiameter, 3.04, 1e-15);
    EXPECT_NEAR(line.sampleInnerDiameter, 3.04, 1e-15);
    EXPECT_EQ(line.conductorOuterDiameter, 7.0);
    EXPECT_EQ(line.sampleOuterDiameter, 7.0);
    EXPECT_EQ(line.sampleWidth, 0.0);
    EXPECT_EQ(line.waveguideWidth, 0.0);
    EXPECT_EQ(line.dielectricEpsReal, 6.89);
    EXPECT_EQ(line.dielectricEpsImag, 0.12);
    EXPECT_EQ(line.dielectricThickness, 0.0886);
    EXPECT_EQ(line.gatingSpan, 400.0);
    EXPECT_EQ(line.gatingShape, GATE_NORMAL);
    EXPECT_EQ(line.gateShape, GATE_MINIMUM);
    EXPECT_EQ(line.gateSpan, 1.0);
    EXPECT_EQ(line.tdSearchStart, 2.0);
    EXPECT_EQ(line.tdSearchStop, 6.0);
    EXPECT_EQ(line.tdGateStart, -6.0);
    EXPECT_EQ(line.measuredModel, -1);
    EXPECT_EQ(line.lastSetupPage, -1);
    EXPECT_EQ(line.ifBandwidth, -1.0);
    EXPECT_EQ(line.sourcePower, -100.0);
    EXPECT_TRUE(line.fitPermeability);
    EXPECT_TRUE(line.checkCalibration);
    EXPECT_EQ(line.showSetupOnMeasure, 1);
    EXPECT_EQ(line.showFitStatistics, 1);
    EXPECT_EQ(line.averageOnly, 1);
    EXPECT_EQ(line.forwardOnly, 0);
    EXPECT_EQ(line.verifyEstimate, 0);
    EXPECT_FALSE(line.estimateVerified);
    EXPECT_EQ(line.portCorrectionLength, 2);
    EXPECT_EQ(line.port1, 1);
    EXPECT_EQ(line.port2, 2);
    EXPECT_EQ(line.port1EpsReal, 1.0);
    EXPECT_EQ(line.port2EpsReal, 1.0);
    EXPECT_EQ(line.backingEpsReal, 1.0);
    EXPECT_EQ(line.analyzerMinFrequency, 10000.0);
    EXPECT_EQ(line.analyzerMaxFrequency, 2.0e16);
    EXPECT_EQ(line.analyzerMinPoints, 1);
    EXPECT_EQ(line.analyzerMaxPoints, 32001);
    EXPECT_EQ(line.estimateEpsReal, 1.0);
    EXPECT_EQ(line.estimateEpsImag, 0.0);
    EXPECT_EQ(line.estimateMuReal, 1.0);
    EXPECT_EQ(line.estimateMuImag, 0.0);
    EXPECT_EQ(line.reservedDouble4, 40.0);
    EXPECT_EQ(line.reservedDouble5, 90.0);
    EXPECT_EQ(line.reservedDouble6, 40.0);
    EXPECT_EQ(line.speedOfLight, 299792458.0);
    EXPECT_EQ(line.mu0, 1.256637061435916e-06);
    EXPECT_EQ(line.eps0, 8.8541878176204e-12);
    EXPECT_EQ(line.airVelocityFactor, 0.9996756578651);
    EXPECT_EQ(line.errorTermKind, ERROR_TERMS_NONE);
    EXPECT_EQ(line.instrument, nullptr);
    EXPECT_EQ(line.document, nullptr);
    EXPECT_EQ(line.statusDialog, nullptr);
    EXPECT_EQ(line.fitProgressDialog, nullptr);
    EXPECT_EQ(line.measuredS11.GetSize(), 0);
    EXPECT_EQ(line.frequencyList.GetSize(), 0);
    EXPECT_STREQ(line.instrumentId, "");
    EXPECT_EQ(line.description, "");
    EXPECT_EQ(line.channelNumber, 0);
}

TEST(LineUnits, LengthFactorsAreTheNearestDoubles) {
    // Published factors: 1/39.37 m per inch and 1/39370 m per mil, each as its own double.
    EXPECT_EQ(GetLengthFactor(INCH), 0.025400050800101603);
    EXPECT_EQ(GetLengthFactor(MIL), 2.54000508001016e-05);
    EXPECT_NE(GetLengthFactor(MIL), GetLengthFactor(INCH) / 1000.0);
    EXPECT_EQ(GetLengthFactor(CM), 0.01);
    EXPECT_EQ(GetLengthFactor(MM), 0.001);
    EXPECT_EQ(GetLengthFactor(4), 1.0);
    EXPECT_EQ(GetLengthFactor(-1), 1.0);
    EXPECT_EQ(GetLengthFactor(99), 1.0);
}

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
        double v = c.hz;
        EXPECT_EQ(ScaleFrequency(v), c.unit) << c.hz;
        EXPECT_EQ(v, c.value) << c.hz;
    }
}

TEST(LineUnits, LengthGettersConvertEachFieldByItsUnit) {
    CLine line;
    line.lengthUnit = INCH;
    line.diameterUnit = CM;
    line.widthUnit = MIL;
    line.sampleThickness = 2.0;
    line.backingThickness = 1.0;
    line.dielectricThickness = 0.5;
    line.holderLength = 4.0;
    line.distanceToSample = 0.25;
    line.port1Thickness = 0.125;
    line.port2Thickness = 0.375;
    line.conductorOuterDiameter = 0.7;
    line.sampleInnerDiameter = 0.304;
    line.waveguideWidth = 400.0;
    line.sampleWidth = 390.0;
    const double inch = 1.0 / 39.37;
    EXPECT_EQ(line.GetSampleThicknessM(), 2.0 * inch);
    EXPECT_EQ(line.GetSampleAndBackingThicknessM(), 3.0 * inch);
    EXPECT_EQ(line.GetStackThicknessM(), 3.5 * inch);
    EXPECT_EQ(line.GetHolderLengthM(), 4.0 * inch);
    EXPECT_EQ(line.GetDistanceToSampleM(), 0.25 * inch);
    EXPECT_EQ(line.GetPort1ThicknessM(), 0.125 * inch);
    EXPECT_EQ(line.GetPort2ThicknessM(), 0.375 * inch);
    EXPECT_EQ(line.GetBackingThicknessM(), 1.0 * inch);
    EXPECT_EQ(line.GetDielectricThicknessM(), 0.5 * inch);
    EXPECT_EQ(line.GetConductorOuterDiameterM(), 0.7 * 0.01);
    EXPECT_EQ(line.GetSampleInnerDiameterM(), 0.304 * 0.01);
    EXPECT_EQ(line.GetWaveguideWidthM(), 400.0 / 39370.0);
    EXPECT_EQ(line.GetSampleWidthM(), 390.0 / 39370.0);
    line.cutoffFrequency = 6.557;
    EXPECT_EQ(line.GetCutoffFrequencyHz(), 6.557 * 1e9);
    line.cutoffUnit = "MHz";
    EXPECT_EQ(line.GetCutoffFrequencyHz(), 6.557 * 1e6);
}

TEST(LineClamps, PointsAndFrequenciesStayInsideTheAnalyzerRange) {
    CLine line;
    line.analyzerMinPoints = 3;
    line.analyzerMaxPoints = 32001;
    line.numPoints = 40000;
    EXPECT_EQ(line.ClampNumPoints(), 32001);
    line.numPoints = 2;
    EXPECT_EQ(line.ClampNumPoints(), 3);
    EXPECT_EQ(line.numPoints, 3);

    line.analyzerMinFrequency = 300e3;
    line.analyzerMaxFrequency = 20e9;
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
        line.startFrequency = c.start;
        line.startUnit = c.startUnit;
        EXPECT_EQ(line.ClampStartFrequency(), c.wantHz) << c.start << c.startUnit;
        EXPECT_EQ(line.startFrequency, c.wantValue);
        EXPECT_EQ(line.startUnit, c.wantUnit);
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
        line.stopFrequency = c.stop;
        line.stopUnit = c.stopUnit;
        EXPECT_EQ(line.ClampStopFrequency(), c.wantHz) << c.stop << c.stopUnit;
        EXPECT_EQ(line.stopFrequency, c.wantValue);
        EXPECT_EQ(line.stopUnit, c.wantUnit);
    }
    line.SetStartFrequency(2.5e6);
    EXPECT_EQ(line.startFrequency, 2.5);
    EXPECT_EQ(line.startUnit, "MHz");
    line.SetStopFrequency(18e9);
    EXPECT_EQ(line.stopFrequency, 18.0);
    EXPECT_EQ(line.stopUnit, "GHz");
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
    const bool usesReflection[] = {true,  true,  true, false, false,
                                   false, false, true, false, false};
    for (int m = 0; m < 10; ++m) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        line.GetModelName(m, buffer);
        EXPECT_STREQ(buffer, names[m]);
        EXPECT_LE(std::strlen(buffer) + 1, 55u);
        EXPECT_EQ(line.ModelUsesReflection(m), usesReflection[m]) << m;
    }
    char untouched[8] = "keep";
    line.GetModelName(10, untouched);
    EXPECT_STREQ(untouched, "keep");
    line.GetModelName(-1, untouched);
    EXPECT_STREQ(untouched, "keep");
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
    for (const auto& h : holders) {
        line.holderType = h.holder;
        EXPECT_EQ(line.GetHolderTypeName(), h.name);
        EXPECT_EQ(line.IsCorrugatedWaveguideHolder(), h.corrugated);
        EXPECT_EQ(line.IsFreeSpaceHolder(), h.freeSpace);
    }

    const struct {
        const char* text;
        int shape;
    } shapes[] = {{"Minimum", 3}, {"Normal", 2}, {"Wide", 1}, {"Maximun", 0},
                  {"Maximum", 3}, {"", 3},       {"wide", 3}};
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clsid);
        EXPECT_EQ(CLine::ClsidIsModule5F6A(c.clsid), c.m5f6a);
        EXPECT_EQ(CLine::ClsidIsModule6E(c.clsid), c.m6e);
        EXPECT_EQ(CLine::ClsidIsDalqmod(c.clsid), c.dalqmod);
        EXPECT_EQ(CLine::ClsidIsTrekmod(c.clsid), c.trekmod);
        EXPECT_EQ(CLine::ClsidIsModule6F(c.clsid), c.m6f);
    }
    CLine line; // no document: no module selected
    EXPECT_FALSE(line.IsModule5F6A());
    EXPECT_FALSE(line.IsModule6E());
    EXPECT_FALSE(line.IsDalqmodModule());
    EXPECT_FALSE(line.IsTrekmodModule());
    EXPECT_FALSE(line.IsModule6F());
}

TEST(LineCopy, CopyTakesEverySettingButNotTheInstrumentOrTheDialogs) {
    CLine source;
    source.numPoints = 3;
    source.model = POLY_UE;
    source.startUnit = "KHz";
    source.cutoffUnit = "MHz";
    source.holderType = WAVEGUIDE;
    source.gatedCalArmed = true;
    source.calSetName = "Cal Set :3";
    source.description = "source";
    source.channelNumber = 4;
    source.errorTermKind = ERROR_TERMS_TWO_PORT;
    source.reservedInt = 77;
    source.reservedDouble2 = 0.5;
    std::strcpy(source.instrumentId, "T4417W,123");
    source.instrumentId[199] = 'z';
    source.measuredS21.SetSize(3);
    source.measuredS21[2] = CComplex(0.25, -0.5);
    source.errorTerms[11].SetSize(1601);
    source.errorTerms[11][1600] = CComplex(1.0, 2.0);
    source.keptEmptyS12.Add(CComplex(3.0, 4.0));
    source.calcS22Reverse.Add(CComplex(5.0, 6.0));
    source.frequencyList.Add(1e9);
    source.frequencyList.Add(2e9);
    auto sourceMeas = FakeMeas::create();
    auto activeMeas = FakeMeas::create();
    source.instrument = sourceMeas.get();

    CLine fresh;
    fresh.description = "mine";
    fresh.channelNumber = 2;
    fresh.measuredS21.SetSize(51);
    fresh.CopySettingsFrom(source);
    EXPECT_EQ(fresh.description, "mine");
    EXPECT_EQ(fresh.channelNumber, 2);
    EXPECT_EQ(fresh.numPoints, 3);
    EXPECT_EQ(fresh.model, POLY_UE);
    EXPECT_EQ(fresh.startUnit, "KHz");
    EXPECT_EQ(fresh.cutoffUnit, "MHz");
    EXPECT_EQ(fresh.holderType, WAVEGUIDE);
    EXPECT_TRUE(fresh.gatedCalArmed);
    EXPECT_EQ(fresh.calSetName, "Cal Set :3");
    EXPECT_EQ(fresh.errorTermKind, ERROR_TERMS_TWO_PORT);
    EXPECT_EQ(fresh.reservedInt, 77);
    EXPECT_EQ(fresh.reservedDouble2, 0.5);
    EXPECT_EQ(std::memcmp(fresh.instrumentId, source.instrumentId, 200), 0);
    ASSERT_EQ(fresh.measuredS21.GetSize(), 3);
    EXPECT_EQ(fresh.measuredS21[2].im, -0.5);
    ASSERT_EQ(fresh.errorTerms[11].GetSize(), 1601);
    EXPECT_EQ(fresh.errorTerms[11][1600].im, 2.0);
    ASSERT_EQ(fresh.keptEmptyS12.GetSize(), 1);
    EXPECT_EQ(fresh.keptEmptyS12[0].re, 3.0);
    ASSERT_EQ(fresh.calcS22Reverse.GetSize(), 1);
    ASSERT_EQ(fresh.frequencyList.GetSize(), 2);
    EXPECT_EQ(fresh.frequencyList[1], 2e9);
    // A copy is not the active channel: it must not drive the source's instrument.
    EXPECT_EQ(fresh.instrument, nullptr);
    EXPECT_EQ(fresh.statusDialog, nullptr);

    // The active channel taking settings keeps its own instrument.
    CLine active;
    active.instrument = activeMeas.get();
    active.CopyFrom(source);
    EXPECT_EQ(active.instrument, activeMeas.get());
    EXPECT_EQ(active.description, "source");
    EXPECT_EQ(active.channelNumber, 4);

    // Copying neither calls nor holds on to either instrument.
    EXPECT_TRUE(sourceMeas->calls().empty());
    EXPECT_TRUE(activeMeas->calls().empty());

    // The copy owns its arrays.
    source.measuredS21[2] = CComplex(9.0, 9.0);
    EXPECT_EQ(fresh.measuredS21[2].re, 0.25);
}

TEST(LineArrays, KeepStandardsAndResizeMeasuredArrays) {
    CLine line;
    CData* standards[] = {&line.plateS11, &line.plateS21, &line.plateS12, &line.plateS22,
                          &line.emptyS11, &line.emptyS21, &line.emptyS12, &line.emptyS22};
    CData* kept[] = {&line.keptPlateS11, &line.keptPlateS21, &line.keptPlateS12,
                     &line.keptPlateS22, &line.keptEmptyS11, &line.keptEmptyS21,
                     &line.keptEmptyS12, &line.keptEmptyS22};
    for (int i = 0; i < 8; ++i) {
        standards[i]->Add(CComplex(i + 1.0, -(i + 1.0)));
        kept[i]->SetSize(5);
    }
    line.KeepCalStandards();
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(kept[i]->GetSize(), 1) << i;
        EXPECT_EQ((*kept[i])[0].re, i + 1.0) << i;
    }
    line.numPoints = 201;
    line.ResizeMeasuredArrays();
    EXPECT_EQ(line.measuredS11.GetSize(), 201);
    EXPECT_EQ(line.measuredS21.GetSize(), 201);
    EXPECT_EQ(line.measuredS12.GetSize(), 201);
    EXPECT_EQ(line.measuredS22.GetSize(), 201);
    EXPECT_EQ(line.measuredS22[200].re, 0.0);
    line.numPoints = -5; // never a size: empty instead of an exception
    line.ResizeMeasuredArrays();
    EXPECT_EQ(line.measuredS11.GetSize(), 0);
}

TEST(LineModules, MemberTestsReadTheDocumentsSelectedModule) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("velloran-line-modules-" + std::to_string(std::random_device{}()));
    {
        velloran::ui::MemoryProfile profile;
        CTamrixDoc doc(profile, velloran::registry::Store(dir / "registry.txt"));
        CLine line;
        line.SetDocument(&doc);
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
            std::strcpy(doc.instrumentClsid, c.clsid);
            EXPECT_EQ(line.IsModule5F6A(), c.m5f6a);
            EXPECT_EQ(line.IsModule6E(), c.m6e);
            EXPECT_EQ(line.IsDalqmodModule(), c.dalqmod);
            EXPECT_EQ(line.IsTrekmodModule(), c.trekmod);
            EXPECT_EQ(line.IsModule6F(), c.m6f);
        }
        // A text that fills the whole buffer without a terminator is read to its end only.
        std::memset(doc.instrumentClsid, 'A', sizeof doc.instrumentClsid);
        const char* tail = "F6C91E5E-EFF4-11D2-9508-E759F1224F5D";
        std::memcpy(doc.instrumentClsid + sizeof doc.instrumentClsid - std::strlen(tail), tail,
                    std::strlen(tail));
        EXPECT_TRUE(line.IsTrekmodModule());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
