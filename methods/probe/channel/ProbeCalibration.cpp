// The probe channel's calibration: the interactive three-standard calibration, its three
// automation steps, the refresh with one standard and the refresh from the calibration module.
// An analyzer that refuses a step or answers short stops the sequence: the operator is told,
// the channel keeps the calibration it had (the analyzer gets its terms back) and the
// sequence reports failure.

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeWindows.h"
#include "platform/text/Printf.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace op = velloran::op;
namespace probe = velloran::probe;

namespace {

// The one result of CorrectionOff that LacksInstrumentCalibration takes as a missing calibration;
// any other value lets the sequence go on.
constexpr int kNoInstrumentCalibration = 3;

// Each array emptied, then n points of 0 + 0j.
void SizeTo(int n, std::initializer_list<CData*> arrays) {
    for (CData* data : arrays) {
        data->RemoveAll();
        data->SetSize(n);
    }
}

// Correction off; an analyzer without an instrument calibration of its own cannot be given a
// probe calibration, which the operator is told. True then.
bool LacksInstrumentCalibration(IMeas& meas) {
    if (meas.CorrectionOff() != kNoInstrumentCalibration)
        return false;
    op::Current().MessageBox("An instrument calibration must be performed before a "
                             "measurement calibration can be performed.",
                             "Measure Menu", op::kOk | op::kIconStop);
    return true;
}

} // namespace

// What Refused puts back when a sequence fails. m_nStdsDone is not part of it, so a refusal leaves
// the count of automation steps as it stands.
struct CProbe::CalibrationSnapshot {
    bool calibrated;
    CData ed, es, er, std1, std2, std3, moduleOpen, moduleShort, moduleLoad, refresh;
    std::vector<std::uint8_t> learn;
    std::int16_t learnLength;
};

// The values are matched to the snapshot's members by position. Most are CData, so a swapped pair
// would still compile and would restore one array into another; keep this list in the order of the
// struct.
CProbe::CalibrationSnapshot CProbe::TakeSnapshot() const {
    return {m_bCalibrated, m_ed,       m_es,          m_er,          m_std1Meas,
            m_std2Meas,    m_std3Meas, m_moduleOpen,  m_moduleShort, m_moduleLoad,
            m_refreshMeas, m_learn,    m_nLearnLength};
}

bool CProbe::Refused(const CalibrationSnapshot& previous) {
    return Refused(previous, "The analyzer refused a request or returned fewer points than "
                             "asked. The previous calibration is kept.");
}

// Common way out for a failed step. It gives false in every case, so that callers can return its
// result directly. The prompt is closed if it is still open, since some callers fail after
// EndPrompt.
bool CProbe::Refused(const CalibrationSnapshot& previous, const std::string& why) {
    if (PromptDialogOpen())
        EndPrompt();
    m_bCalibrated = previous.calibrated;
    m_ed = previous.ed;
    m_es = previous.es;
    m_er = previous.er;
    m_std1Meas = previous.std1;
    m_std2Meas = previous.std2;
    m_std3Meas = previous.std3;
    m_moduleOpen = previous.moduleOpen;
    m_moduleShort = previous.moduleShort;
    m_moduleLoad = previous.moduleLoad;
    m_refreshMeas = previous.refresh;
    m_learn = previous.learn;
    m_nLearnLength = previous.learnLength;
    if (IMeas* meas = m_pMeas.get()) {
        meas->ClearLabels();
        // The fields are restored above, so these are the previous terms. Without a previous
        // calibration there is nothing to send, and the analyzer just returns to its continuous
        // sweep.
        if (m_bCalibrated)
            meas->DownloadCal(&m_ed, &m_es, &m_er);
        meas->Continous();
    }
    op::Current().MessageBox(why, velloran::text::Sprintf("Calibration - Channel %d", m_nChannel),
                             op::kOk | op::kIconStop);
    return false;
}

// Runs before a sequence touches any reading. A table standard whose file does not load ends the
// sequence here, with the stored calibration unchanged; standards of other models are not loaded.
bool CProbe::PrepareCalibration() {
    ReleaseModule();
    for (std::size_t k = 0; k < 3; ++k)
        if (m_nStdModel[k] == probe::kTable && !m_userStd[k].LoadTable("", false))
            return false;
    return true;
}

// Loads the default tables from the document's folder for the standards that use one: index 0
// takes std1.prn, index 2 takes std3.prn. Without a document nothing is loaded.
void CProbe::LoadStandardFiles() {
    if (m_pDoc.get() == nullptr)
        return;
    const std::filesystem::path folder = Host().DataFolder();
    for (std::size_t k = 0; k < 3; ++k)
        if (m_nStdModel[k] == probe::kTable)
            m_userStd[k].LoadTable((folder / ("std" + std::to_string(k + 1) + ".prn")).string(),
                                   true);
}

