// The channel's frequency list and the analyzer's limits, and the set-up operations of the
// analyzer: programming it for the channel, presetting it, checking that it still has the
// channel's sweep, and restoring it after a file was loaded or the channel became active.

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace op = velloran::op;

constexpr double kNoAnalyzerMinFrequency = 10000.0;
constexpr double kNoAnalyzerMaxFrequency = 2.0e16;
// Must differ from the 3 that ReadInstrumentLimits stores, or SetupInstrument would not notice
// that the limits are still those of no analyzer.
constexpr int kNoAnalyzerMinPoints = 1;
constexpr int kNoAnalyzerMaxPoints = 32001;
// The unlevelled-source retry lowers the power no further than this: an analyzer that keeps
// reporting an unlevelled source would otherwise hold the set-up for ever.
constexpr double kLowestRetryPower = -100.0; // dBm
constexpr const char* kSettingUp = "Setting up instrument.";

} // namespace

// Rebuilds the list from the clamped start, stop and count. A sweep type other than linear or
// logarithmic leaves it empty.
void CLine::BuildFrequencyList() {
    const double start = ClampStartFrequency();
    const double stop = ClampStopFrequency();
    const int n = ClampNumPoints();
    CFreqList& list = sweep.frequencyList;
    list.RemoveAll();
    if (sweep.sweepType == LINEAR_SWEEP) {
        // From 1 to 2 GHz with 5 points the step is 0.25 GHz. A single point has no step, and the
        // test avoids dividing by zero.
        const double step = n > 1 ? (stop - start) / (n - 1) : 0.0;
        for (int i = 0; i < n; ++i) {
            list.Add(start + i * step);
        }
    } else if (sweep.sweepType == LOG_SWEEP) {
        // Ten decades' worth of equal linear steps in equal logarithmic segments: 10k + 1
        // points, fewer than asked unless n - 1 is a multiple of ten.
        const double first = std::log10(start);
        const double d = (std::log10(stop) - first) / 10.0;
        // With n = 205, k is 20, so the ten segments give 200 points and the stop makes 201. From
        // 100 MHz to 10 GHz, d is 0.2 and the first segment runs from 100 to about 158.5 MHz in
        // steps of about 2.9 MHz.
        const int k = (n - 1) / 10;
        for (int s = 0; s < 10; ++s) {
            const double a = std::pow(10.0, first + s * d);
            const double b = std::pow(10.0, first + (s + 1) * d);
            for (int j = 0; j < k; ++j) {
                list.Add(a + j * (b - a) / k);
            }
        }
        // Each segment leaves out its end, which is the next one's start, so the stop has to be
        // added once here.
        list.Add(stop);
        // Going through log10 and pow can round the first value; the exact start replaces it.
        list[0] = start;
        // The analyzer is given the list, so the channel must count what the list holds, or
        // every later check finds the analyzer's points differ from the channel's.
        sweep.numPoints = list.GetSize();
    }
}

// Without an analyzer this only opens the limits wide and leaves the list alone. With one, the
// limits must have been read already, as PresetInstrument does just before.
void CLine::ApplyFrequencyLimits() {
    if (!instrument) {
        analyzer.analyzerMinFrequency = kNoAnalyzerMinFrequency;
        analyzer.analyzerMaxFrequency = kNoAnalyzerMaxFrequency;
        analyzer.analyzerMinPoints = kNoAnalyzerMinPoints;
        analyzer.analyzerMaxPoints = kNoAnalyzerMaxPoints;
        return;
    }
    ClampStartFrequency();
    ClampStopFrequency();
    ClampNumPoints();
    BuildFrequencyList();
}

// Some modules serve several models, so the capability alone does not decide: the identification
// that SetInstrument stored is searched for the two models without these settings.
bool CLine::SupportsIfbwAndPower() const {
    const auto module = InstrumentModule();
    if (module.has(ModuleCapability::IfbwAndPower)) {
        return true;
    }
    return module.has(ModuleCapability::IfbwAndPowerByModel) &&
           !std::strstr(analyzer.instrumentId, "T4417W") &&
           !std::strstr(analyzer.instrumentId, "T4428W");
}

