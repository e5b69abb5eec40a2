// The arch calibration's computation after the wizard's Finish: the raw plate and empty
// references measured with correction off are written back into the analyzer's traces, gated
// there around the plate's time-domain peak and read back; the gated S21 and S12 replace the
// raw ones. S11 and S22 keep the raw plate values (and zeros for the empty fixture).

#include "methods/arch/channel/Arch.h"

#include "instruments/core/IMeas.h"
#include "methods/arch/channel/ArchStatusPump.h"
#include "methods/arch/channel/PlateContrast.h"

#include <string>
#include <tuple>

namespace {

namespace op = velloran::op;

constexpr const char* kCalibrationFailed =
    "The analyzer refused a step of the calibration or returned too few points. The previous "
    "calibration is kept.";

} // namespace

void CArch::ResizeReferences(int n) {
    for (std::array<CData, 4>* standard : {&m_tePlate, &m_teEmpty, &m_tmPlate, &m_tmEmpty})
        for (CData& reference : *standard)
            reference.SetSize(n);
}

namespace {

void Upload(IMeas& analyzer, std::array<CData, 4>& standard, std::initializer_list<int> order,
            int selectedLast) {
    auto select = [&analyzer](int parameter) {
        switch (parameter) {
        case CArch::kS11:
            analyzer.SetS11();
            break;
        case CArch::kS21:
            analyzer.SetS21();
            break;
        case CArch::kS12:
            analyzer.SetS12();
            break;
        default:
            analyzer.SetS22();
            break;
        }
    };
    for (int parameter : order) {
        select(parameter);
        analyzer.DownloadData(&standard[static_cast<std::size_t>(parameter)]);
    }
    select(selectedLast);
}

} // namespace

void CArch::UploadTePlateStandards() {
    if (IMeas* analyzer = Host().Instrument())
        Upload(*analyzer, m_tePlate, {kS21, kS12, kS22, kS11}, kS21);
}

void CArch::UploadTeEmptyStandards() {
    if (IMeas* analyzer = Host().Instrument())
        Upload(*analyzer, m_teEmpty, {kS22, kS11, kS12, kS21}, kS22);
}

void CArch::UploadTmPlateStandards() {
    if (IMeas* analyzer = Host().Instrument())
        Upload(*analyzer, m_tmPlate, {kS21, kS12, kS22, kS11}, kS21);
}

void CArch::UploadTmEmptyStandards() {
    if (IMeas* analyzer = Host().Instrument())
        Upload(*analyzer, m_tmEmpty, {kS22, kS11, kS12, kS21}, kS22);
}

bool CArch::GatePosition(std::array<CData, 4>& plate, std::array<CData, 4>& empty, bool tm) {
    IMeas& a = *Host().Instrument();
    const double start = m_searchStartNs * 1e-9;
    const double stop = m_searchStopNs * 1e-9;
    const double span = m_gateSpanNs * 1e-9;
    bool ok = true;
    auto check = [&ok](int result) { ok = ok && result == 0; };
    const std::size_t s21 = kS21, s12 = kS12;

    tm ? UploadTmPlateStandards() : UploadTePlateStandards();
    a.SetS21();
    a.SetTimeDomainRange(start, stop);
    check(a.FindTimeDomainPeak(&m_gateCentreS21));
    a.SetGate(m_gateCentreS21, span, m_gateShape);
    a.GateOn();
    check(a.RetMeas(&plate[s21]));
    a.GateOff();
    a.SetS12();
    check(a.FindTimeDomainPeak(&m_gateCentreS12));
    a.SetGate(m_gateCentreS12, span, m_gateShape);
    a.GateOn();
    check(a.RetMeas(&plate[s12]));
    a.GateOff();

    tm ? UploadTmEmptyStandards() : UploadTeEmptyStandards();
    a.SetS21();
    a.SetGate(m_gateCentreS21, span, m_gateShape);
    a.GateOn();
    check(a.RetMeas(&empty[s21]));
    a.GateOff();
    a.SetS12();
    a.SetGate(m_gateCentreS12, span, m_gateShape);
    a.GateOn();
    check(a.RetMeas(&empty[s12]));
    return ok;
}

bool CArch::ComputeCalibration() {
    IMeas* analyzer = Host().Instrument();
    if (analyzer == nullptr) {
        op::Current().MessageBox("This function requires an instrument.", "Instrument",
                                 op::kOk | op::kIconExclamation);
        return false;
    }
    // A refused gating step or a short trace must not replace a working calibration with
    // half-gated references.
    const auto tePlate = m_tePlate, teEmpty = m_teEmpty, tmPlate = m_tmPlate, tmEmpty = m_tmEmpty;
    const double centre21 = m_gateCentreS21, centre12 = m_gateCentreS12;

    ShowStatus("Calculating calibration coefficients...", "Dera calibration");
    bool ok = false;
    std::string refusal = kCalibrationFailed;
    // Gated references whose plate does not stand out would turn every sample into no
    // reflection: the calibration is refused with the reason instead.
    auto contrasted = [this, &refusal](const std::array<CData, 4>& plate,
                                       const std::array<CData, 4>& empty, const char* position) {
        for (const auto& [parameter, name, centre] :
             {std::tuple{kS21, "S21", m_gateCentreS21}, std::tuple{kS12, "S12", m_gateCentreS12}}) {
            const std::size_t k = static_cast<std::size_t>(parameter);
            refusal = velloran::arch::PlateContrastRefusal(plate[k], empty[k], m_numPoints, name,
                                                           position, centre);
            if (!refusal.empty())
                return false;
        }
        return true;
    };
    {
        // The gating is the analyzer's pauses, seconds at each parameter it selects: the
        // status window repaints through them.
        const ArchStatusPump pump(analyzer);
        ok = GatePosition(m_tePlate, m_teEmpty, false) && contrasted(m_tePlate, m_teEmpty, "TE");
        // The TM plate follows the TE empty fixture at once: the peak search turns the gate off.
        if (ok && m_teAndTm)
            ok = GatePosition(m_tmPlate, m_tmEmpty, true) && contrasted(m_tmPlate, m_tmEmpty, "TM");
        analyzer->GateOff();
    }
    CloseStatusDialog();
    if (ok)
        m_archCalibrated = true;
    analyzer->GateOff();
    analyzer->SetS21();
    analyzer->Continous();
    if (ok)
        return true;
    m_tePlate = tePlate;
    m_teEmpty = teEmpty;
    m_tmPlate = tmPlate;
    m_tmEmpty = tmEmpty;
    m_gateCentreS21 = centre21;
    m_gateCentreS12 = centre12;
    op::Current().MessageBox(refusal, "Dera Calibration", op::kOk | op::kIconExclamation);
    return false;
}
