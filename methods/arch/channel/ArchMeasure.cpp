// The arch measurement: one sweep per position, the sample's reflection isolated by the
// analyzer's time-domain gate on S(port2,port1) and S(port1,port2), normalised with the arch
// calibration's references and written as reflectivity in dB into the document's result slot
// (TE in the real part, TM in the imaginary part).

#include "chart/results/MyTrace.h"
#include "instruments/core/IMeas.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/channel/GateReach.h"
#include "methods/arch/channel/GateSensitivity.h"
#include "methods/arch/channel/Reflectivity.h"
#include "platform/text/Printf.h"

#include <algorithm>

namespace {

namespace op = velloran::op;
using velloran::arch::PresentedReflectivityDb;
using velloran::arch::TeReflection;
using velloran::arch::TmReflection;

// Runs an arch measurement from the check of the settings to the readings in the result slot.
// Measure guards the preconditions and restores the old traces on failure, MeasureReflectivity
// prompts for the arch positions, and MeasurePass takes one sweep, gates it and normalises it in
// place. ComputeResults then turns the S21 reflections into dB, and MarkGateDistortion overwrites
// the readings the gate has affected. The marks go into the record only, so the two last steps
// must keep that order.
constexpr const char* kMeasureCaption = "Dera Measurement";
constexpr const char* kMeasureFailed =
    "The analyzer refused a step of the measurement or returned too few points. The previous "
    "results are kept.";

// A reference longer than the sweep is accepted, since only the first n points are used.
bool Covers(const CData& reference, int n) {
    return reference.GetSize() >= n;
}

} // namespace

bool CArch::Measure() {
    // Comes before the checks so that the frequencies stored with the results and used to judge
    // the gate belong to the present settings.
    BuildFrequencyList();
    op::WaitCursor wait;
    // Called without adopting: on a mismatch the channel's sweep is sent again and the measurement
    // ends here, to be triggered once more.
    if (!VerifyInstrumentSettings("The instrument settings do not correspond to the software "
                                  "settings.  The software will be reset.",
                                  false))
        return false;
    if (!m_archCalibrated) {
        op::Current().MessageBox("An arch calibration is required before a measurement.", "Dera",
                                 op::kOk);
        return false;
    }
    // Both pointers are needed: the passes use the host's analyzer for sweep and gate, and the
    // channel's own for selecting and reading traces.
    if (m_instrument == nullptr || Host().Instrument() == nullptr) {
        op::Current().MessageBox("This function requires an instrument.", "Instrument",
                                 op::kOk | op::kIconExclamation);
        return false;
    }
    // A pass that fails must not leave half a measurement behind as a result.
    const CData te21 = m_teReflectivityS21, te12 = m_teReflectivityS12;
    const CData tm21 = m_tmReflectivityS21, tm12 = m_tmReflectivityS12;
    // The peak search in each pass moves this centre, so it is saved with the traces. A pass only
    // reads the S12 centre, which therefore needs no copy.
    const double centre21 = m_gateCentreS21;
    if (!MeasureReflectivity()) {
        m_teReflectivityS21 = te21;
        m_teReflectivityS12 = te12;
        m_tmReflectivityS21 = tm21;
        m_tmReflectivityS12 = tm12;
        m_gateCentreS21 = centre21;
        CloseStatusDialog();
        op::Current().MessageBox(kMeasureFailed, kMeasureCaption, op::kOk | op::kIconExclamation);
        return false;
    }
    m_measuredModel = m_model;
    m_measurementPresent = 1;
    ComputeResults();
    const std::string narrowGate = MarkGateDistortion();
    if (!narrowGate.empty())
        op::Current().MessageBox(narrowGate, kMeasureCaption, op::kOk | op::kIconExclamation);
    return true;
}

