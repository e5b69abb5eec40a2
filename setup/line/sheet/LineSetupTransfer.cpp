/*
 * Moves the setting groups between a channel and its sheet. Binding copies them out, adapts them
 * to what the analyzer offers and rebuilds the pages. Applying merges them back around the fields
 * the channel keeps for itself, then drops calibration state that no longer fits and sets up the
 * analyzer if the changed flag asks for it.
 */
#include "setup/line/sheet/LineSetupTransfer.h"

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"
#include "setup/line/sheet/LineSetup.h"

#include <utility>

namespace {
constexpr const char* kSetupChanged = "The setup has been changed by the instrument.";

// A channel without an analyzer counts as having list mode, so the log sweep stays available
// offline.
bool HasListMode(const CLine& line) {
    IMeas* meas = line.instrument;
    return !(meas && meas->HasListMode() == 1);
}

// The groups as the sheet left them. What the sheet does not edit stays the channel's: the
// frequency list, the stored measurement's model, the calculation mode and the stack
// dialog's port correction may have changed while the sheet was open.
void TakeGroups(CLine& line, const LineSetupSettings& s) {
    LineSweep sweep = s.sweep;
    // The sheet's copy has an empty list, so the channel's own must be moved into it before the
    // assignment overwrites line.sweep.
    sweep.frequencyList = std::move(line.sweep.frequencyList);
    line.sweep = std::move(sweep);

    ModelOptions options = s.options;
    options.measuredModel = line.options.measuredModel;
    options.fitPermeability = line.options.fitPermeability;
    options.averageOnly = line.options.averageOnly;
    options.forwardOnly = line.options.forwardOnly;
    options.checkCalibration = line.options.checkCalibration;
    line.options = options;

    Corrections corrections = s.corrections;
    corrections.portCorrectionLength = line.corrections.portCorrectionLength;
    corrections.portCorrection = line.corrections.portCorrection;
    line.corrections = corrections;

    line.holder = s.holder;
}
} // namespace

void CopyLineToSetupSheet(const CLine& line, CLineSetup& sheet) {
    LineSetupSettings& s = sheet.settings;
    s.sweep = line.sweep;
    s.sweep.frequencyList = CFreqList();
    s.holder = line.holder;
    s.options = line.options;
    s.corrections = line.corrections;
    s.sweep.startUnit = CSetup::UnitText(s.sweep.startUnit);
    s.sweep.stopUnit = CSetup::UnitText(s.sweep.stopUnit);
    s.logSweepAllowed = HasListMode(line);
    // Corrected in the group before BuildPages, so the sweep page never shows a log sweep the
    // analyzer lacks.
    if (!s.logSweepAllowed) {
        s.sweep.sweepType = LINEAR_SWEEP;
    }
    s.ifbwPowerSupported = !line.instrument || line.SupportsIfbwAndPower();
    s.portCount = line.Host().PortCount();
    sheet.BuildPages();
}

bool ApplySetupSheetToLine(CLine& line, LineSetupSettings& s) {
    SampleHolder& holder = line.holder;
    Corrections& corrections = line.corrections;
    // holder refers to the channel's live group, which TakeGroups overwrites; the old length and
    // the unit comparison must therefore be read before that call.
    const double oldHolderLength = holder.holderLength;
    if (s.holder.widthUnit != holder.widthUnit) {
        s.instrumentSettingsChanged = true;
    }
    TakeGroups(line, s);
    line.lastSetupPage = s.lastActivePage;

    if (holder.holderType == 2) {
        corrections.airGapCorrection = 0; // no air gap in free space
    }
    // Another holder length invalidates the fixture calibration even when the analyzer needs no
    // new set-up.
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
        // Called without an analyzer too; only the status display and the read-back depend on one.
        setUp = line.SetupInstrument();
        // Without an analyzer there is nothing to read back: the channel's sweep stands.
        if (withAnalyzer && setUp) {
            line.VerifyInstrumentSettings(kSetupChanged, true, false);
        }
        if (withAnalyzer) {
            line.CloseStatusDialog();
        }
        op.EndWaitCursor();
        // Cleared even after a failed set-up; the failure is reported only through the return
        // value.
        s.instrumentSettingsChanged = false;
    }
    line.SelectModelParameterOnInstrument();
    return setUp;
}