// Drops the calibrated mark and the finished automation steps together, so that step 3 cannot
// build on readings taken before the restart. The arrays themselves are not emptied.
void CProbe::RestartCalibration() {
    m_bCalibrated = false;
    m_nStdsDone = 0;
}

// Gives true if the port changed. Choosing the present port again must do nothing, because a
// change discards the calibration. The new port is stored before the host is told, so the host can
// read it from the channel.
bool CProbe::ChangePort(int port) {
    if (port == m_nPort)
        return false;
    RestartCalibration();
    m_nPort = port;
    if (IMeas* meas = m_pMeas.get()) {
        meas->SetPorts(port, 0);
        meas->SetS11();
    }
    Host().PortChanged(*this);
    ResetModule();
    return true;
}

// Reads into a local buffer and takes it over after success, so a failed read leaves the old learn
// string and its length as a matching pair. The caller must have made sure that there is an
// analyzer.
bool CProbe::ReadLearnString() {
    std::vector<std::uint8_t> learn(kLearnSize, 0);
    std::int16_t bytes = 0;
    if (m_pMeas.get()->GetLearnStr(reinterpret_cast<char*>(learn.data()), &bytes) != 0)
        return false;
    m_learn = std::move(learn);
    m_nLearnLength = bytes;
    return true;
}

void CProbe::CalibrationDone() {
    Host().CalibrationStored(*this);
}

// Turns the out_of_range of the computation into false, which callers treat like a refusal by the
// analyzer. Other exceptions pass through.
bool CProbe::ComputeTermsChecked() {
    try {
        ComputeErrorTerms();
    } catch (const std::out_of_range&) {
        return false;
    }
    return true;
}

// Measures standard k into its own array; k runs from 1 to 3, and anything but 1 or 2 lands in the
// third. For the air, short and water type the display commands count as part of the step, so a
// refusal of one fails the standard even though its reading was taken.
bool CProbe::MeasureStandard(IMeas& meas, int k) {
    CData& standard = k == 1 ? m_std1Meas : k == 2 ? m_std2Meas : m_std3Meas;
    if (meas.MeasStd(&standard) != 0)
        return false;
    if (m_nCalType != probe::kAirShortWater)
        return true;
    // The analyzer shows the later standards divided by the air it keeps in memory.
    if (k == 1)
        return meas.DataToMemory() == 0 && meas.DataDivMemory() == 0;
    if (k == 2)
        return meas.DataDivMemory() == 0 && meas.DataDivMemory() == 0;
    return true;
}

// Common end of Calibrate and CalibrateStandard3. The terms go to the analyzer before the learn
// string is read, so the stored instrument state is the one that follows the download. Without an
// analyzer both are skipped and the channel still counts as calibrated.
bool CProbe::DownloadCalibration(const CalibrationSnapshot& previous) {
    IMeas* meas = m_pMeas.get();
    if (meas != nullptr && meas->DownloadCal(&m_ed, &m_es, &m_er) != 0)
        return Refused(previous);
    EndPrompt();
    if (meas != nullptr && !ReadLearnString())
        return Refused(previous);
    // Set before the module is measured; if that fails, Refused puts the earlier mark back along
    // with the arrays.
    m_bCalibrated = true;
    if (!MeasureModuleStandards())
        return Refused(previous);
    if (meas != nullptr)
        meas->Continous();
    return true;
}

// Sends the terms and, once they are accepted, reads the learn string again so that the two belong
// together. No analyzer counts as success.
bool CProbe::SendTerms() {
    IMeas* meas = m_pMeas.get();
    return meas == nullptr || (meas->DownloadCal(&m_ed, &m_es, &m_er) == 0 && ReadLearnString());
}

bool CProbe::Calibrate() {
    if (!PrepareCalibration())
        return false;
    IMeas* meas = m_pMeas.get();
    if (meas == nullptr)
        return false;
    // Has to be taken before the mark is cleared and before SizeTo empties the standards; a later
    // snapshot would hold the emptied state, and Refused could not bring the calibration back.
    const CalibrationSnapshot previous = TakeSnapshot();
    m_bCalibrated = false;
    meas->Continous();
    if (LacksInstrumentCalibration(*meas))
        return false;
    meas->DisplayData();
    SizeTo(GetNumPoints(), {&m_std1Meas, &m_std2Meas, &m_std3Meas});
    meas->SetDisplayFormat("POL", nullptr, 0);

    for (int k = 1; k <= 3; ++k) {
        // The first prompt opens the bar; the others step it.
        ShowPrompt({GetStdPrompt(k), GetStdMeasuringText(k), k == 1 ? 5 : 0, "Measure", "Abort"});
        if (!WaitForOperator())
            return false;
        if (k > 1)
            meas->DisplayData();
        if (!MeasureStandard(*meas, k))
            return Refused(previous);
        if (k < 3)
            meas->Continous();
        else
            meas->ClearLabels();
    }

    ShowPromptText("Computing Calibration...");
    // The error terms are computed after all three readings are in. A failure here is handled like
    // a refused measurement and restores the snapshot.
    if (!ComputeTermsChecked())
        return Refused(previous);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    meas->Continous();

    ShowPrompt({"Ready to Download Calibration?", "Downloading Calibration...", 0, "Yes", "No"});
    if (!WaitForOperator())
        return false;
    if (!DownloadCalibration(previous))
        return false;
    CalibrationDone();
    return true;
}