// Sends the whole channel to the analyzer without a preset. It also runs without an instrument,
// and then just rebuilds the list and refreshes the chart.
bool CLine::SetupInstrument() {
    // Only the call that opened the status window closes it, so a window opened by
    // ActivateInstrument stays up through the nested steps.
    const bool ownStatus = statusDialog == nullptr;
    if (ownStatus) {
        ShowStatus(kSettingUp, analyzer.instrumentId);
    }
    // A new set-up invalidates the stored measurement. Callers that resend an unchanged sweep,
    // such as RestoreInstrumentState, save these two values and put them back afterwards.
    hasMeasurement = 0;
    options.measuredModel = -1;
    if (sweep.sweepType == LOG_SWEEP && InstrumentModule().has(ModuleCapability::LinearSweepOnly)) {
        sweep.sweepType = LINEAR_SWEEP; // the handheld analyzers sweep linearly only
    }
    if (instrument && analyzer.analyzerMinPoints != 3) {
        // A channel made since the analyzer was attached (a reset, a loaded file) still has
        // the limits of no analyzer: a sweep beyond the analyzer would come back changed.
        ReadInstrumentLimits();
    }
    // Has to follow the sweep-type change above, since the type decides how the points are spaced.
    BuildFrequencyList();
    if (instrument) {
        CFreqList& list = sweep.frequencyList;
        instrument->Setup_inst(list.GetData(), list.GetSize(), sweep.sweepType);
        instrument->SetPorts(sweep.port1, sweep.port2);
        instrument->SetAverageCount(sweep.averageCount);
        Host().BringMainWindowToTop();
        if (SupportsIfbwAndPower()) {
            // A bandwidth of zero or less is not sent; the read below then takes over the
            // analyzer's own. After a send, the same read stores what the analyzer really set.
            if (sweep.ifBandwidth > 0) {
                instrument->SetIFBW(sweep.ifBandwidth);
            }
            instrument->ReadIFBW(&sweep.ifBandwidth);
            // A power of -100 or lower stands for "not chosen": the analyzer's present power is
            // adopted instead of being changed.
            if (sweep.sourcePower <= -100.0) {
                instrument->ReadPower(&sweep.sourcePower);
            } else {
                double power = sweep.sourcePower;
                // An answer of 1 means unlevelled. Starting from 5 dBm the tries go 5, 0, -1, -2
                // and so on: a positive power drops straight to 0, then falls by 1 dB each time
                // until the answer changes or the lowest power is reached.
                while (instrument->SetPower(power) == 1 && power > kLowestRetryPower) {
                    power = power > 0 ? 0.0 : power - 1.0;
                    char text[200];
                    std::snprintf(text, sizeof(text),
                                  "Source unleveled condition detected. Adjusting source output "
                                  "power \nto %g dBm and checking for source unleveled "
                                  "condition...",
                                  power);
                    ShowStatus(text, analyzer.instrumentId);
                }
                // Stored before the read, so the last power tried remains if the read delivers
                // nothing.
                sweep.sourcePower = power;
                instrument->ReadPower(&sweep.sourcePower);
            }
        }
        ApplyWaveguideGate();
        SelectModelParameter();
        Host().BringMainWindowToTop();
    }
    if (ownStatus) {
        CloseStatusDialog();
    }
    Host().RefreshActiveChannel();
    return true;
}

// Returns true when there is no instrument to preset, and false only when the analyzer refused.
bool CLine::PresetInstrument() {
    if (!instrument) {
        return true;
    }
    const bool ownStatus = statusDialog == nullptr;
    if (ownStatus) {
        ShowStatus(kSettingUp, analyzer.instrumentId);
    }
    const bool preset = instrument->Preset() == 0;
    // The limits are read before they are applied, because the list is rebuilt under them. After a
    // failed preset both stay as they were.
    if (preset) {
        ReadInstrumentLimits();
        ApplyFrequencyLimits();
    }
    if (ownStatus) {
        CloseStatusDialog();
    }
    return preset;
}

// True means that the settings agreed or the module cannot be checked; any difference returns
// false, even once it has been settled. With adopt the channel takes the analyzer's values,
// otherwise it sends its own again; noResend matters only with adopt.
bool CLine::VerifyInstrumentSettings(const std::string& message, bool adopt, bool noResend) {
    if (!InstrumentModule().has(ModuleCapability::SettingsVerification)) {
        return true;
    }
    op::WaitCursor wait;
    double start = ClampStartFrequency();
    double stop = ClampStopFrequency();
    int points = ClampNumPoints();
    if (instrument) {
        // Each read starts from the channel's value, so a failed read agrees with it.
        instrument->ReadStartFrequency(&start);
        instrument->ReadStopFrequency(&stop);
        instrument->ReadNumPoints(&points);
    }
    const int type = GetInstrumentSweepType();
    const double channelStart = sweep.startFrequency * GetFrequencyFactor(sweep.startUnit);
    const double channelStop = sweep.stopFrequency * GetFrequencyFactor(sweep.stopUnit);
    // Frequencies less than 1 Hz apart count as equal, which absorbs rounding from the unit
    // conversion; points and sweep type must match exactly.
    if (std::fabs(channelStart - start) < 1.0 && points == sweep.numPoints &&
        std::fabs(channelStop - stop) < 1.0 && type == sweep.sweepType) {
        return true;
    }
    op::Current().MessageBox(message, "Instrument Setup", op::kOk);
    if (!adopt) {
        SetupInstrument();
        return false;
    }
    SetStartFrequency(start);
    SetStopFrequency(stop);
    sweep.numPoints = points;
    // A mode that was not recognised comes back as -1, which is no sweep type to store, so it
    // becomes linear.
    sweep.sweepType = type == -1 ? LINEAR_SWEEP : type;
    // The results in the slots belong to the sweep just replaced.
    Host().ClearTraceSlots();
    if (!noResend) {
        SetupInstrument();
    }
    return false;
}

