// The channel's conversations with the analyzer: attaching and dropping the instrument,
// reading its limits, sweep mode and active calibration, writing standards and cal sets,
// selecting the measured parameter, the corrugated-waveguide gate and the short-backed
// retrieve.

#include "engine/line/Line.h"
#include "engine/line/LineWaitCancel.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// Emptying before sizing keeps values of an earlier read out of the new array; a negative count
// gives an empty one.
void Resize(CData& data, int points) {
    data.RemoveAll();
    data.SetSize(points < 0 ? 0 : points);
}
} // namespace

// Attaches an analyzer, or with null just drops the pointer. The wait observer is installed before
// Init, so Init already runs with Cancel connected, and the identification is read last.
void CLine::SetInstrument(IMeas* meas) {
    instrument = meas;
    if (!meas) {
        return; // the identification stays as it was
    }
    // A module that serves IMeasWait lets the status window's Cancel end its waits.
    void* wait = nullptr;
    if (meas->QueryInterface(IMeasWait::iid, &wait) == velloran::com::S_OK && wait) {
        static_cast<IMeasWait*>(wait)->SetWaitObserver(&LineStatusWaitObserver());
        // QueryInterface handed out a counted reference, which is given back once the observer is
        // set.
        static_cast<IMeasWait*>(wait)->Release();
    }
    meas->Init();
    // The module writes at most 199 characters and the NUL; a terminator of our own guards
    // against one that writes more text than it may.
    char id[256] = {};
    meas->GetInstrumentId(id);
    // The length stops one byte short of the field, so the clearing below always leaves a
    // terminating NUL behind the copied text.
    const std::size_t n = std::min(std::strlen(id), sizeof(analyzer.instrumentId) - 1);
    std::memset(analyzer.instrumentId, 0, sizeof(analyzer.instrumentId));
    std::memcpy(analyzer.instrumentId, id, n);
}

namespace {
// The module's side that names its failures, or null when it has none. Released by the caller.
IMeasWait* WaitSide(IMeas* meas) {
    void* wait = nullptr;
    if (!meas || meas->QueryInterface(IMeasWait::iid, &wait) != velloran::com::S_OK)
        return nullptr;
    return static_cast<IMeasWait*>(wait);
}
} // namespace

// Wipes the same record that InstrumentFailure and TellInstrumentFailure read. WaitSide answers
// null for a missing instrument as well as for a module without that side, so both cases do
// nothing.
void CLine::ClearInstrumentFailure() {
    if (IMeasWait* wait = WaitSide(instrument)) {
        wait->ClearLastFailure();
        wait->Release();
    }
}

// Returns the module's failure text, or an empty string when there is no failure or the module
// cannot name one.
std::string CLine::InstrumentFailure() {
    IMeasWait* wait = WaitSide(instrument);
    if (!wait)
        return {};
    char text[1024] = {};
    // Zero means that a failure was recorded. The text sits in a local buffer, so the interface
    // can be released before it is used.
    const bool failed = wait->GetLastFailure(text, sizeof text) == 0;
    wait->Release();
    return failed ? std::string(text) : std::string();
}

// Unlike InstrumentFailure this also stays silent on a failure without text, so the operator never
// gets an empty box. The interface is released before the box opens.
void CLine::TellInstrumentFailure(const char* caption) {
    IMeasWait* wait = WaitSide(instrument);
    if (!wait)
        return;
    char text[1024] = {};
    const bool failed = wait->GetLastFailure(text, sizeof text) == 0 && text[0] != '\0';
    wait->Release();
    if (failed)
        velloran::op::Current().MessageBox(text, caption, velloran::op::kOk);
}

// The error terms can be read only while the pointer is still there, so they are saved first;
// RestoreInstrumentState can send them back later.
void CLine::DetachInstrument() {
    ReadInstrumentErrorTerms(instrument);
    instrument = nullptr;
}

