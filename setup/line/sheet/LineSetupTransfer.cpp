#include "setup/line/sheet/LineSetupTransfer.h"

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"
#include "setup/line/sheet/LineSetup.h"

#include <cstring>

namespace {
constexpr const char* kSetupChanged = "The setup has been changed by the instrument.";

bool HasListMode(const CLine& line) {
    IMeas* meas = line.instrument;
    return !(meas && meas->HasListMode() == 1);
}
} // namespace

bool LineSupportsIfbwAndPower(const CLine& line) {
    if (line.IsModule5F6A() || line.IsModule6E()) {
        return true;
    }
    const char* id = line.analyzer.instrumentId;
    return line.IsTrekmodModule() && !std::strstr(id, "T4417W") && !std::strstr(id, "T4428W");
}

void CopyLineToSetupSheet(const CLine& line, CLineSetup& sheet) {
    LineSetupSettings& s = sheet.settings;
    const LineSweep& sweep = line.sweep;
    const SampleHolder& holder = line.holder;
    const ModelOptions& options = line.options;
    const Corrections& corrections = line.corrections;
    s.stopValue = sweep.stopFrequency;
    s.startValue = sweep.startFrequency;
    s.startUnit = CSetup::UnitText(sweep.startUnit);
    s.stopUnit = CSetup::UnitText(sweep.stopUnit);
    s.numPoints = sweep.numPoints;
    s.logSweepAllowed = HasListMode(line);
    s.sweepType = s.logSweepAllowed ? sweep.sweepType : 0;
    s.averageCount = sweep.averageCount;
    s.ifBandwidth = sweep.ifBandwidth;
    s.sourcePower = sweep.sourcePower;
    s.ifbwPowerSupported = !line.instrument || LineSupportsIfbwAndPower(line);
    s.port1 = sweep.port1;
    s.port2 = sweep.port2;
    s.portCount = line.Host().PortCount();

    s.model = options.model;
    s.verifyEstimate = options.verifyEstimate != 0;
    s.showStatistics = options.showFitStatistics != 0;
    s.orderChoice = options.polynomialOrder;
    s.precisionUnavailable = options.forwardOnly != 0;
    s.showWhen = options.showSetupOnMeasure != 0;

    s.holderKind = holder.holderType;
    s.lengthUnit = holder.lengthUnit;
    s.holderLength = holder.holderLength;
    s.thickness = holder.sampleThickness;
    s.distance = holder.distanceToSample;
    s.cutoffValue = holder.cutoffFrequency;
    s.cutoffUnit = holder.cutoffUnit;
    s.adjustDistance = corrections.adjustDistance;
    s.deembed = corrections.deembed != 0;
    s.port1EpsReal = holder.port1EpsReal;
    s.port1EpsImag = holder.port1EpsImag;
    s.port1Thickness = holder.port1Thickness;
    s.port2Thickness = holder.port2Thickness;
    s.port2EpsImag = holder.port2EpsImag;
    s.port2EpsReal = holder.port2EpsReal;
    s.stack = {holder.backingThickness,    holder.backingEpsImag,    holder.backingEpsReal,
               holder.dielectricThickness, holder.dielectricEpsImag, holder.dielectricEpsReal};

    s.correctionOn = corrections.airGapCorrection != 0;
    s.conductorInner = holder.conductorInnerDiameter;
    s.conductorOuter = holder.conductorOuterDiameter;
    s.sampleInner = holder.sampleInnerDiameter;
    s.sampleOuter = holder.sampleOuterDiameter;
    s.coaxUnit = holder.diameterUnit;
    s.sampleWidth = holder.sampleWidth;
    s.waveguideWidth = holder.waveguideWidth;
    s.waveguideUnit = holder.widthUnit;

    s.gatingOn = corrections.gatingOn;
    s.gateCenter = corrections.gatingCenter;
    s.gateSpan = corrections.gatingSpan;
    s.gateShape = corrections.gatingShape;
    sheet.BuildPages();
}