// Shared by automation steps 1 and 2; step 3 goes its own way because it also computes and
// downloads. Without an analyzer the step counts as done.
bool CProbe::MeasureAutomationStep(const CalibrationSnapshot& previous, int k) {
    if (IMeas* meas = m_pMeas.get()) {
        meas->SetDisplayFormat("POL", nullptr, 0);
        if (!MeasureStandard(*meas, k))
            return Refused(previous);
        meas->Continous();
    }
    // k serves as a bit: steps 1 and 2 give 1 | 2 = 3, while step 1 done twice stays at 1. A k of
    // 3 would mark both steps at once.
    m_nStdsDone |= k;
    CalibrationDone();
    return true;
}

// First of the three automation steps. It loads the tables, checks the instrument calibration and
// sizes all three arrays, none of which step 2 repeats. It has to come before step 2, whose
// reading SizeTo would empty.
bool CProbe::CalibrateStandard1() {
    if (!PrepareCalibration())
        return false;
    IMeas* meas = m_pMeas.get();
    if (meas != nullptr && LacksInstrumentCalibration(*meas))
        return false;
    const CalibrationSnapshot previous = TakeSnapshot();
    if (meas != nullptr)
        meas->DisplayData();
    SizeTo(GetNumPoints(), {&m_std1Meas, &m_std2Meas, &m_std3Meas});
    m_bCalibrated = false;
    return MeasureAutomationStep(previous, 1);
}

bool CProbe::CalibrateStandard2() {
    const CalibrationSnapshot previous = TakeSnapshot();
    if (IMeas* meas = m_pMeas.get())
        meas->DisplayData();
    return MeasureAutomationStep(previous, 2);
}

bool CProbe::CalibrateStandard3() {
    // Both bits must be set. With step 1 alone the value is 1 and the operator is sent back.
    if (m_nStdsDone != 3) {
        op::Current().MessageBox("Perform calibration standard 1 and 2 first.", "Calibration",
                                 op::kOk | op::kIconExclamation);
        return false;
    }
    IMeas* meas = m_pMeas.get();
    // This snapshot already holds the readings of steps 1 and 2. A refusal brings them back and
    // leaves m_nStdsDone at 3, so step 3 can be tried again by itself.
    const CalibrationSnapshot previous = TakeSnapshot();
    if (meas != nullptr) {
        meas->DisplayData();
        if (!MeasureStandard(*meas, 3))
            return Refused(previous);
        meas->ClearLabels();
    }
    ShowPromptText("Computing Calibration...");
    if (!ComputeTermsChecked())
        return Refused(previous);
    ShowPromptText("Downloading Calibration...");
    if (!DownloadCalibration(previous))
        return false;
    // Reset after success, so that the next calibration has to measure standards 1 and 2 again.
    m_nStdsDone = 0;
    CalibrationDone();
    return true;
}

// Measures the module's three states into the arrays the caller names. Without an analyzer they
// are sized, hold zeros and count as success.
bool CProbe::MeasureModuleStates(CData& open, CData& shorted, CData& load) {
    SizeTo(GetNumPoints(), {&open, &shorted, &load});
    IMeas* meas = m_pMeas.get();
    if (meas == nullptr)
        return true;
    // After a switch the operator cancelled the module is in an unknown state: nothing more
    // is switched or taken as a standard.
    bool switched = SetModuleOpen();
    // Two flags run side by side. A cancelled switch clears both, so nothing more is switched or
    // measured; a failed measurement clears whole alone, and the switching goes on. If the switch
    // to short is cancelled, for example, load is neither switched nor read. The return to thru
    // runs in each case.
    bool whole = switched && meas->MeasStd(&open) == 0;
    switched = switched && SetModuleShort();
    whole = whole && switched && meas->MeasStd(&shorted) == 0;
    switched = switched && SetModuleLoad();
    whole = whole && switched && meas->MeasStd(&load) == 0;
    SetModuleToThru();
    return whole;
}

// Takes the module's references at the end of a calibration. A channel without a selected module
// needs none, so that is a success and does not fail the calibration.
bool CProbe::MeasureModuleStandards() {
    if (!m_module.IsSelected())
        return true;
    return MeasureModuleStates(m_moduleOpen, m_moduleShort, m_moduleLoad);
}