std::string CArch::MarkGateDistortion() {
    namespace arch = velloran::arch;
    CMyTrace* record = Host().DataRecord();
    if (record == nullptr)
        return {};
    // The record and the channel may differ in length; only points both have are marked.
    const int size = std::min(record->eArray.GetSize(), m_numPoints);
    std::vector<arch::MovedReadings> moved;
    // TE readings are the real parts of the record, TM readings the imaginary ones.
    auto mark = [&](const CData& reflectivity, const CData& comparison, double spanNs,
                    double CComplex::*part, const char* position) {
        const std::vector<bool> distorted =
            arch::GateDistortedPoints(reflectivity, m_frequencies, m_gateSpanNs);
        const std::vector<bool> atFloor = arch::BelowGateFloorPoints(reflectivity, size);
        std::vector<bool> sensitive;
        // A span of 0 means that no wider gate was measured. The list then stays empty, and the
        // lookup below answers false for an index beyond its end.
        if (spanNs > 0.0)
            sensitive =
                arch::GateSensitivePoints(reflectivity, comparison, m_frequencies, m_gateSpanNs);
        arch::MovedReadings count{position, 0, 0, spanNs};
        const auto at = [](const std::vector<bool>& v, int i) {
            return i < static_cast<int>(v.size()) && v[static_cast<std::size_t>(i)];
        };
        for (int i = 0; i < size; ++i) {
            double& reading = record->eArray[i].*part;
            // A point that reads no reflection at all says so whatever the gate did to it.
            if (reading == arch::kNoReflectionDb)
                continue;
            // Points already marked as distorted are left out of the count behind the note. With
            // one distorted, one sensitive and one plain point, judged is 2 and moved is 1, while
            // two readings are marked.
            if (!at(distorted, i)) {
                ++count.judged;
                count.moved += at(sensitive, i);
            }
            if (at(distorted, i) || at(atFloor, i) || at(sensitive, i))
                reading = arch::kMarkedDb;
        }
        moved.push_back(count);
    };
    // Only S21 is judged, as it is the trace ComputeResults presents. Span index 0 is TE and 1 is
    // TM, as MeasurePass fills them.
    mark(m_teReflectivityS21, m_teComparisonS21, m_comparisonSpanNs[0], &CComplex::re, "TE");
    if (m_teAndTm)
        mark(m_tmReflectivityS21, m_tmComparisonS21, m_comparisonSpanNs[1], &CComplex::im, "TM");
    return arch::NarrowGateNote(moved, m_gateSpanNs);
}

bool CArch::MeasureReflectivity() {
    IMeas* analyzer = Host().Instrument();
    if (analyzer == nullptr || m_instrument == nullptr)
        return false;
    analyzer->GateOff();
    const int n = std::max(m_numPoints, 0);
    for (CData* r : {&m_teReflectivityS21, &m_teReflectivityS12}) {
        r->RemoveAll();
        r->SetSize(n);
    }
    if (m_teAndTm) {
        for (CData* r : {&m_tmReflectivityS21, &m_tmReflectivityS12}) {
            r->RemoveAll();
            r->SetSize(n);
        }
        op::Current().MessageBox("Switch the arch to the TE position.", kMeasureCaption, op::kOk);
    }
    // Without TM the pass starts with no prompt. A false return leaves the status window open and
    // the traces partly overwritten; Measure cleans up both.
    if (!MeasurePass(m_teReflectivityS21, m_teReflectivityS12, true))
        return false;
    if (m_teAndTm) {
        op::Current().MessageBox("Switch the arch to the TM position.", kMeasureCaption, op::kOk);
        if (!MeasurePass(m_tmReflectivityS21, m_tmReflectivityS12, false))
            return false;
    }
    CloseStatusDialog();
    return true;
}

