// The probe channel's calibration module: its states through the module's switch-state
// library, or through the analyzer when the handheld analyzer's built-in standards take the
// module's place, and the test that finds which side of the module faces the probe.

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeWindows.h"

#include <complex>

namespace op = velloran::op;

CVexaModule::Chooser CProbe::ModuleChooser() {
    // The returned function holds this channel's pointer, so it must not outlive the channel.
    return [this](const std::vector<std::string>& texts, const std::string& current, int& chosen) {
        return Host().ChooseVexaModule(texts, current, chosen);
    };
}

// More than a query: each call rewrites m_module.m_bBuiltIn and, for built-in standards, marks the
// direction as known. Some callers ignore the result and call it only for these updates.
bool CProbe::IsModuleInternal() {
    const bool internal = IsTrekmodModule() && InstrumentId().find("T445") == std::string::npos;
    if (internal)
        m_bModuleDirKnown = true;
    m_module.m_bBuiltIn = internal;
    return internal;
}

// Standard 0 is open, 1 is short and any other value selects the load. A separate module is
// switched on the side held in m_bModuleSideA, which this method does not determine, so the
// direction must be found beforehand.
bool CProbe::SetModuleStandard(int standard) {
    if (IsModuleInternal()) {
        if (IMeas* meas = m_pMeas.get()) {
            if (standard == 0)
                meas->InternalCalOpen();
            else if (standard == 1)
                meas->InternalCalShort();
            else
                meas->InternalCalLoad();
        }
        // Built-in standards report success even when no instrument is attached.
        return true;
    }
    if (!m_module.IsSelected())
        return false;
    return m_module.SetOnePortState(m_bModuleSideA ? 0 : 1, standard, ModuleChooser());
}

bool CProbe::SetModuleOpen() {
    return SetModuleStandard(0);
}

bool CProbe::SetModuleShort() {
    return SetModuleStandard(1);
}

bool CProbe::SetModuleLoad() {
    return SetModuleStandard(2);
}

bool CProbe::SetModuleToThru() {
    if (IsModuleInternal()) {
        if (IMeas* meas = m_pMeas.get())
            meas->InternalCalPort();
        return true;
    }
    if (!m_module.IsSelected())
        return false;
    // The direction test leaves the module in a one-port state, so it has to run before the thru
    // is set, not after.
    if (!m_bModuleDirKnown)
        DetermineModuleDirection();
    if (IMeas* meas = m_pMeas.get())
        meas->Continous();
    return m_module.SetThruState(0, 1, ModuleChooser());
}

void CProbe::ReleaseModule() {
    if (m_module.IsSelected())
        SetModuleToThru();
}

// Finds the side by sweeping short and open on both sides and comparing how far apart they lie. A
// side whose states reach the analyzer shows a large contrast. After a test the module is left
// with side B shorted, so callers set the thru afterwards.
bool CProbe::DetermineModuleDirection() {
    // An open status window would keep its old text in ShowStatus, so it is closed first.
    CloseStatusDialog();
    IMeas* meas = m_pMeas.get();
    if (meas == nullptr)
        return false;
    if (IsModuleInternal()) {
        m_bModuleDirKnown = true;
        m_bModuleSideA = true;
        return true;
    }
    if (m_bModuleDirKnown)
        return true;
    if (!m_module.IsSelected() && !m_module.Detect(ModuleChooser()))
        return false;
    if (!m_module.IsSelected())
        return false;
    ShowStatus("Determining module direction....", "Vexa module detected");
    op::WaitCursor wait;
    SetUpInstrument();
    int points = m_nPoints;
    meas->ReadNumPoints(&points);
    meas->SetS11();
    const bool fullSweep = IsModule5F6A() || IsTrekmodModule();
    if (!fullSweep) {
        // An 11-point test sweep over the channel's list; a shorter list gives what it has.
        const int n = std::min(11, m_freqs.GetSize());
        meas->Setup_inst(m_freqs.GetData(), n, 1);
    }
    meas->SetDisplayFormat("POL", nullptr, 0);
    // The buffers match the test sweep: 201 frequencies give 11 points and 5 give 5. An empty list
    // still gives 1, because the contrast reads element 0.
    const int size = fullSweep ? m_nPoints : std::min(11, std::max(1, m_freqs.GetSize()));
    CData aOpen, aShort, bOpen, bShort;
    for (CData* d : {&aOpen, &aShort, &bOpen, &bShort})
        d->SetSize(size);
    // The direction is not known yet: each side's states are asked directly, not through
    // SetModuleToThru.
    m_bModuleSideA = true;
    m_module.SetOnePortState(0, 0, ModuleChooser());
    meas->MeasStd(&aOpen);
    m_module.SetOnePortState(0, 1, ModuleChooser());
    meas->MeasStd(&aShort);
    m_bModuleSideA = false;
    m_module.SetOnePortState(1, 0, ModuleChooser());
    meas->MeasStd(&bOpen);
    m_module.SetOnePortState(1, 1, ModuleChooser());
    meas->MeasStd(&bShort);
    auto contrast = [](const CData& s, const CData& o) {
        return std::abs(std::complex<double>(s[0].re - o[0].re, s[0].im - o[0].im));
    };
    const double dA = contrast(aShort, aOpen);
    const double dB = contrast(bShort, bOpen);
    // With contrasts of 1.8 on A and 0.05 on B, side A is taken; equal contrasts give side B.
    m_bModuleSideA = dB < dA;
    m_bModuleDirKnown = true;
    // The test changed the display format and, for the short sweep, the frequency setup, so the
    // channel's own setup is applied again.
    SetUpInstrument();
    CloseStatusDialog();
    return true;
}

void CProbe::ResetModule() {
    if (m_nRefreshStd != velloran::probe::kRefreshModule)
        return;
    m_module.Forget();
    // Without clearing this flag, DetermineModuleDirection would return early and keep the side
    // found for the forgotten module.
    m_bModuleDirKnown = false;
    m_bModuleSideA = true;
    if (m_module.Detect(ModuleChooser())) {
        DetermineModuleDirection();
        SetModuleToThru();
    }
    // Called for its side effects: Forget and the cleared flag are followed by a fresh decision on
    // whether built-in standards are in use.
    IsModuleInternal();
}