bool CProbe::MeasureModuleAsStandards() {
    // The module stands in for the calibration standards here, so it is read with correction off,
    // unlike the references, which are read after the new terms were downloaded.
    if (IMeas* meas = m_pMeas.get())
        meas->CorrectionOff();
    return MeasureModuleStates(m_std1Meas, m_std2Meas, m_std3Meas);
}

bool CProbe::RefreshCalibration() {
    if (!m_bCalibrated) {
        op::Current().MessageBox("A calibration must be performed before it can be refreshed.",
                                 velloran::text::Sprintf("Calibration - Channel %d", m_nChannel),
                                 op::kOk | op::kIconStop);
        return false;
    }
    // The module path has its own snapshot, measurement and download, and asks the operator for no
    // standard.
    if (m_nRefreshStd == probe::kRefreshModule)
        return RefreshWithModule();
    const CalibrationSnapshot previous = TakeSnapshot();
    // Only the refresh reading is emptied; the three standards and the terms stay for the
    // computation that follows.
    SizeTo(GetNumPoints(), {&m_refreshMeas});
    ShowPrompt({GetRefreshPrompt(), GetRefreshMeasuringText(), 2, "Measure", "Abort"});
    if (!WaitForOperator())
        return false;
    IMeas* meas = m_pMeas.get();
    if (meas != nullptr && meas->MeasStd(&m_refreshMeas) != 0)
        return Refused(previous);
    ShowPromptText("Computing Calibration...");
    try {
        ApplyRefreshStandard();
    } catch (const std::out_of_range&) {
        return Refused(previous);
    }
    ShowPromptText("Downloading Calibration...");
    if (!SendTerms())
        return Refused(previous);
    if (meas != nullptr)
        meas->ClearLabels();
    EndPrompt();
    if (meas != nullptr)
        meas->Continous();
    CalibrationDone();
    return true;
}

namespace {

// Two readings alike at every point, to the last bits a float keeps: one switch state read
// twice, not two states.
bool ReadAlike(const CData& a, const CData& b) {
    // Arrays of different length, or empty ones, do not count as alike, so missing data is not
    // reported as a module that failed to switch.
    if (a.GetSize() != b.GetSize() || a.GetSize() == 0)
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        const double d = std::hypot(a[i].re - b[i].re, a[i].im - b[i].im);
        // The limit is relative to the larger of the two magnitudes: at 0.5 a difference up to
        // 5e-7 passes as the same reading. The floor of 1e-12 keeps the scale above zero; two zero
        // readings differ by 0 and are alike.
        const double scale =
            std::max({std::hypot(a[i].re, a[i].im), std::hypot(b[i].re, b[i].im), 1e-12});
        if (d > 1e-6 * scale)
            return false;
    }
    return true;
}

} // namespace

// Gives the text for the operator, or an empty one if no fault was found. The case without an
// analyzer must leave first: its arrays hold zeros, which ReadAlike would report as a module that
// did not switch.
std::string CProbe::ModuleReadingFault() const {
    if (m_pMeas.get() == nullptr || m_module.m_bBuiltIn)
        return {};
    if (m_module.SwitchRefused())
        return "The calibration module did not take a switch. The calibration was not "
               "refreshed; the previous calibration is kept.";
    // A standard that reads as the one before it was not switched to. (Readings as those of
    // an earlier refresh are no sign: a module and path that did not drift repeat them.)
    if (ReadAlike(m_std1Meas, m_std2Meas) || ReadAlike(m_std2Meas, m_std3Meas) ||
        ReadAlike(m_std1Meas, m_std3Meas))
        return "The calibration module's open, short and load read alike: the module did not "
               "switch. The calibration was not refreshed; the previous calibration is kept.";
    return {};
}

bool CProbe::RefreshWithModule() {
    if (m_nRefreshStd != probe::kRefreshModule)
        return false;
    op::WaitCursor wait;
    const CalibrationSnapshot previous = TakeSnapshot();
    ReleaseModule();
    // Cleared before the measurement, so that ModuleReadingFault sees a refusal from this run and
    // not from an earlier one.
    m_module.ResetSwitchRefused();
    if (!MeasureModuleAsStandards())
        return Refused(previous);
    // Catches a module that did not switch although the measurements themselves succeeded. It must
    // come before the computation, which would otherwise derive terms from one state read three
    // times.
    if (const std::string why = ModuleReadingFault(); !why.empty())
        return Refused(previous, why);
    try {
        ComputeModuleErrorTerms();
    } catch (const std::out_of_range&) {
        // No module references from a calibration: nothing to refresh against.
        return Refused(previous);
    }
    if (!SendTerms())
        return Refused(previous);
    if (IMeas* meas = m_pMeas.get())
        meas->Continous();
    m_bCalibrated = true;
    CalibrationDone();
    return true;
}
