#include "engine/line/Line.h"

#include <cstring>

namespace {
// First row of the built-in band table: the 7.0 mm coaxial line, in metres. The defaults are
// derived from it as the band table does (metres times 1000).
constexpr double kCoax7mmInner = 0.00304;
constexpr double kCoax7mmOuter = 0.007;
constexpr double kCoax7mmWaveguideHeight = 0.0;
} // namespace

CLine::CLine()
    : ifBandwidth(-1.0), sourcePower(-100.0), uploadCalSetSilently(false), fitPermeability(true),
      showSetupOnMeasure(1), fitProgressDialog(nullptr), reservedFlag(false),
      checkCalibration(true), calibratedAtFixture(false), gatedCalArmed(false), grlCalDone(false),
      peakTimeS11(0.0), peakTimeS22(0.0), peakTimeS21(0.0), peakTimeS12(0.0), tdSearchStart(2.0),
      tdSearchStop(6.0), gateSpan(1.0), tdGateStart(-6.0), gateShape(GATE_MINIMUM),
      verifyEstimate(0), estimateVerified(false), showFitStatistics(1), lastSetupPage(-1),
      hasMeasurement(0), averageOnly(1), forwardOnly(0), instrumentId{},
      analyzerMinFrequency(10000.0), analyzerMaxFrequency(2.0e16), analyzerMinPoints(1),
      analyzerMaxPoints(32001), statusDialog(nullptr), reservedInt(0), document(nullptr),
      stopFrequency(20.0), startFrequency(100.0), numPoints(51), startUnit("MHz"), stopUnit("GHz"),
      sweepType(LINEAR_SWEEP), averageCount(1), port1(1), port2(2), airGapCorrection(0),
      conductorInnerDiameter(kCoax7mmInner * 1000.0),
      conductorOuterDiameter(kCoax7mmOuter * 1000.0), sampleInnerDiameter(kCoax7mmInner * 1000.0),
      sampleOuterDiameter(kCoax7mmOuter * 1000.0), diameterUnit(MM), holderType(COAX),
      lengthUnit(MM), holderLength(0.0), sampleThickness(0.0), distanceToSample(0.0),
      cutoffFrequency(0.0), cutoffUnit("GHz"), model(NRW), measuredModel(-1),
      sampleWidth(kCoax7mmWaveguideHeight * 1000.0),
      waveguideWidth(kCoax7mmWaveguideHeight * 1000.0), widthUnit(MM), deembed(0),
      port1EpsImag(0.0), port1EpsReal(1.0), port1Thickness(0.0), port2Thickness(0.0),
      port2EpsImag(0.0), port2EpsReal(1.0), backingEpsImag(0.0), backingEpsReal(1.0),
      dielectricEpsImag(0.12), dielectricEpsReal(6.89), backingThickness(0.0),
      dielectricThickness(0.0886), portCorrectionLength(2), portCorrection(0), instrument(nullptr),
      reservedDouble1(0.0), reservedDouble2(0.0), reservedDouble3(0.0), estimateEpsReal(1.0),
      estimateEpsImag(0.0), estimateMuReal(1.0), estimateMuImag(0.0), cutoffWavelength(0.0),
      reservedDouble4(40.0), reservedDouble5(90.0), reservedDouble6(40.0),
      speedOfLight(299792458.0), mu0(1.256637061435916e-06), eps0(8.8541878176204e-12),
      airVelocityFactor(0.9996756578651), polynomialOrder(0), adjustDistance(false),
      channelNumber(0), errorTermKind(ERROR_TERMS_NONE), selected(false), gatingOn(0),
      gatingCenter(0.0), gatingSpan(400.0), gatingShape(GATE_NORMAL) {
    measuredS11.SetSize(0);
    measuredS21.SetSize(0);
    measuredS12.SetSize(0);
    measuredS22.SetSize(0);
}

// Frees the members only: the dialogs are closed by the sequences that opened them, and the
// document and the instrument are lent.
CLine::~CLine() = default;

