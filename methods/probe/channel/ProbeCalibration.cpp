// The probe channel's calibration: the interactive three-standard calibration, its three
// automation steps, the refresh with one standard and the refresh from the calibration module.
// An analyzer that refuses a step or answers short stops the sequence: the operator is told,
// the channel keeps the calibration it had (the analyzer gets its terms back) and the
// sequence reports failure.

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeWindows.h"
#include "platform/text/Printf.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace op = velloran::op;
namespace probe = velloran::probe;

namespace {

constexpr int kNoInstrumentCalibration = 3;

void SizeTo(CData& data, int n) {
    data.RemoveAll();
    data.SetSize(n);
}

} // namespace

struct CProbe::CalibrationSnapshot {
    bool calibrated;
    CData ed, es, er, std1, std2, std3, moduleOpen, moduleShort, moduleLoad;
    std::vector<std::uint8_t> learn;
    std::int16_t learnLength;
};

CProbe::CalibrationSnapshot CProbe::TakeSnapshot() const {
    return {m_bCalibrated, m_ed,         m_es,          m_er,          m_std1Meas,
            m_std2Meas,    m_std3Meas,   m_moduleOpen,  m_moduleShort, m_moduleLoad,
            m_learn,       m_nLearnLength};
}

bool CProbe::Refused(const CalibrationSnapshot& previous) {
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
    m_learn = previous.learn;
    m_nLearnLength = previous.learnLength;
    if (IMeas* meas = m_pMeas.get()) {
        meas->ClearLabels();
        if (m_bCalibrated)
            meas->DownloadCal(&m_ed, &m_es, &m_er);
        meas->Continous();
    }
    op::Current().MessageBox("The analyzer refused a request or returned fewer points than "
                             "asked. The previous calibration is kept.",
                             velloran::text::Sprintf("Calibration - Channel %d", m_nChannel),
                             op::kOk | op::kIconStop);
    return false;
}

bool CProbe::PrepareCalibration() {
    ReleaseModule();
    for (std::size_t k = 0; k < 3; ++k)
        if (m_nStdModel[k] == probe::kTable && !m_userStd[k].LoadTable("", false))
            return false;
    return true;
}

void CProbe::LoadStandardFiles() {
    if (m_pDoc.get() == nullptr)
        return;
    const std::filesystem::path folder = Host().DataFolder();
    for (std::size_t k = 0; k < 3; ++k)
        if (m_nStdModel[k] == probe::kTable)
            m_userStd[k].LoadTable((folder / ("std" + std::to_string(k + 1) + ".prn")).string(),
                                   true);
}

bool CProbe::ChangePort(int port) {
    if (port == m_nPort)
        return false;
    m_bCalibrated = false;
    m_nPort = port;
    if (IMeas* meas = m_pMeas.get()) {
        meas->SetPorts(port, 0);
        meas->SetS11();
    }
    Host().PortChanged(*this);
    ResetModule();
    return true;
}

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

bool CProbe::ComputeTermsChecked() {
    try {
        ComputeErrorTerms();
    } catch (const std::out_of_range&) {
        return false;
    }
    return true;
}