// One triggered sweep serves all three reads: S21 through the set gate, S21 through the wider one,
// and S12. Both traces come out as normalised reflections, no longer as raw readings.
bool CArch::MeasurePass(CData& s21, CData& s12, bool te) {
    IMeas* analyzer = Host().Instrument();
    const double span = m_gateSpanNs * 1e-9;
    ShowStatus(velloran::text::Sprintf("Measuring S%d%d.", m_port2, m_port1), "Measure");
    if (analyzer->TriggerSweep() != 0)
        return false;
    analyzer->GateOff();
    if (m_instrument->SetS21() != 0)
        return false;
    // The gate follows the sample's own trace: its peak is searched again in every pass.
    if (analyzer->FindTimeDomainPeak(&m_gateCentreS21) != 0)
        return false;
    if (analyzer->SetGate(m_gateCentreS21, span, m_gateShape) != 0 || analyzer->GateOn() != 0)
        return false;
    analyzer->TimeDomainOff();
    if (m_instrument->RetMeas(&s21) != 0)
        return false;
    // The same sweep through a wider gate about the same centre tells the readings this gate
    // moves (GateSensitivity.h).
    CData& comparison = te ? m_teComparisonS21 : m_tmComparisonS21;
    double& comparisonSpanNs = m_comparisonSpanNs[te ? 0 : 1];
    // The centre is held in seconds while the spans and search limits are in ns: 5e-9 is passed as
    // 5. An unknown alias-free span is passed as 0.
    comparisonSpanNs = velloran::arch::ComparisonGateSpanNs(
        m_gateCentreS21 * 1e9, m_gateSpanNs, m_searchStartNs, m_searchStopNs,
        velloran::arch::AliasFreeSpanNs(m_frequencies).value_or(0.0));
    comparison.RemoveAll();
    // Sized even when no wider gate is used, because the length check and the loop below take in
    // the comparison in any case.
    comparison.SetSize(s21.GetSize());
    if (comparisonSpanNs > 0.0) {
        if (analyzer->SetGate(m_gateCentreS21, comparisonSpanNs * 1e-9, m_gateShape) != 0 ||
            analyzer->GateOn() != 0)
            return false;
        analyzer->TimeDomainOff();
        if (m_instrument->RetMeas(&comparison) != 0)
            return false;
    }
    ShowStatus(velloran::text::Sprintf("Measuring S%d%d.", m_port1, m_port2), "Measure");
    analyzer->GateOff();
    if (m_instrument->SetS12() != 0)
        return false;
    if (analyzer->SetGate(m_gateCentreS12, span, m_gateShape) != 0 || analyzer->GateOn() != 0)
        return false;
    analyzer->TimeDomainOff();
    if (m_instrument->RetMeas(&s12) != 0)
        return false;

    const int n = m_numPoints;
    std::array<CData, 4>& plate = te ? m_tePlate : m_tmPlate;
    std::array<CData, 4>& empty = m_teEmpty;
    // Checked before the loop, so a short trace fails the pass instead of being indexed past its
    // end. The empty fixture is required for TE only, as the TM formula does not use it.
    if (!Covers(s21, n) || !Covers(s12, n) || !Covers(comparison, n) || !Covers(plate[kS21], n) ||
        !Covers(plate[kS12], n) || (te && (!Covers(empty[kS21], n) || !Covers(empty[kS12], n))))
        return false;
    // Raw values are replaced in place, so this may run only once per read. The comparison uses
    // the same references as s21, which leaves the gate width as the difference between them.
    for (int i = 0; i < n; ++i) {
        if (te) {
            s21[i] = TeReflection(s21[i], empty[kS21][i], plate[kS21][i]);
            s12[i] = TeReflection(s12[i], empty[kS12][i], plate[kS12][i]);
            comparison[i] = TeReflection(comparison[i], empty[kS21][i], plate[kS21][i]);
        } else {
            s21[i] = TmReflection(s21[i], plate[kS21][i]);
            s12[i] = TmReflection(s12[i], plate[kS12][i]);
            comparison[i] = TmReflection(comparison[i], plate[kS21][i]);
        }
    }
    return true;
}

bool CArch::ComputeResults() {
    CMyTrace* record = Host().DataRecord();
    // A document without a result slot is no failure: the reflections stay in the channel.
    if (record == nullptr)
        return true;
    const int size = m_teReflectivityS21.GetSize();
    record->eArray.SetSize(size);
    const int n = std::min(m_numPoints, size);
    // The imaginary part is set to 0 first, so a TE-only measurement leaves no TM readings of an
    // earlier one behind.
    for (int i = 0; i < n; ++i)
        record->eArray[i] = {PresentedReflectivityDb(m_teReflectivityS21[i]), 0.0};
    if (m_teAndTm) {
        const int m = std::min(n, m_tmReflectivityS21.GetSize());
        for (int i = 0; i < m; ++i)
            record->eArray[i].im = PresentedReflectivityDb(m_tmReflectivityS21[i]);
    }
    record->frequencies.Copy(m_frequencies);
    record->shown = true;
    record->hasData = true;
    return true;
}
