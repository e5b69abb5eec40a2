// Keeping the analyzer and the channel in step: preset and limits when the channel becomes
// active, the set-up sent, the analyzer's sweep compared with the channel's (the sweep re-sent
// or adopted), the check of a loaded setup against the analyzer's limits, and the module
// kinds that take IF bandwidth and power.

#include "methods/arch/channel/Arch.h"

#include "instruments/core/IMeas.h"
#include "instruments/core/ModuleIdentity.h"
#include "platform/com/BStr.h"

#include <cmath>
#include <cstring>

namespace {

using velloran::instruments::ModuleFamily;
using velloran::instruments::ModuleIdentity;
namespace op = velloran::op;

// Brings the analyzer and the channel to one sweep. SetUpInstrument sends the channel's settings,
// and VerifyInstrumentSettings reads the analyzer back and either sends them again or adopts what
// it found. ActivateInstrument and RestoreInstrumentState chain these steps for a channel becoming
// active and for a loaded setup. Sending a set-up clears the measurement flag, and adopting
// another sweep takes the arch calibration away, so the order of the steps matters.
constexpr const char* kSettingUp = "Setting up instrument.";
constexpr const char* kChangedByInstrument = "The setup has been changed by the instrument.";

} // namespace

bool CArch::IsModule5F6A() const {
    return ModuleIdentity::fromClsid(Host().ModuleClsid()).is(ModuleFamily::NamedCalSets);
}

bool CArch::IsModule6E() const {
    return ModuleIdentity::fromClsid(Host().ModuleClsid()).is(ModuleFamily::Module6E);
}

bool CArch::IsDalqmodModule() const {
    return ModuleIdentity::fromClsid(Host().ModuleClsid()).is(ModuleFamily::Dalqmod);
}

bool CArch::SupportsFreeSpaceHolder() const {
    return IsModule5F6A() || IsDalqmodModule();
}

void CArch::SetUpInstrument() {
    ShowStatus(kSettingUp, InstrumentId());
    // Cleared before the analyzer is looked at, so a set-up drops the present measurement even
    // with none connected. A caller that wants to keep the flag has to save it, as
    // RestoreInstrumentState does.
    m_measurementPresent = 0;
    m_measuredModel = -1;
    // Must come before Setup_inst, which is given this list.
    BuildFrequencyList();
    if (m_instrument != nullptr) {
        m_instrument->SetPorts(m_port1, m_port2);
        m_instrument->Setup_inst(m_frequencies.GetData(), m_frequencies.GetSize(), m_sweepType);
        m_instrument->SetAverageCount(m_averageCount);
        if (IsModule5F6A() || IsModule6E()) {
            // Zero or less means nothing is sent. The read that follows runs either way, so the
            // channel ends up with the analyzer's value, whether it was sent or already there.
            if (m_ifBandwidth > 0.0)
                m_instrument->SetIFBW(m_ifBandwidth);
            m_instrument->ReadIFBW(&m_ifBandwidth);
            if (m_sourcePower > -100.0)
                m_instrument->SetPower(m_sourcePower);
            m_instrument->ReadPower(&m_sourcePower);
        }
    }
    CloseStatusDialog();
    Host().RefreshChannelResults(*this);
}

void CArch::PresetInstrument() {
    if (m_instrument == nullptr)
        return;
    // ActivateInstrument already has the status window open when it calls this; only a window
    // opened here is closed here.
    const bool opened = !HasStatusDialog();
    if (opened)
        ShowStatus(kSettingUp, InstrumentId());
    if (m_instrument->Preset() == 0) {
        ReadInstrumentLimits();
        ApplyFrequencyLimits();
        RefreshView();
    }
    if (opened)
        CloseStatusDialog();
}

int CArch::GetInstrumentSweepType() {
    if (m_instrument == nullptr)
        return -1;
    // The buffer goes in holding the channel's own mode, so an analyzer that leaves it alone
    // counts as agreeing. Text with neither mode name gives -1, which matches neither 0 nor 1.
    char mode[52] = {};
    if (m_sweepType == 0)
        std::strcpy(mode, "LinMode");
    else if (m_sweepType == 1)
        std::strcpy(mode, "LogMode");
    m_instrument->SweepMode(mode);
    mode[sizeof mode - 1] = '\0';
    if (std::strstr(mode, "LogMode"))
        return 1;
    if (std::strstr(mode, "LinMode"))
        return 0;
    return -1;
}

