/*
 * Carries a channel's measurement setup through an editing sheet and back. ValuesOf copies the
 * channel into plain values, from which the pages take their own copies; the pages never touch the
 * channel. After OK, TakeBack gathers the pages' values and marks a change, and CopyInto then
 * writes them to the channel, so the two must run in that order. ShowSetupSheet drives the
 * sequence and sends the setup to the analyzer when the sweep or the port pair has changed.
 */
#include "methods/arch/sheet/ArchSetupSheet.h"

#include "instruments/core/IMeas.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/sheet/ArchBandTable.h"
#include "model/format/FrequencyUnits.h"
#include "platform/operator/Operator.h"

#include <cmath>

namespace velloran::arch {
namespace {

// The holder type for which OnLogSweep falls back to a linear sweep.
constexpr int kFreeSpaceHolder = 2;

ArchSheetValues ValuesOf(const CArch& a) {
    ArchSheetValues v;
    v.stopValue = a.m_stopFrequency;
    v.startValue = a.m_startFrequency;
    v.numPoints = a.m_numPoints;
    v.startUnit = a.m_startUnit;
    v.stopUnit = a.m_stopUnit;
    v.ifBandwidth = a.m_ifBandwidth;
    v.sourcePower = a.m_sourcePower;
    v.averageCount = a.m_averageCount;
    IMeas* meas = a.GetInstrument();
    // Log sweep stays allowed without an instrument; it is ruled out when HasListMode answers
    // exactly 1. The sweep type is then forced to 0, linear, and the sweep page's snapshot starts
    // from that value.
    v.logSweepAllowed = !(meas != nullptr && meas->HasListMode() == 1);
    v.sweepType = v.logSweepAllowed ? a.m_sweepType : 0;
    v.ifbwPowerShown = a.IsModule5F6A() || a.IsModule6E();
    v.analyzerPorts = a.Host().PortCount();
    // With two ports or fewer there is no page to choose them, so the pair is fixed at 1 and 2
    // whatever the channel holds.
    v.port1 = v.analyzerPorts <= 2 ? 1 : a.m_port1;
    v.port2 = v.analyzerPorts <= 2 ? 2 : a.m_port2;
    v.freeSpaceAllowed = a.SupportsFreeSpaceHolder();
    v.model = a.m_model;
    v.verifyEstimate = a.m_verifyEstimate;
    v.holderType = a.m_holderType;
    v.holderUnit = a.m_holderUnit;
    v.holderLength = a.m_holderLength;
    v.sampleThickness = a.m_sampleThickness;
    v.distanceToSample = a.m_distanceToSample;
    v.cutoffFrequency = a.m_cutoffFrequency;
    v.cutoffUnit = a.m_cutoffUnit;
    v.gapCorrectionOn = a.m_gapCorrectionOn;
    v.conductorInner = a.m_conductorInnerDiameter;
    v.conductorOuter = a.m_conductorOuterDiameter;
    v.sampleInner = a.m_sampleInnerDiameter;
    v.sampleOuter = a.m_sampleOuterDiameter;
    v.coaxUnit = a.m_coaxUnit;
    v.waveguideWidth = a.m_waveguideWidth;
    v.sampleWidth = a.m_sampleWidth;
    v.waveguideUnit = a.m_waveguideUnit;
    v.sweepPageFlag = 1;
    return v;
}

} // namespace

ArchSweepPage::ArchSweepPage(const ArchSheetValues& v)
    : startValue(v.startValue), stopValue(v.stopValue), startUnit(v.startUnit),
      stopUnit(v.stopUnit), numPoints(v.numPoints), sweepType(v.sweepType),
      ifBandwidth(v.ifBandwidth), sourcePower(v.sourcePower), averageCount(v.averageCount),
      pageFlag(v.sweepPageFlag), holderType(v.holderType), logSweepAllowed(v.logSweepAllowed),
      ifbwPowerShown(v.ifbwPowerShown),
      startHz_(v.startValue * GetFrequencyFactor(v.startUnit)),
      stopHz_(v.stopValue * GetFrequencyFactor(v.stopUnit)), points_(v.numPoints),
      sweepType_(v.sweepType), ifBandwidth_(v.ifBandwidth), sourcePower_(v.sourcePower),
      averageCount_(v.averageCount) {}

void ArchSweepPage::OnSetActive() {
    ifbwPowerVisible = ifbwPowerShown;
    logSweepEnabled = logSweepAllowed;
}

std::optional<PageMessage> ArchSweepPage::OnLogSweep() {
    if (holderType != kFreeSpaceHolder) {
        sweepType = 1;
        return std::nullopt;
    }
    sweepType = 0;
    return PageMessage{"'Log sweep' is not allowed with a freespace sample holder.  The setup is "
                       "being changed to 'Linear sweep'.",
                       "Free Space Calibration"};
}

// Both ends are compared in Hz because their units may differ: 100 MHz to 20 GHz passes although
// 100 is the larger number. Equal start and stop pass too, as does a single point.
std::optional<PageMessage> ArchSweepPage::CheckLeave() const {
    const double start = startValue * GetFrequencyFactor(startUnit);
    const double stop = stopValue * GetFrequencyFactor(stopUnit);
    if (stop < start)
        return PageMessage{"The start frequency must be less than the stop frequency.", "Setup"};
    if (numPoints <= 0)
        return PageMessage{"The number of points must be greater than zero.", "Setup"};
    return std::nullopt;
}

// Comparing in Hz means a new unit alone is no change: 1000 MHz rewritten as 1 GHz leaves the
// difference at 0. The 500 Hz tolerance absorbs rounding from such conversions, and a shift of
// exactly 500 Hz still counts as none.
bool ArchSweepPage::Changed() const {
    const double start = startValue * GetFrequencyFactor(startUnit);
    const double stop = stopValue * GetFrequencyFactor(stopUnit);
    return std::fabs(start - startHz_) > 500.0 || std::fabs(stop - stopHz_) > 500.0 ||
           numPoints != points_ || sweepType != sweepType_ || ifBandwidth != ifBandwidth_ ||
           sourcePower != sourcePower_ || averageCount != averageCount_;
}

void ArchLookupPage::OnSetActive() {
    list.clear();
    // The list keeps the table's order and its empty entries, so a list position can go straight
    // to GetBandEntry.
    for (const BandEntry& entry : BandTable())
        list.emplace_back(entry.text);
    setCutoff = false;
    setAirGap = false;
    cutoffAndAirGapVisible = false;
}

void ArchLookupPage::Apply(int selected, ArchSweepPage& sweep) const {
    if (selected < 0 || !setStartStop)
        return;
    const BandEntry& entry = GetBandEntry(selected);
    // The limit is stored in Hz first, since ScaleFrequency works from that member and returns the
    // unit that goes with it.
    sweep.startValue = entry.lowerFrequency;
    sweep.startUnit = ScaleFrequency(sweep.startValue);
    sweep.stopValue = entry.upperFrequency;
    sweep.stopUnit = ScaleFrequency(sweep.stopValue);
}

std::optional<PageMessage> ArchPortsPage::CheckLeave() const {
    if (index1 == index2)
        return PageMessage{"The two ports cannot be the same.", "Select Ports"};
    return std::nullopt;
}

// A remembered page is already a real index, but an argument counts without the ports page and is
// moved up by one when that page exists: argument 1 gives page 1 with two ports and page 2 with
// four, the sweep page both times. A page 2 remembered from a four-port analyzer falls back to 0
// on a two-port one.
int ArchSetupSheet::StartPage(int pageArgument, int lastSetupPage, int analyzerPorts) {
    int page = 0;
    if (pageArgument == -1)
        page = lastSetupPage != -1 ? lastSetupPage : 0;
    else
        page = pageArgument + (analyzerPorts > 2 ? 1 : 0);
    const int count = analyzerPorts > 2 ? 3 : 2;
    return page >= 0 && page < count ? page : 0;
}

// The ports and sweep pages are built from values, so values must stay declared before them in the
// class: members are initialized in declaration order.
ArchSetupSheet::ArchSetupSheet(const CArch& channel, int pageArgument)
    : values(ValuesOf(channel)), ports(values.port1, values.port2), sweep(values) {
    hasPortsPage = values.analyzerPorts > 2;
    startPage = StartPage(pageArgument, channel.m_lastSetupPage, values.analyzerPorts);
    activePage = startPage;
}

void ArchSetupSheet::TakeBack(int closingPage) {
    activePage = closingPage;
    values.startValue = sweep.startValue;
    values.stopValue = sweep.stopValue;
    values.startUnit = sweep.startUnit;
    values.stopUnit = sweep.stopUnit;
    values.numPoints = sweep.numPoints;
    values.sweepType = sweep.sweepType;
    values.ifBandwidth = sweep.ifBandwidth;
    values.sourcePower = sweep.sourcePower;
    values.averageCount = sweep.averageCount;
    values.sweepPageFlag = sweep.pageFlag;
    if (hasPortsPage) {
        const int p1 = ports.index1 + 1, p2 = ports.index2 + 1;
        // The old pair is compared before it is overwritten below. The list indexes count from 0,
        // so index 2 means port 3.
        if (p1 != values.port1 || p2 != values.port2)
            changed = true;
        values.port1 = p1;
        values.port2 = p2;
    }
    // Changed looks at the page's own snapshot, so having already overwritten the sheet's values
    // does not hide a change.
    if (sweep.Changed())
        changed = true;
}

void ArchSetupSheet::CopyInto(CArch& a) const {
    const ArchSheetValues& v = values;
    // StartPage reads this the next time the sheet is opened with -1.
    a.m_lastSetupPage = activePage;
    a.m_setupFlag = v.sweepPageFlag;
    a.m_stopFrequency = v.stopValue;
    a.m_startFrequency = v.startValue;
    a.m_numPoints = v.numPoints;
    a.m_startUnit = v.startUnit;
    a.m_stopUnit = v.stopUnit;
    a.m_ifBandwidth = v.ifBandwidth;
    a.m_sourcePower = v.sourcePower;
    // The page holds the count as a double; the cast drops any fraction, so 16.7 becomes 16.
    a.m_averageCount = static_cast<int>(v.averageCount);
    a.m_sweepType = v.sweepType;
    a.m_port1 = v.port1;
    a.m_port2 = v.port2;
    a.m_model = v.model;
    a.m_verifyEstimate = v.verifyEstimate;
    a.m_holderType = v.holderType;
    a.m_holderUnit = v.holderUnit;
    a.m_holderLength = v.holderLength;
    a.m_sampleThickness = v.sampleThickness;
    a.m_distanceToSample = v.distanceToSample;
    a.m_cutoffFrequency = v.cutoffFrequency;
    a.m_cutoffUnit = v.cutoffUnit;
    a.m_gapCorrectionOn = v.gapCorrectionOn;
    a.m_conductorInnerDiameter = v.conductorInner;
    a.m_conductorOuterDiameter = v.conductorOuter;
    a.m_sampleInnerDiameter = v.sampleInner;
    a.m_sampleOuterDiameter = v.sampleOuter;
    a.m_coaxUnit = v.coaxUnit;
    a.m_waveguideWidth = v.waveguideWidth;
    a.m_sampleWidth = v.sampleWidth;
    a.m_waveguideUnit = v.waveguideUnit;
}

void ShowSetupSheet(CArch& channel, int page, ArchSheetRunner& runner) {
    ArchSetupSheet sheet(channel, page);
    if (runner.Run(sheet) != kSheetOk)
        return;
    sheet.TakeBack(sheet.activePage);
    sheet.CopyInto(channel);
    // The list is rebuilt after every OK, as a shift within the 500 Hz tolerance is copied into
    // the channel without being marked as a change.
    channel.BuildFrequencyList();
    if (!sheet.changed)
        return;
    // The calibration flag and the trace slots are cleared before the analyzer is set up, so old
    // results do not stand beside the new setup.
    channel.m_archCalibrated = false;
    channel.Host().ClearTraceSlots();
    op::WaitCursor wait;
    channel.ShowStatus("Setting up instrument.", channel.InstrumentId());
    channel.SetUpInstrument();
    // The check follows the setup because it concerns the settings the instrument has ended up
    // with.
    channel.VerifyInstrumentSettings("The setup has been changed by the instrument.", true);
    channel.CloseStatusDialog();
    channel.Host().UpdateAllViews();
}

} // namespace velloran::arch