void CLine::ReadInstrumentLimits() {
    // The 3 doubles as a mark: SetupInstrument takes any other minimum as a sign that the limits
    // were not read from an analyzer. Change both places together.
    analyzer.analyzerMinPoints = 3;
    if (!instrument) {
        return;
    }
    instrument->Hold();
    instrument->GetMaxPoints(&analyzer.analyzerMaxPoints);
    instrument->GetMinFreq(&analyzer.analyzerMinFrequency);
    instrument->GetMaxFreq(&analyzer.analyzerMaxFrequency);
}

// Copies the analyzer's active calibration into the channel. A null argument means the channel's
// own instrument. When no correction is on, the stored terms and their kind stay as they were.
void CLine::ReadInstrumentErrorTerms(IMeas* meas) {
    IMeas* p = meas ? meas : static_cast<IMeas*>(instrument);
    if (!p || !InstrumentModule().has(ModuleCapability::ErrorTermTransfer)) {
        return;
    }
    // Zero means on. Two-port correction is asked for first, and the one-port answer counts only
    // when it is off.
    if (p->TwoPortOn() != 0) {
        if (p->OnePortOn() != 0) {
            return;
        }
        // A one-port calibration fills the first three arrays, one value per sweep point; the
        // other nine are emptied so that no terms of an older two-port calibration remain.
        for (int i = 0; i < 12; ++i) {
            Resize(calibration.errorTerms[i], i < 3 ? sweep.numPoints : 0);
        }
        p->UploadOnePortCal(&calibration.errorTerms[0], &calibration.errorTerms[1],
                            &calibration.errorTerms[2]);
        calibration.errorTermKind = ERROR_TERMS_ONE_PORT;
        return;
    }
    for (CData& term : calibration.errorTerms) {
        Resize(term, sweep.numPoints);
    }
    p->UploadTwoPortCal(
        &calibration.errorTerms[0], &calibration.errorTerms[1], &calibration.errorTerms[2],
        &calibration.errorTerms[3], &calibration.errorTerms[4], &calibration.errorTerms[5],
        &calibration.errorTerms[6], &calibration.errorTerms[7], &calibration.errorTerms[8],
        &calibration.errorTerms[9], &calibration.errorTerms[10], &calibration.errorTerms[11]);
    calibration.errorTermKind = ERROR_TERMS_TWO_PORT;
}

// Returns 1 for a logarithmic sweep, 0 for a linear one and -1 for anything else. The buffer
// starts with the channel's own mode, so without an instrument, or when the module leaves the
// buffer alone, the answer agrees with the channel.
int CLine::GetInstrumentSweepType() {
    char mode[52] = {};
    if (sweep.sweepType == 0) {
        std::strcpy(mode, "LinMode");
    } else if (sweep.sweepType == 1) {
        std::strcpy(mode, "LogMode");
    }
    if (instrument) {
        instrument->SweepMode(mode);
        // The search below needs a terminated string, whatever the module wrote.
        mode[sizeof(mode) - 1] = '\0';
    }
    if (std::strstr(mode, "LogMode")) {
        return 1;
    }
    return std::strstr(mode, "LinMode") ? 0 : -1;
}

namespace {
// Each parameter selected, then its array sent, in the order given, whatever the step before
// answered: the analyzer expects the full set. True when every step was taken; the last
// selection is left active.
bool DownloadStandards(IMeas& m, const std::pair<int (IMeas::*)(), const CData*> (&steps)[4],
                       int (IMeas::*last)()) {
    bool ok = true;
    for (const auto& [select, data] : steps) {
        // The call stands left of the && so that it is made even after an earlier step failed;
        // with ok first, the remaining steps would be skipped.
        ok = (m.*select)() == 0 && ok;
        ok = m.DownloadData(const_cast<CData*>(data)) == 0 && ok;
    }
    return (m.*last)() == 0 && ok;
}
} // namespace

