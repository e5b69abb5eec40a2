// The probe channel and its analyzer: taking the instrument, its identity and limits, bringing
// it to the channel's sweep and settings, checking that it took them, and restoring a stored
// calibration and analyzer state.

#include "instruments/core/IMeas.h"
#include "instruments/core/ModuleIdentity.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeWait.h"
#include "methods/probe/channel/ProbeWindows.h"
#include "platform/text/Printf.h"

#include <array>
#include <cmath>
#include <cstring>

namespace op = velloran::op;
using velloran::instruments::ModuleFamily;
using velloran::instruments::ModuleIdentity;

namespace {

constexpr const char* kSettingUp = "Setting up instrument.";

// Cuts blanks, tabs and line ends from both ends; text of nothing else gives an empty string. For
// two spaces, "ab" and a line end, first is 2 and last is 3, so two characters are kept.
std::string TrimmedText(const char* text) {
    std::string s(text);
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

} // namespace

// Asks the host for the module at each call, so the answer follows a change of the selected
// module. The two tests below work the same way.
bool CProbe::IsModule5F6A() const {
    return ModuleIdentity::fromClsid(Host().InstrumentModuleClsid()).is(ModuleFamily::NamedCalSets);
}

bool CProbe::IsModule6E() const {
    return ModuleIdentity::fromClsid(Host().InstrumentModuleClsid()).is(ModuleFamily::Module6E);
}

bool CProbe::IsTrekmodModule() const {
    return ModuleIdentity::fromClsid(Host().InstrumentModuleClsid()).is(ModuleFamily::Trekmod);
}

// The first two families qualify outright. A Trekmod module qualifies unless its identity contains
// one of the two model texts, at any position.
bool CProbe::SupportsIfbwAndPower() const {
    if (IsModule5F6A() || IsModule6E())
        return true;
    const std::string id = InstrumentId();
    return IsTrekmodModule() && id.find("T4417W") == std::string::npos &&
           id.find("T4428W") == std::string::npos;
}

// Takes the analyzer, or detaches it with null, in which case the stored identity stays. The wait
// is set up before Init, so that it already covers that call.
void CProbe::SetInstrument(IMeas* meas) {
    m_pMeas = meas;
    if (meas == nullptr)
        return;
    // A wait on the analyzer that lasts shows the status window, whose Cancel ends it.
    ProbeAnalyzerWait().Watch(meas);
    meas->Init();
    std::array<char, 260> id{};
    meas->GetInstrumentId(id.data());
    // Cuts the identity to the size of the field it is archived in, end mark included. The buffer
    // starts as zeros, so it is terminated even if the call writes nothing.
    id[kInstrumentIdSize - 1] = '\0';
    SetInstrumentId(TrimmedText(id.data()));
}

// Without an analyzer the lower point limit is still set to 3, and the other limits keep their
// values.
void CProbe::ReadAnalyzerLimits() {
    ProbeAnalyzerLimits& limits = Limits();
    limits.minPoints = 3;
    IMeas* meas = m_pMeas.get();
    if (meas == nullptr)
        return;
    meas->Hold();
    // Starts from the present limit, so a call that writes nothing leaves it unchanged.
    int maxPoints = limits.maxPoints;
    meas->GetMaxPoints(&maxPoints);
    limits.maxPoints = maxPoints;
    meas->GetMinFreq(&limits.minFrequency);
    meas->GetMaxFreq(&limits.maxFrequency);
}

void CProbe::InitInstrument() {
    IMeas* meas = m_pMeas.get();
    if (meas == nullptr)
        return;
    const int r = meas->Init();
    // Remembers whether this call opened the status window. ActivateInstrument shows it beforehand
    // and still needs it afterwards, so that one is not closed here.
    const bool opened = !StatusDialogOpen();
    if (opened)
        ShowStatus(kSettingUp, InstrumentId());
    // Preset, limits, sweep and module direction follow after a successful Init; the probe
    // coefficients are loaded in either case.
    if (r == 0) {
        meas->Preset();
        ReadAnalyzerLimits();
        RebuildSweep();
        NotifyView();
        if (m_nRefreshStd == velloran::probe::kRefreshModule)
            DetermineModuleDirection();
    }
    LoadProbeCoefficients();
    if (opened)
        CloseStatusDialog();
}

void CProbe::ActivateInstrument() {
    if (m_pMeas.get() == nullptr)
        return;
    ShowStatus(kSettingUp, InstrumentId());
    Host().ClearTraceSlots();
    InitInstrument();
    // The channel's own identity is passed, so the calibration passes as this analyzer's and is
    // restored, not discarded.
    RestoreAfterLoad(InstrumentId());
    CloseStatusDialog();
}

// Brings the analyzer to the channel's sweep, then takes back what it really set. The status
// window is left open; the callers close it once their own checks are through.
void CProbe::SetUpInstrument() {
    op::WaitCursor wait;
    ShowStatus(kSettingUp, InstrumentId());
    IMeas* meas = m_pMeas.get();
    if (IsTrekmodModule()) {
        // Odd sweep types are replaced on a Trekmod module: 1 and 3 become 0, while 2 stays. This
        // comes before the frequency list and Setup_inst, which follow the changed type.
        if ((m_nSweepType & 1) != 0)
            m_nSweepType = 0;
        IsModuleInternal();
    }
    BuildFrequencyList();
    if (m_pDoc.get() != nullptr)
        NotifyView();
    if (meas != nullptr) {
        meas->Setup_inst(m_freqs.GetData(), m_freqs.GetSize(), m_nSweepType);
        meas->SetDisplayFormat("POL", nullptr, 0);
        if (IsModule5F6A() || IsModule6E() || IsTrekmodModule())
            meas->SetPorts(m_nPort, 0);
        meas->SetS11();
        meas->SetAverageCount(m_nAverages);
        if (SupportsIfbwAndPower()) {
            // A bandwidth of zero or less, or a power of -100 or less, is not sent. The read that
            // follows then fills the field with the analyzer's own value.
            if (m_dIfBandwidth > 0)
                meas->SetIFBW(m_dIfBandwidth);
            meas->ReadIFBW(&m_dIfBandwidth);
            if (m_dPower > -100.0)
                SetLevelledPower(m_dPower);
            meas->ReadPower(&m_dPower);
        }
    }
    if (m_bModuleDirKnown)
        SetModuleToThru();
    Host().RefreshActiveChannel(*this);
}

// Lowers the source power until SetPower no longer answers 1, the unleveled condition. A positive
// request drops to 0 first and then falls by 1 each round: 5, 0, -1, -2.
void CProbe::SetLevelledPower(double power) {
    IMeas* meas = m_pMeas.get();
    int p = meas->SetPower(power);
    while (p == 1) {
        // An analyzer that reads back more than was asked stands at its lowest power: lower
        // requests change nothing, so the stepping ends there.
        double actual = power;
        // With -30 asked and -25 read back, -25 is above -29.5 and the loop ends. A failed read
        // ends it too, as there is nothing left to judge the step by.
        if (meas->ReadPower(&actual) != 0 || actual > power + 0.5)
            break;
        power = power > 0 ? 0.0 : power - 1.0;
        UpdateStatus(velloran::text::Sprintf("Source unleveled condition detected. Adjusting "
                                             "source output power \nto %g dBm and checking for "
                                             "source unleveled condition...",
                                             power),
                     InstrumentId());
        p = meas->SetPower(power);
    }
}

// Compares sweep and analyzer up to four times. On a difference the channel adopts the analyzer's
// values and is set up again, since that setup may shift them once more. The message appears once,
// however many rounds adopted something.
bool CProbe::VerifyInstrumentSettings(const std::string& message) {
    op::WaitCursor wait;
    BuildFrequencyList();
    bool agreed = false;
    bool adopted = false;
    for (int round = 0; round < 4 && !agreed; ++round) {
        // Starting from the channel's own values makes the first round agree when there is no
        // analyzer.
        double s = ClampStartFrequency();
        double e = ClampStopFrequency();
        int n = GetNumPoints();
        if (IMeas* meas = m_pMeas.get()) {
            meas->ReadStartFrequency(&s);
            meas->ReadStopFrequency(&e);
            meas->ReadNumPoints(&n);
        }
        if (std::fabs(ClampStartFrequency() - s) <= 1.0 &&
            std::fabs(ClampStopFrequency() - e) <= 1.0 && GetNumPoints() == n) {
            agreed = true;
            break;
        }
        SetStartFrequency(s);
        SetStopFrequency(e);
        m_nPoints = n;
        adopted = true;
        Host().ClearTraceSlots();
        SetUpInstrument();
    }
    CloseStatusDialog();
    if (adopted)
        op::Current().MessageBox(message, InstrumentId(), op::kOk | op::kIconNone);
    if (!agreed)
        op::Current().MessageBox("Could not set the instrument to the desired settings.",
                                 InstrumentId(), op::kOk | op::kIconNone);
    return agreed;
}

// Warns and gives false when the sweep does not fit the analyzer; nothing is changed. The limits
// themselves are allowed: with a minimum of 3, three points pass and two do not. An empty text
// after the tests means that all is within range.
bool CProbe::CheckAnalyzerLimits() {
    if (m_pMeas.get() == nullptr)
        return true;
    const ProbeAnalyzerLimits& limits = Limits();
    const double start = GetStartFrequency();
    const double stop = GetStopFrequency();
    const int count = m_nPoints;
    const bool pointsOut = count < limits.minPoints || count > limits.maxPoints;
    std::string text;
    if (start < limits.minFrequency || start > limits.maxFrequency || stop < limits.minFrequency ||
        stop > limits.maxFrequency)
        text = pointsOut ? "The frequency range and the number of points of this file are beyond "
                           "the limit of the analyzer."
                         : "The frequency range of this file is beyond the limit of the analyzer.";
    else if (pointsOut)
        text = "The number of points of this file is beyond the limit of the analyzer.";
    if (text.empty())
        return true;
    text += "\n\nThe instrument settings do not correspond to the software settings. Change the "
            "setup to be within the limit of the analyzer before making a new measurement.";
    op::Current().MessageBox(text, "Warning", op::kOk | op::kIconExclamation);
    return false;
}

// Brings the analyzer to a loaded channel; fileId names the analyzer the file was stored with. A
// sweep beyond the limits stops this before anything is sent.
void CProbe::RestoreAfterLoad(const std::string& fileId) {
    if (!CheckAnalyzerLimits() || m_pMeas.get() == nullptr)
        return;
    SetUpInstrument();
    IMeas* meas = m_pMeas.get();
    if (m_bCalibrated) {
        // The learn string is sent back just to the analyzer named in the file. The length goes in
        // through a local, so the call cannot change the stored one.
        if (InstrumentId() == fileId) {
            std::int16_t bytes = m_nLearnLength;
            meas->SetLearnStr(reinterpret_cast<char*>(m_learn.data()), &bytes);
        }
        const bool owner = CheckCalibrationOwner(fileId);
        meas->Continous();
        // After a restored calibration the settings are not compared, as adopting other values
        // would change the sweep the terms were measured on. A rejected calibration leaves an
        // ordinary setup, which is checked.
        if (!owner)
            VerifyInstrumentSettings("The setup has been changed by the instrument.");
    } else {
        VerifyInstrumentSettings("The setup has been changed by the instrument.");
    }
    CloseStatusDialog();
    LoadProbeCoefficients();
}

// Gives true once the calibration has been accepted as this analyzer's and its terms were sent. An
// empty id counts as a match. A calibration of another analyzer is dropped through
// RestartCalibration, so later callers find the channel uncalibrated.
bool CProbe::CheckCalibrationOwner(const std::string& id) {
    IMeas* meas = m_pMeas.get();
    if (!m_bCalibrated || meas == nullptr)
        return false;
    if (!id.empty() && id != InstrumentId()) {
        op::Current().MessageBox(velloran::text::Sprintf("The calibration belongs to %s. A new "
                                                         "calibration must be performed before a "
                                                         "measurement can be made.",
                                                         id.c_str()),
                                 "Calibration", op::kOk | op::kIconExclamation);
        RestartCalibration();
        return false;
    }
    meas->DownloadCal(&m_ed, &m_es, &m_er);
    return true;
}