// Brings the analyzer to the channel's state: limits, sweep, check, then calibration. It returns
// false only when the sweep lies beyond the analyzer, and then nothing is sent; declining the cal
// set upload still returns true.
bool CLine::RestoreInstrumentState() {
    Host().UpdateAllViews();
    if (!CheckFileAgainstInstrument()) {
        return false;
    }
    if (!instrument) {
        return true;
    }
    // The loaded measurement stays valid: the set-up sends the same sweep it was made with.
    const int keptMeasurement = hasMeasurement;
    const int keptModel = options.measuredModel;
    SetupInstrument();
    hasMeasurement = keptMeasurement;
    options.measuredModel = keptModel;
    // Runs after the measurement has been marked valid again: if the analyzer changed the sweep,
    // the set-up made inside clears that mark, as the data no longer fits.
    VerifyInstrumentSettings("The setup has been changed by the instrument.", true, false);
    const int kind = calibration.errorTermKind;
    // The terms hold one value per sweep point, so they go out only after the sweep has been
    // settled.
    if (kind == ERROR_TERMS_NONE || !instrument ||
        !InstrumentModule().has(ModuleCapability::ErrorTermTransfer)) {
        return true;
    }
    CData* terms = calibration.errorTerms;
    const auto uploadOnePort = [&] {
        instrument->SetS11();
        instrument->DownloadCal(&terms[0], &terms[2], &terms[1]); // ED11, ES11, ER11
    };
    // Set by ActivateInstrument, so changing channels asks nothing; otherwise the operator decides
    // below.
    if (calibration.uploadCalSetSilently) {
        if (kind == ERROR_TERMS_TWO_PORT) {
            UploadCalSetDefault();
        } else {
            uploadOnePort();
        }
        return true;
    }
    if (op::Current().MessageBox("Would you like to upload the calset to the analyzer?",
                                 "Upload Calibration",
                                 op::kYesNo | op::kIconQuestion) != op::kAnswerYes) {
        return true;
    }
    if (kind == ERROR_TERMS_TWO_PORT) {
        // This asks for the cal set's place, so the operator can still cancel here after having
        // said yes.
        UploadCalSet();
    } else {
        uploadOnePort();
    }
    return true;
}

// Makes the analyzer this channel's by a full preset and restore. The status window opened first
// makes the nested steps reuse it, and the result is true whatever they answered.
bool CLine::ActivateInstrument() {
    if (!instrument) {
        return true;
    }
    ShowStatus(kSettingUp, analyzer.instrumentId);
    Host().ClearTraceSlots();
    PresetInstrument();
    // The flag covers just this one restore; left on, a later restore would upload the calibration
    // without asking.
    calibration.uploadCalSetSilently = true;
    RestoreInstrumentState();
    calibration.uploadCalSetSilently = false;
    CloseStatusDialog();
    return true;
}

// Warns, but changes neither channel nor analyzer. The limits themselves are allowed: with a
// maximum of 1601 points, 1601 passes and 1602 does not.
bool CLine::CheckFileAgainstInstrument() {
    if (!instrument) {
        return true;
    }
    const double start = sweep.startFrequency * GetFrequencyFactor(sweep.startUnit);
    const double stop = sweep.stopFrequency * GetFrequencyFactor(sweep.stopUnit);
    const double low = analyzer.analyzerMinFrequency;
    const double high = analyzer.analyzerMaxFrequency;
    // Both ends are held against both limits, so a stop below the start is judged correctly too.
    const bool rangeOut = start < low || start > high || stop < low || stop > high;
    const bool pointsOut = sweep.numPoints < analyzer.analyzerMinPoints ||
                           sweep.numPoints > analyzer.analyzerMaxPoints;
    const char* what = nullptr;
    if (rangeOut && pointsOut) {
        what = "The frequency range and the number of points of this file are beyond the limit "
               "of the analyzer.";
    } else if (rangeOut) {
        what = "The frequency range of this file is beyond the limit of the analyzer.";
    } else if (pointsOut) {
        what = "The number of points of this file is beyond the limit of the analyzer.";
    } else {
        return true;
    }
    op::Current().MessageBox(std::string(what) +
                                 "\n\nThe instrument settings do not correspond to the software "
                                 "settings. Change the setup to be within the limit of the "
                                 "analyzer before making a new measurement.",
                             "Warning", op::kOk | op::kIconExclamation);
    return false;
}

std::string CLine::PortLabel(int receiver, int source) const {
    char text[64];
    // Ports 2 and 1 give "S21", while 11 and 1 give "S11_1"; without the underscore, "S111" could
    // also mean 1 and 11.
    const char* form = receiver > 9 || source > 9 ? "%s%d_%d%s" : "%s%d%d%s";
    std::snprintf(text, sizeof(text), form, "S", receiver, source, "");
    return text;
}