bool CProbe::Calibrate() {
    if (!PrepareCalibration())
        return false;
    IMeas* meas = m_pMeas.get();
    if (meas == nullptr)
        return false;
    const CalibrationSnapshot previous = TakeSnapshot();
    m_bCalibrated = false;
    meas->Continous();
    if (meas->CorrectionOff() == kNoInstrumentCalibration) {
        op::Current().MessageBox("An instrument calibration must be performed before a "
                                 "measurement calibration can be performed.",
                                 "Measure Menu", op::kOk | op::kIconStop);
        return false;
    }
    meas->DisplayData();
    const int n = GetNumPoints();
    SizeTo(m_std1Meas, n);
    SizeTo(m_std2Meas, n);
    SizeTo(m_std3Meas, n);
    meas->SetDisplayFormat("POL", nullptr, 0);
    const bool airShortWater = m_nCalType == probe::kAirShortWater;

    ShowPrompt({GetStd1Prompt(), GetStdMeasuringText(1), 5, "Measure", "Abort"});
    if (!WaitForOperator())
        return false;
    if (meas->MeasStd(&m_std1Meas) != 0)
        return Refused(previous);
    if (airShortWater && (meas->DataToMemory() != 0 || meas->DataDivMemory() != 0))
        return Refused(previous);
    meas->Continous();

    ShowPrompt({GetStd2Prompt(), GetStdMeasuringText(2), 0, "Measure", "Abort"});
    if (!WaitForOperator())
        return false;
    meas->DisplayData();
    if (meas->MeasStd(&m_std2Meas) != 0)
        return Refused(previous);
    if (airShortWater && (meas->DataDivMemory() != 0 || meas->DataDivMemory() != 0))
        return Refused(previous);
    meas->Continous();

    ShowPrompt({GetStd3Prompt(), GetStdMeasuringText(3), 0, "Measure", "Abort"});
    if (!WaitForOperator())
        return false;
    meas->DisplayData();
    if (meas->MeasStd(&m_std3Meas) != 0)
        return Refused(previous);
    meas->ClearLabels();

    ShowPromptText("Computing Calibration...");
    if (!ComputeTermsChecked())
        return Refused(previous);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    meas->Continous();

    ShowPrompt({"Ready to Download Calibration?", "Downloading Calibration...", 0, "Yes", "No"});
    if (!WaitForOperator())
        return false;
    if (meas->DownloadCal(&m_ed, &m_es, &m_er) != 0) {
        EndPrompt();
        return Refused(previous);
    }
    EndPrompt();
    if (!ReadLearnString())
        return Refused(previous);
    m_bCalibrated = true;
    if (!MeasureModuleStandards())
        return Refused(previous);
    meas->Continous();
    CalibrationDone();
    return true;
}

bool CProbe::CalibrateStandard1() {
    if (!PrepareCalibration())
        return false;
    IMeas* meas = m_pMeas.get();
    if (meas != nullptr && meas->CorrectionOff() == kNoInstrumentCalibration) {
        op::Current().MessageBox("An instrument calibration must be performed before a "
                                 "measurement calibration can be performed.",
                                 "Measure Menu", op::kOk | op::kIconStop);
        return false;
    }
    const CalibrationSnapshot previous = TakeSnapshot();
    if (meas != nullptr)
        meas->DisplayData();
    const int n = GetNumPoints();
    SizeTo(m_std1Meas, n);
    SizeTo(m_std2Meas, n);
    SizeTo(m_std3Meas, n);
    m_bCalibrated = false;
    if (meas != nullptr) {
        meas->SetDisplayFormat("POL", nullptr, 0);
        if (meas->MeasStd(&m_std1Meas) != 0)
            return Refused(previous);
        if (m_nCalType == probe::kAirShortWater &&
            (meas->DataToMemory() != 0 || meas->DataDivMemory() != 0))
            return Refused(previous);
        meas->Continous();
    }
    m_nStdsDone |= 1;
    CalibrationDone();
    return true;
}

bool CProbe::CalibrateStandard2() {
    IMeas* meas = m_pMeas.get();
    if (meas != nullptr) {
        const CalibrationSnapshot previous = TakeSnapshot();
        meas->DisplayData();
        meas->SetDisplayFormat("POL", nullptr, 0);
        if (meas->MeasStd(&m_std2Meas) != 0)
            return Refused(previous);
        if (m_nCalType == probe::kAirShortWater &&
            (meas->DataDivMemory() != 0 || meas->DataDivMemory() != 0))
            return Refused(previous);
        meas->Continous();
    }
    m_nStdsDone |= 2;
    CalibrationDone();
    return true;
}

bool CProbe::CalibrateStandard3() {
    if (m_nStdsDone != 3) {
        op::Current().MessageBox("Perform calibration standard 1 and 2 first.", "Calibration",
                                 op::kOk | op::kIconExclamation);
        return false;
    }
    IMeas* meas = m_pMeas.get();
    const CalibrationSnapshot previous = TakeSnapshot();
    if (meas != nullptr) {
        meas->DisplayData();
        if (meas->MeasStd(&m_std3Meas) != 0)
            return Refused(previous);
        meas->ClearLabels();
    }
    ShowPromptText("Computing Calibration...");
    if (!ComputeTermsChecked())
        return Refused(previous);
    ShowPromptText("Downloading Calibration...");
    if (meas != nullptr && meas->DownloadCal(&m_ed, &m_es, &m_er) != 0)
        return Refused(previous);
    EndPrompt();
    if (meas != nullptr && !ReadLearnString())
        return Refused(previous);
    m_bCalibrated = true;
    if (!MeasureModuleStandards())
        return Refused(previous);
    if (meas != nullptr)
        meas->Continous();
    m_nStdsDone = 0;
    CalibrationDone();
    return true;
}