// Sends the stored plate standards to the analyzer and leaves S21 selected. The caller must have
// an instrument attached.
bool CLine::UploadPlateStandards() {
    const TwoPortData& p = standards.plate;
    return DownloadStandards(*instrument,
                             {{&IMeas::SetS21, &p.s21},
                              {&IMeas::SetS11, &p.s11},
                              {&IMeas::SetS12, &p.s12},
                              {&IMeas::SetS22, &p.s22}},
                             &IMeas::SetS21);
}

// The same for the empty-holder standards, but S22 goes first and is the parameter left selected;
// an instrument must be attached here too.
bool CLine::UploadEmptyStandards() {
    const TwoPortData& e = standards.empty;
    return DownloadStandards(*instrument,
                             {{&IMeas::SetS22, &e.s22},
                              {&IMeas::SetS11, &e.s11},
                              {&IMeas::SetS12, &e.s12},
                              {&IMeas::SetS21, &e.s21}},
                             &IMeas::SetS22);
}

// Creates the named set and writes all twelve terms into it, so the channel should hold a two-port
// calibration; RestoreInstrumentState checks the kind before it comes here. Correction is off
// while the terms are written and on again after them.
void CLine::DownloadCalSetNamed(const std::string& name) {
    if (!instrument) {
        return;
    }
    char buffer[200] = {};
    // A name longer than 199 characters is cut, and the zeroed buffer supplies the NUL.
    std::memcpy(buffer, name.data(), std::min(name.size(), sizeof(buffer) - 1));
    instrument->CreateTwoPortCalSet(buffer);
    instrument->CorrectionOff();
    instrument->DownloadTwoPortCal(
        &calibration.errorTerms[0], &calibration.errorTerms[1], &calibration.errorTerms[2],
        &calibration.errorTerms[3], &calibration.errorTerms[4], &calibration.errorTerms[5],
        &calibration.errorTerms[6], &calibration.errorTerms[7], &calibration.errorTerms[8],
        &calibration.errorTerms[9], &calibration.errorTerms[10], &calibration.errorTerms[11]);
    instrument->CorrectionOn();
}

// The fixed name spares the operator a question; this is the route taken when uploadCalSetSilently
// is set.
void CLine::UploadCalSetDefault() {
    DownloadCalSetNamed("LumexE Setup File");
}

void CLine::SelectModelParameter() {
    if (!instrument || !InstrumentModule().has(ModuleCapability::ParameterSelection)) {
        return;
    }
    // Models 3 to 5 work from reflection and get S11, the same three that CanRecalculate counts as
    // reflection only; the other listed models start on S21.
    switch (options.model) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
        instrument->SetS21();
        break;
    case 3:
    case 4:
    case 5:
        instrument->SetS11();
        break;
    default:
        break; // the stack model selects its parameters itself
    }
}

void CLine::SelectModelParameterOnInstrument() {
    SelectModelParameter();
}

// Only holder type 3 touches the gate; with another holder the analyzer's gate stays as it is.
void CLine::ApplyWaveguideGate() {
    if (holder.holderType != 3 || !instrument) {
        return;
    }
    if (corrections.gatingOn) {
        // Centre and span are scaled down by 1e9: a stored 2.5 is sent as 2.5e-9.
        instrument->SetGate(corrections.gatingCenter / 1e9, corrections.gatingSpan / 1e9,
                            corrections.gatingShape);
    } else {
        instrument->GateOff();
    }
}

// The old arrays are dropped before anything is checked, so a refused or cancelled retrieve also
// loses the earlier data. S11 is selected before the prompt, so the operator sets up the trace
// that RetMeas then reads.
bool CLine::RetrieveShortBacked() {
    Resize(measured.s11, sweep.numPoints);
    measured.s22.RemoveAll();
    measured.s21.RemoveAll();
    measured.s12.RemoveAll();
    if (!instrument || instrument->SetS11() != 0) {
        return false;
    }
    if (!PromptRetrieve("Obtain desired short backed measurement and press OK")) {
        return false;
    }
    return instrument->RetMeas(&measured.s11) == 0;
}