void CLine::CopyFrom(const CLine& s) {
    if (&s == this) {
        return;
    }
    ifBandwidth = s.ifBandwidth;
    sourcePower = s.sourcePower;
    uploadCalSetSilently = s.uploadCalSetSilently;
    fitPermeability = s.fitPermeability;
    showSetupOnMeasure = s.showSetupOnMeasure;
    reservedFlag = s.reservedFlag;
    checkCalibration = s.checkCalibration;
    workingS11.Copy(s.workingS11);
    workingS21.Copy(s.workingS21);
    workingS12.Copy(s.workingS12);
    workingS22.Copy(s.workingS22);
    calibratedAtFixture = s.calibratedAtFixture;
    gatedCalArmed = s.gatedCalArmed;
    calSetName = s.calSetName;
    for (int i = 0; i < 12; ++i) {
        errorTerms[i].Copy(s.errorTerms[i]);
    }
    grlCalDone = s.grlCalDone;
    peakTimeS11 = s.peakTimeS11;
    peakTimeS22 = s.peakTimeS22;
    peakTimeS21 = s.peakTimeS21;
    peakTimeS12 = s.peakTimeS12;
    tdSearchStart = s.tdSearchStart;
    tdSearchStop = s.tdSearchStop;
    gateSpan = s.gateSpan;
    tdGateStart = s.tdGateStart;
    gateShape = s.gateShape;
    CData* const mine[] = {
        &plateS11,
        &plateS21,
        &plateS12,
        &plateS22,
        &emptyS11,
        &emptyS21,
        &emptyS12,
        &emptyS22,
        &keptPlateS11,
        &keptPlateS21,
        &keptPlateS12,
        &keptPlateS22,
        &keptEmptyS11,
        &keptEmptyS21,
        &keptEmptyS12,
        &keptEmptyS22,
        &grlGatedEmptyS11,
        &grlGatedEmptyS22,
        &grlSourceMatchCorr1,
        &grlSourceMatchCorr2,
        &grlReflectionScale1,
        &grlReflectionScale2,
        &grlTrackingFwd,
        &grlTrackingRev,
        &grlLoadMatchFwd,
        &grlLoadMatchRev,
        &grlIsolationFwd,
        &grlIsolationRev,
        &rawS11,
        &rawS21,
        &rawS12,
        &rawS22,
        &rotatedS11,
        &rotatedS21,
        &rotatedS12,
        &rotatedS22,
        &deembeddedS11,
        &deembeddedS21,
        &deembeddedS12,
        &deembeddedS22,
        &shortBackedData,
        &arbSampleBackingData,
        &arbBackingData,
        &stackSampleBackingData,
        &stackSampleBackingDielectricData,
        &singleThicknessData,
        &doubleThicknessData,
    };
    const CData* const theirs[] = {
        &s.plateS11,
        &s.plateS21,
        &s.plateS12,
        &s.plateS22,
        &s.emptyS11,
        &s.emptyS21,
        &s.emptyS12,
        &s.emptyS22,
        &s.keptPlateS11,
        &s.keptPlateS21,
        &s.keptPlateS12,
        &s.keptPlateS22,
        &s.keptEmptyS11,
        &s.keptEmptyS21,
        &s.keptEmptyS12,
        &s.keptEmptyS22,
        &s.grlGatedEmptyS11,
        &s.grlGatedEmptyS22,
        &s.grlSourceMatchCorr1,
        &s.grlSourceMatchCorr2,
        &s.grlReflectionScale1,
        &s.grlReflectionScale2,
        &s.grlTrackingFwd,
        &s.grlTrackingRev,
        &s.grlLoadMatchFwd,
        &s.grlLoadMatchRev,
        &s.grlIsolationFwd,
        &s.grlIsolationRev,
        &s.rawS11,
        &s.rawS21,
        &s.rawS12,
        &s.rawS22,
        &s.rotatedS11,
        &s.rotatedS21,
        &s.rotatedS12,
        &s.rotatedS22,
        &s.deembeddedS11,
        &s.deembeddedS21,
        &s.deembeddedS12,
        &s.deembeddedS22,
        &s.shortBackedData,
        &s.arbSampleBackingData,
        &s.arbBackingData,
        &s.stackSampleBackingData,
        &s.stackSampleBackingDielectricData,
        &s.singleThicknessData,
        &s.doubleThicknessData,
    };
    static_assert(std::size(mine) == std::size(theirs));
    for (std::size_t i = 0; i < std::size(mine); ++i) {
        mine[i]->Copy(*theirs[i]);
    }
    verifyEstimate = s.verifyEstimate;
    estimateVerified = s.estimateVerified;
    showFitStatistics = s.showFitStatistics;
    lastSetupPage = s.lastSetupPage;
    hasMeasurement = s.hasMeasurement;
    averageOnly = s.averageOnly;
    forwardOnly = s.forwardOnly;
    std::memcpy(instrumentId, s.instrumentId, sizeof instrumentId);
    analyzerMinFrequency = s.analyzerMinFrequency;
    analyzerMaxFrequency = s.analyzerMaxFrequency;
    analyzerMinPoints = s.analyzerMinPoints;
    analyzerMaxPoints = s.analyzerMaxPoints;
    reservedInt = s.reservedInt;
    resultA.Copy(s.resultA);
    resultB.Copy(s.resultB);
    frequencyList.Copy(s.frequencyList);
    document = s.document;
    stopFrequency = s.stopFrequency;
    startFrequency = s.startFrequency;
    numPoints = s.numPoints;
    startUnit = s.startUnit;
    stopUnit = s.stopUnit;
    sweepType = s.sweepType;
    averageCount = s.averageCount;
    port1 = s.port1;
    port2 = s.port2;
    airGapCorrection = s.airGapCorrection;
    conductorInnerDiameter = s.conductorInnerDiameter;
    conductorOuterDiameter = s.conductorOuterDiameter;
    sampleInnerDiameter = s.sampleInnerDiameter;
    sampleOuterDiameter = s.sampleOuterDiameter;
    diameterUnit = s.diameterUnit;
    holderType = s.holderType;
    lengthUnit = s.lengthUnit;
    holderLength = s.holderLength;
    sampleThickness = s.sampleThickness;
    distanceToSample = s.distanceToSample;
    cutoffFrequency = s.cutoffFrequency;
    cutoffUnit = s.cutoffUnit;
    model = s.model;
    measuredModel = s.measuredModel;
    sampleWidth = s.sampleWidth;
    waveguideWidth = s.waveguideWidth;
    widthUnit = s.widthUnit;
    deembed = s.deembed;
    port1EpsImag = s.port1EpsImag;
    port1EpsReal = s.port1EpsReal;
    port1Thickness = s.port1Thickness;
    port2Thickness = s.port2Thickness;
    port2EpsImag = s.port2EpsImag;
    port2EpsReal = s.port2EpsReal;
    backingEpsImag = s.backingEpsImag;
    backingEpsReal = s.backingEpsReal;
    dielectricEpsImag = s.dielectricEpsImag;
    dielectricEpsReal = s.dielectricEpsReal;
    backingThickness = s.backingThickness;
    dielectricThickness = s.dielectricThickness;
    portCorrectionLength = s.portCorrectionLength;
    portCorrection = s.portCorrection;
    // The instrument stays with the active channel: a copy holding the same pointer could
    // drive the analyzer behind the active channel's back (or after the module is gone).
    measuredS11.Copy(s.measuredS11);
    measuredS21.Copy(s.measuredS21);
    measuredS12.Copy(s.measuredS12);
    measuredS22.Copy(s.measuredS22);
    reservedDouble1 = s.reservedDouble1;
    reservedDouble2 = s.reservedDouble2;
    reservedDouble3 = s.reservedDouble3;
    estimateEpsReal = s.estimateEpsReal;
    estimateEpsImag = s.estimateEpsImag;
    estimateMuReal = s.estimateMuReal;
    estimateMuImag = s.estimateMuImag;
    cutoffWavelength = s.cutoffWavelength;
    reservedDouble4 = s.reservedDouble4;
    reservedDouble5 = s.reservedDouble5;
    reservedDouble6 = s.reservedDouble6;
    speedOfLight = s.speedOfLight;
    mu0 = s.mu0;
    eps0 = s.eps0;
    airVelocityFactor = s.airVelocityFactor;
    polynomialOrder = s.polynomialOrder;
    CData* const mineLate[] = {
        &fittedReflectionForward,
        &fittedTransmissionForward,
        &fittedTransmissionReverse,
        &fittedReflectionReverse,
        &fittedReflection,
        &fittedTransmission,
        &calcS11,
        &calcS21,
        &calcS12,
        &calcS22,
        &calcS11Forward,
        &calcS21Forward,
        &calcS12Forward,
        &calcS22Forward,
        &calcS11Reverse,
        &calcS21Reverse,
        &calcS12Reverse,
        &calcS22Reverse,
    };
    const CData* const theirsLate[] = {
        &s.fittedReflectionForward,
        &s.fittedTransmissionForward,
        &s.fittedTransmissionReverse,
        &s.fittedReflectionReverse,
        &s.fittedReflection,
        &s.fittedTransmission,
        &s.calcS11,
        &s.calcS21,
        &s.calcS12,
        &s.calcS22,
        &s.calcS11Forward,
        &s.calcS21Forward,
        &s.calcS12Forward,
        &s.calcS22Forward,
        &s.calcS11Reverse,
        &s.calcS21Reverse,
        &s.calcS12Reverse,
        &s.calcS22Reverse,
    };
    static_assert(std::size(mineLate) == std::size(theirsLate));
    for (std::size_t i = 0; i < std::size(mineLate); ++i) {
        mineLate[i]->Copy(*theirsLate[i]);
    }
    adjustDistance = s.adjustDistance;
    description = s.description;
    channelNumber = s.channelNumber;
    errorTermKind = s.errorTermKind;
    selected = s.selected;
    gatingOn = s.gatingOn;
    gatingCenter = s.gatingCenter;
    gatingSpan = s.gatingSpan;
    gatingShape = s.gatingShape;
}

void CLine::CopySettingsFrom(const CLine& source) {
    const std::string ownDescription = description;
    const int ownNumber = channelNumber;
    CopyFrom(source);
    description = ownDescription;
    channelNumber = ownNumber;
}