bool CProbe::MeasureModuleStandards() {
    if (!m_module.IsSelected())
        return true;
    const int n = GetNumPoints();
    SizeTo(m_moduleOpen, n);
    SizeTo(m_moduleShort, n);
    SizeTo(m_moduleLoad, n);
    IMeas* meas = m_pMeas.get();
    if (meas == nullptr)
        return true;
    bool whole = true;
    SetModuleOpen();
    whole = whole && meas->MeasStd(&m_moduleOpen) == 0;
    SetModuleShort();
    whole = whole && meas->MeasStd(&m_moduleShort) == 0;
    SetModuleLoad();
    whole = whole && meas->MeasStd(&m_moduleLoad) == 0;
    SetModuleToThru();
    return whole;
}

bool CProbe::MeasureModuleAsStandards() {
    IMeas* meas = m_pMeas.get();
    if (meas != nullptr)
        meas->CorrectionOff();
    const int n = GetNumPoints();
    SizeTo(m_std1Meas, n);
    SizeTo(m_std2Meas, n);
    SizeTo(m_std3Meas, n);
    if (meas == nullptr)
        return true;
    bool whole = true;
    SetModuleOpen();
    whole = whole && meas->MeasStd(&m_std1Meas) == 0;
    SetModuleShort();
    whole = whole && meas->MeasStd(&m_std2Meas) == 0;
    SetModuleLoad();
    whole = whole && meas->MeasStd(&m_std3Meas) == 0;
    SetModuleToThru();
    return whole;
}

bool CProbe::RefreshCalibration() {
    if (!m_bCalibrated) {
        op::Current().MessageBox("A calibration must be performed before it can be refreshed.",
                                 velloran::text::Sprintf("Calibration - Channel %d", m_nChannel),
                                 op::kOk | op::kIconStop);
        return false;
    }
    if (m_nRefreshStd == probe::kRefreshModule)
        return RefreshWithModule();
    const CalibrationSnapshot previous = TakeSnapshot();
    const CData previousRefresh = m_refreshMeas;
    SizeTo(m_refreshMeas, GetNumPoints());
    ShowPrompt({GetRefreshPrompt(), GetRefreshMeasuringText(), 2, "Measure", "Abort"});
    if (!WaitForOperator())
        return false;
    IMeas* meas = m_pMeas.get();
    if (meas != nullptr && meas->MeasStd(&m_refreshMeas) != 0) {
        m_refreshMeas = previousRefresh;
        return Refused(previous);
    }
    ShowPromptText("Computing Calibration...");
    try {
        ApplyRefreshStandard();
    } catch (const std::out_of_range&) {
        m_refreshMeas = previousRefresh;
        return Refused(previous);
    }
    ShowPromptText("Downloading Calibration...");
    if (meas != nullptr) {
        if (meas->DownloadCal(&m_ed, &m_es, &m_er) != 0 || !ReadLearnString()) {
            m_refreshMeas = previousRefresh;
            return Refused(previous);
        }
        meas->ClearLabels();
    }
    EndPrompt();
    if (meas != nullptr)
        meas->Continous();
    CalibrationDone();
    return true;
}

bool CProbe::RefreshWithModule() {
    if (m_nRefreshStd != probe::kRefreshModule)
        return false;
    op::WaitCursor wait;
    const CalibrationSnapshot previous = TakeSnapshot();
    ReleaseModule();
    if (!MeasureModuleAsStandards())
        return Refused(previous);
    try {
        ComputeModuleErrorTerms();
    } catch (const std::out_of_range&) {
        // No module references from a calibration: nothing to refresh against.
        return Refused(previous);
    }
    IMeas* meas = m_pMeas.get();
    if (meas != nullptr) {
        if (meas->DownloadCal(&m_ed, &m_es, &m_er) != 0 || !ReadLearnString())
            return Refused(previous);
        meas->Continous();
    }
    m_bCalibrated = true;
    CalibrationDone();
    return true;
}