// Returns true only when the two already agreed. After a mismatch the result is false even if the
// sweep was sent again or adopted, so Measure stops and has to be started anew.
bool CArch::VerifyInstrumentSettings(std::string_view message, bool adopt, bool noResend) {
    // Without an analyzer every read keeps the channel's own value: the two agree.
    if (m_instrument == nullptr)
        return true;
    op::WaitCursor wait;
    // Each variable starts from the channel's own value, so a read that leaves it untouched shows
    // up as agreement and not as a difference.
    double start = ClampStartFrequency();
    m_instrument->ReadStartFrequency(&start);
    double stop = ClampStopFrequency();
    m_instrument->ReadStopFrequency(&stop);
    int points = ClampNumPoints();
    m_instrument->ReadNumPoints(&points);
    const int sweep = GetInstrumentSweepType();

    const double ownStart = ClampStartFrequency();
    const double ownStop = ClampStopFrequency();
    const int ownPoints = ClampNumPoints();
    // The ends may differ by less than 1.0 to absorb rounding: 2000000000.4 against 2000000000
    // agrees, a difference of exactly 1.0 does not. Points and sweep type must match exactly.
    if (std::fabs(ownStart - start) < 1.0 && ownPoints == points &&
        std::fabs(ownStop - stop) < 1.0 && sweep == m_sweepType)
        return true;

    op::Current().MessageBox(message, "Instrument Setup", op::kOk);
    if (!adopt) {
        SetUpInstrument();
        return false;
    }
    SetStartFrequency(start);
    SetStopFrequency(stop);
    m_numPoints = points;
    // An unrecognised mode (-1) is adopted as linear, so the member holds 0 or 1 afterwards.
    m_sweepType = sweep == 1 ? 1 : 0;
    // The references were measured over the sweep given up here: normalising another sweep's
    // traces with them would read wrong at every point.
    m_archCalibrated = false;
    Host().ClearTraceSlots();
    if (!noResend)
        SetUpInstrument();
    return false;
}

void CArch::ActivateInstrument() {
    if (m_instrument == nullptr)
        return;
    ShowStatus(kSettingUp, InstrumentId());
    Host().ClearTraceSlots();
    PresetInstrument();
    SetUpInstrument();
    // After the sweep: a recalled cal set brings the sweep it was made over, which is the
    // channel's, since a change of the sweep takes the arch calibration away.
    RestoreArchCalibration();
    // Runs last because the preset, the set-up and a recalled cal set can each change the
    // analyzer's sweep; what it ends up with is adopted.
    VerifyInstrumentSettings(kChangedByInstrument, true);
    CloseStatusDialog();
}

bool CArch::RestoreArchCalibration() {
    if (m_instrument == nullptr || !m_archCalibrated)
        return true;
    // The search window is kept in ns and sent in seconds: 2 ns goes out as 2e-9. It is sent even
    // when no cal set has been named.
    m_instrument->SetTimeDomainRange(m_searchStartNs * 1e-9, m_searchStopNs * 1e-9);
    if (m_calSetName.empty())
        return true;
    velloran::com::BSTR name = velloran::com::bstrFromAnsi(m_calSetName);
    const int r = m_instrument->RecallCalSet(&name);
    // Freed before the result is tested, so both outcomes release the string.
    velloran::com::SysFreeString(name);
    if (r == 0)
        return true;
    // With the flag cleared, Measure refuses to run until the channel is calibrated again.
    m_archCalibrated = false;
    op::Current().MessageBox("The analyzer could not recall the cal set \"" + m_calSetName +
                                 "\" of this channel's arch calibration. Calibrate the channel "
                                 "again before a measurement.",
                             "Dera", op::kOk | op::kIconExclamation);
    return false;
}

void CArch::RestoreInstrumentState() {
    Host().UpdateAllViews();
    if (!CheckFileAgainstInstrument() || m_instrument == nullptr)
        return;
    // SetUpInstrument clears this flag, but sending a loaded setup to the analyzer does not make
    // the loaded measurement disappear, so it is put back.
    const std::int32_t present = m_measurementPresent;
    SetUpInstrument();
    m_measurementPresent = present;
    VerifyInstrumentSettings(kChangedByInstrument, true);
}

bool CArch::CheckFileAgainstInstrument() {
    if (Host().Instrument() == nullptr)
        return true;
    const double start = StartHz();
    const double stop = StopHz();
    // The limits themselves are allowed. With a maximum of 201 points, 201 passes and 401 brings
    // the message about the number of points.
    const bool frequencies = start < m_minFrequency || start > m_maxFrequency ||
                             stop < m_minFrequency || stop > m_maxFrequency;
    const bool points = m_numPoints < m_minPoints || m_numPoints > m_maxPoints;
    std::string message;
    if (frequencies && points)
        message = "The frequency range and the number of points of this file are beyond the "
                  "limit of the analyzer.";
    else if (frequencies)
        message = "The frequency range of this file is beyond the limit of the analyzer.";
    else if (points)
        message = "The number of points of this file is beyond the limit of the analyzer.";
    if (message.empty())
        return true;
    message += "\n\nThe instrument settings do not correspond to the software settings. Change "
               "the setup to be within the limit of the analyzer before making a new "
               "measurement.";
    op::Current().MessageBox(message, "Warning", op::kOk | op::kIconExclamation);
    return false;
}

bool CArch::CheckTwoPortCal() {
    // TwoPortOn answers 0 when the calibration is on. A missing analyzer ends in the same message
    // and false.
    if (m_instrument != nullptr && m_instrument->TwoPortOn() == 0)
        return true;
    op::Current().MessageBox(
        "A two port calibration must be turned on in order to make the current measurement.",
        "Trigger Measurement", op::kOk);
    return false;
}

void CArch::RefreshView() {
    Host().RefreshView();
}