bool ApplySetupSheetToLine(CLine& line, LineSetupSettings& s) {
    LineSweep& sweep = line.sweep;
    SampleHolder& holder = line.holder;
    ModelOptions& options = line.options;
    Corrections& corrections = line.corrections;
    const double oldHolderLength = holder.holderLength;
    if (s.waveguideUnit != holder.widthUnit) {
        s.instrumentSettingsChanged = true;
    }

    options.polynomialOrder = s.orderChoice;
    corrections.adjustDistance = s.adjustDistance;
    options.showSetupOnMeasure = s.showWhen ? 1 : 0;
    sweep.ifBandwidth = s.ifBandwidth;
    sweep.sourcePower = s.sourcePower;
    sweep.port1 = s.port1;
    sweep.port2 = s.port2;
    corrections.deembed = s.deembed ? 1 : 0;
    holder.port1EpsReal = s.port1EpsReal;
    holder.port1EpsImag = s.port1EpsImag;
    holder.port1Thickness = s.port1Thickness;
    holder.port2Thickness = s.port2Thickness;
    holder.port2EpsImag = s.port2EpsImag;
    holder.port2EpsReal = s.port2EpsReal;
    holder.backingThickness = s.stack.backingThickness;
    holder.backingEpsImag = s.stack.backingEpsImag;
    holder.backingEpsReal = s.stack.backingEpsReal;
    holder.dielectricThickness = s.stack.dielectricThickness;
    holder.dielectricEpsImag = s.stack.dielectricEpsImag;
    holder.dielectricEpsReal = s.stack.dielectricEpsReal;
    options.verifyEstimate = s.verifyEstimate ? 1 : 0;
    options.showFitStatistics = s.showStatistics ? 1 : 0;
    line.lastSetupPage = s.lastActivePage;
    sweep.stopFrequency = s.stopValue;
    sweep.startFrequency = s.startValue;
    sweep.startUnit = s.startUnit;
    sweep.stopUnit = s.stopUnit;
    sweep.numPoints = s.numPoints;
    sweep.sweepType = s.sweepType;
    sweep.averageCount = s.averageCount;
    corrections.airGapCorrection = s.correctionOn ? 1 : 0;
    holder.conductorInnerDiameter = s.conductorInner;
    holder.conductorOuterDiameter = s.conductorOuter;
    holder.sampleInnerDiameter = s.sampleInner;
    holder.sampleOuterDiameter = s.sampleOuter;
    holder.diameterUnit = s.coaxUnit;
    holder.sampleWidth = s.sampleWidth;
    holder.waveguideWidth = s.waveguideWidth;
    holder.widthUnit = s.waveguideUnit;
    holder.holderType = s.holderKind;
    holder.lengthUnit = s.lengthUnit;
    holder.holderLength = s.holderLength;
    holder.sampleThickness = s.thickness;
    holder.distanceToSample = s.distance;
    holder.cutoffFrequency = s.cutoffValue;
    holder.cutoffUnit = s.cutoffUnit;
    options.model = s.model;
    corrections.gatingOn = s.gatingOn;
    corrections.gatingCenter = s.gateCenter;
    corrections.gatingSpan = s.gateSpan;
    corrections.gatingShape = s.gateShape;

    if (holder.holderType == 2) {
        corrections.airGapCorrection = 0; // no air gap in free space
    }
    if (holder.holderLength != oldHolderLength) {
        line.calibration.calibratedAtFixture = false;
        line.calibration.gatedCalArmed = false;
    }
    bool setUp = true;
    if (s.instrumentSettingsChanged) {
        line.BuildFrequencyList();
        line.calibration.calibratedAtFixture = false;
        line.calibration.gatedCalArmed = false;
        velloran::op::Operator& op = velloran::op::Current();
        op.BeginWaitCursor();
        const bool withAnalyzer = line.instrument != nullptr;
        if (withAnalyzer) {
            line.ShowStatus("Setting up instrument.", line.analyzer.instrumentId);
        }
        setUp = line.SetupInstrument();
        // Without an analyzer there is nothing to read back: the channel's sweep stands.
        if (withAnalyzer && setUp) {
            line.VerifyInstrumentSettings(kSetupChanged, true, false);
        }
        if (withAnalyzer) {
            line.CloseStatusDialog();
        }
        op.EndWaitCursor();
        s.instrumentSettingsChanged = false;
    }
    line.SelectModelParameterOnInstrument();
    return setUp;
}
