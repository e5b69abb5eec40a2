#include "methods/arch/wizard/ArchCalibrationWizard.h"

#include "instruments/core/IMeas.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/channel/GateReach.h"
#include "platform/operator/Operator.h"

namespace velloran::arch {
namespace {
constexpr int kArchCalSetKind = 100;
constexpr int kDefaultPoints = 1601;

// A wizard that ends without a new calibration may have left another cal set active than the
// one the kept references were measured through.
void KeepChannelsCalSet(CArch& channel, const ArchCalibrationSheet& sheet) {
    if (!sheet.calSet.recalled.empty() && sheet.calSet.recalled != channel.m_calSetName)
        channel.RestoreArchCalibration();
}

} // namespace

ArchCalibrationSheet::ArchCalibrationSheet(CArch& channel, velloran::calwizard::WizardSheet& sheet)
    : calSet(channel, sheet), timeDomain(sheet), empty(channel.Host(), sheet, channel.m_teAndTm),
      plate(channel.Host(), sheet, channel.m_teAndTm), channel_(channel) {
    timeDomain.searchStart = channel.m_searchStartNs;
    timeDomain.searchStop = channel.m_searchStopNs;
    timeDomain.gateSpan = channel.m_gateSpanNs;
    timeDomain.gateShape = CArch::GetGateShapeText(channel.m_gateShape);
    plate.m_plateThickness = channel.m_holderLength;
    plate.m_plateUnit = channel.m_holderUnit;
}

bool ArchCalibrationSheet::LeaveTimeDomainPage() {
    timeDomain.OnKillActive();
    const std::string refusal = SearchBeyondSpanRefusal(
        channel_.m_frequencies, timeDomain.searchStart, timeDomain.searchStop);
    if (refusal.empty())
        return true;
    op::Current().MessageBox(refusal, "Set time domain parameters", op::kOk | op::kIconExclamation);
    return false;
}

bool PerformArchCalibration(CArch& channel, ArchWizardRunner& runner) {
    IMeas* analyzer = channel.Host().Instrument();
    if (analyzer == nullptr) {
        op::Current().MessageBox("This function requires an instrument.", "Instrument",
                                 op::kOk | op::kIconExclamation);
        return false;
    }
    if (analyzer->SetCalSetKind(kArchCalSetKind) != 0) {
        op::Current().MessageBox("This menu item is not supported by your analyzer/card.", "Lumex",
                                 op::kOk);
        return false;
    }
    ArchCalibrationSheet sheet(channel, runner.Sheet());
    {
        op::WaitCursor wait;
        sheet.calSet.LoadCalSetList();
        int n = kDefaultPoints;
        if (analyzer->ReadNumPoints(&n) != 0 || n < 0)
            n = kDefaultPoints;
        channel.ResizeReferences(n);
        // The measuring pages start from the channel's references: Skip keeps them.
        sheet.empty.m_teArrays = channel.m_teEmpty;
        sheet.empty.m_tmArrays = channel.m_tmEmpty;
        sheet.plate.m_teArrays = channel.m_tePlate;
        sheet.plate.m_tmArrays = channel.m_tmPlate;
    }
    if (runner.Run(sheet) == velloran::calwizard::kSheetCancel) {
        channel.SetUpInstrument();
        KeepChannelsCalSet(channel, sheet);
        return false;
    }
    channel.m_searchStartNs = sheet.timeDomain.searchStart;
    channel.m_searchStopNs = sheet.timeDomain.searchStop;
    channel.m_gateSpanNs = sheet.timeDomain.gateSpan;
    channel.m_gateShape = CArch::GateShapeFromText(sheet.timeDomain.gateShape);
    channel.m_calDescription = sheet.description;
    channel.m_holderLength = sheet.plate.m_plateThickness;
    channel.m_holderUnit = sheet.plate.m_plateUnit;
    // What the pages measured becomes the channel's only now, and stays only when the
    // analyzer gated it (ComputeCalibration puts the previous references back otherwise).
    const auto teEmpty = channel.m_teEmpty, tmEmpty = channel.m_tmEmpty;
    const auto tePlate = channel.m_tePlate, tmPlate = channel.m_tmPlate;
    channel.m_teEmpty = sheet.empty.m_teArrays;
    channel.m_tmEmpty = sheet.empty.m_tmArrays;
    channel.m_tePlate = sheet.plate.m_teArrays;
    channel.m_tmPlate = sheet.plate.m_tmArrays;
    if (channel.ComputeCalibration()) {
        // The references hold what the analyzer measured through this cal set: making the
        // channel active again recalls it.
        channel.m_calSetName = sheet.calSet.recalled;
        return true;
    }
    channel.m_teEmpty = teEmpty;
    channel.m_tmEmpty = tmEmpty;
    channel.m_tePlate = tePlate;
    channel.m_tmPlate = tmPlate;
    KeepChannelsCalSet(channel, sheet);
    return false;
}

} // namespace velloran::arch
