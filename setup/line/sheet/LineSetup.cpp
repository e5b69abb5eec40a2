/*
 * Keeps the sheet's page objects, page list and modified flags in step with the model and holder
 * kind. BuildPages copies the setting groups into the pages; later clicks and band values change
 * page fields only, so the groups stay as they were until OnApplyNow checks the active page and
 * CollectSettings takes the pages back. The page list is changed through AddPage and RemovePage
 * after a build, and both report a real change through onPagesChanged. An unbound sheet works on
 * defaults and collects nothing.
 */
#include "setup/line/sheet/LineSetup.h"

#include "engine/line/Line.h"
#include "engine/line/LineUnits.h"
#include "setup/line/sheet/LineSetupTransfer.h"
#include "setup/line/sheet/PageLinks.h"

#include <algorithm>

namespace {
// The enumerator's value is the index into modified_, so a new SheetPage value needs
// kSheetPageCount raised with it.
int Slot(SheetPage page) {
    return static_cast<int>(page);
}
} // namespace

CLineSetup::CLineSetup() {
    // The defaults come first because BuildPages fills every page from settings.
    SetDefaults();
    BuildPages();
}

void CLineSetup::SetDefaults() {
    // An unbound sheet shows blank holder and correction pages, no layers, and a
    // 200 MHz - 20 GHz sweep at 300 Hz and -10 dBm.
    settings = LineSetupSettings{};
    LineSweep& sweep = settings.sweep;
    sweep.startFrequency = 200.0;
    sweep.ifBandwidth = 300.0;
    sweep.sourcePower = -10.0;
    settings.options.showFitStatistics = 0;
    settings.options.showSetupOnMeasure = 0;
    SampleHolder& holder = settings.holder;
    holder.lengthUnit = holder.diameterUnit = holder.widthUnit = INCH;
    holder.conductorInnerDiameter = holder.conductorOuterDiameter = 0.0;
    holder.sampleInnerDiameter = holder.sampleOuterDiameter = 0.0;
    holder.backingEpsReal = holder.dielectricEpsReal = holder.dielectricEpsImag = 0.0;
    holder.dielectricThickness = 0.0;
}

void CLineSetup::SetLine(CLine* line) {
    line_ = line;
    // Unbinding leaves the title, groups and pages of the previous channel in place; only line_
    // changes.
    if (!line) {
        return;
    }
    title_ = "Measurement Description - Channel " + std::to_string(line->GetChannelNumber());
    // This also ends in BuildPages, so the pages already show the channel on return.
    CopyLineToSetupSheet(*line, *this);
}

void CLineSetup::BuildPages() {
    pages_.clear();
    settings.instrumentSettingsChanged = false;
    // A rebuild drops all unapplied page edits, so no page may stay marked as modified.
    std::fill(std::begin(modified_), std::end(modified_), false);
    LineSetupSettings& s = settings;
    // With no choice of ports the pair is fixed at 1 and 2. The ports page counts from zero and
    // gets 0 and 1, which CollectSettings turns back into 1 and 2, so the hidden page never
    // reports a change.
    if (s.portCount <= 2) {
        s.sweep.port1 = 1;
        s.sweep.port2 = 2;
    }

    ShowLinks(SweepLinks(), sweepPage, s);
    sweepPage.logSweepAllowed = s.logSweepAllowed;
    sweepPage.ifbwPowerSupported = s.ifbwPowerSupported;
    ShowLinks(CoaxLinks(), coaxPage, s);
    ShowLinks(WaveguideLinks(), waveguidePage, s);
    // All three holder pages start from the same group, not just the one in the sheet, so a later
    // model click brings up a page that already has the channel's values.
    for (HolderPageBase* page :
         {static_cast<HolderPageBase*>(&holderPage), static_cast<HolderPageBase*>(&thicknessPage),
          static_cast<HolderPageBase*>(&stackPage)}) {
        ShowLinks(HolderLinks(), *page, s);
    }
    ShowLinks(PortSectionLinks(), holderPage, s);
    ShowLinks(StackLinks(), stackPage.stack, s);
    ShowLinks(ModelLinks(), modelPage, s);
    modelPage.precisionUnavailable = s.options.forwardOnly != 0;
    portsPage.portCount = s.portCount;
    portsPage.firstPort = s.sweep.port1 - 1;
    portsPage.secondPort = s.sweep.port2 - 1;
    gatingPage.gatingOn = s.corrections.gatingOn;
    ShowLinks(GateLinks(), gatingPage, s);
    gatingPage.SetShapeIndex(s.corrections.gatingShape);

    // Order matters here because positions are used as page indices. Two ports, model 5 and holder
    // type 1 give Band, Sweep, Model, Thickness, WaveguideCorrection at 0 to 4. The list is filled
    // directly, so listeners hear of it once, when it is complete.
    const int model = s.options.model;
    pages_.push_back(SheetPage::Band);
    if (s.portCount > 2) {
        pages_.push_back(SheetPage::Ports);
    }
    pages_.push_back(SheetPage::Sweep);
    pages_.push_back(SheetPage::Model);
    pages_.push_back(model == 6   ? SheetPage::Stack
                     : model == 5 ? SheetPage::Thickness
                                  : SheetPage::Holder);
    switch (s.holder.holderType) {
    case 0:
        pages_.push_back(SheetPage::CoaxCorrection);
        break;
    case 1:
        pages_.push_back(SheetPage::WaveguideCorrection);
        break;
    case 3:
        pages_.push_back(SheetPage::Gating);
        break;
    default:
        break;
    }
    // Sweep is in every built list, and it is made active before the callback so that a listener
    // finds a valid active page.
    active_ = SheetPage::Sweep;
    PagesChanged();
}

int CLineSetup::IndexOf(SheetPage page) const {
    const auto at = std::find(pages_.begin(), pages_.end(), page);
    return at == pages_.end() ? -1 : static_cast<int>(at - pages_.begin());
}

bool CLineSetup::SetActivePage(SheetPage page) {
    if (!HasPage(page)) {
        return false;
    }
    active_ = page;
    return true;
}

bool CLineSetup::SetActivePageIndex(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size())) {
        return false;
    }
    active_ = pages_[static_cast<size_t>(index)];
    return true;
}

// A page already present keeps its place and causes no callback; a new one goes to the end, so
// callers control the order by the sequence of their calls.
void CLineSetup::AddPage(SheetPage page) {
    if (!HasPage(page)) {
        pages_.push_back(page);
        PagesChanged();
    }
}

void CLineSetup::RemovePage(SheetPage page) {
    const int index = IndexOf(page);
    if (index < 0) {
        return;
    }
    pages_.erase(pages_.begin() + index);
    // A removed page loses its window and its unapplied state.
    modified_[Slot(page)] = false;
    // The active page must be one still in the list before listeners are told of the removal.
    if (active_ == page) {
        active_ = HasPage(SheetPage::Sweep) ? SheetPage::Sweep : pages_.front();
    }
    PagesChanged();
}

void CLineSetup::PagesChanged() {
    if (onPagesChanged) {
        onPagesChanged();
    }
}

void CLineSetup::RemoveCorrectionPages() {
    RemovePage(SheetPage::CoaxCorrection);
    RemovePage(SheetPage::WaveguideCorrection);
    RemovePage(SheetPage::Gating);
}

void CLineSetup::AddCoaxCorrectionPage() {
    RemovePage(SheetPage::WaveguideCorrection);
    AddPage(SheetPage::CoaxCorrection);
}

void CLineSetup::AddWaveguideCorrectionPage() {
    RemovePage(SheetPage::CoaxCorrection);
    AddPage(SheetPage::WaveguideCorrection);
}

void CLineSetup::AddGatingPage() {
    AddPage(SheetPage::Gating);
}

void CLineSetup::AddCorrectionFor(int holderKind) {
    switch (holderKind) {
    case 0:
        AddCoaxCorrectionPage();
        break;
    case 1:
        AddWaveguideCorrectionPage();
        break;
    case 3:
        AddGatingPage();
        break;
    default:
        break;
    }
}

// Correction pages go first because AddPage appends: the holder-related page has to land before
// its correction page. From Band, Sweep, Model, Holder, CoaxCorrection, choosing the stack leaves
// Band, Sweep, Model, then adds Stack and whatever correction page the stack page's own holder
// kind calls for.
void CLineSetup::UseHolderRelated(SheetPage used) {
    RemoveCorrectionPages();
    for (SheetPage page : {SheetPage::Holder, SheetPage::Thickness, SheetPage::Stack}) {
        if (page != used) {
            RemovePage(page);
        }
    }
    AddPage(used);
    AddCorrectionFor(HolderFor(used).holderKind);
}

void CLineSetup::UseHolderPage() {
    UseHolderRelated(SheetPage::Holder);
}

void CLineSetup::UseThicknessPage() {
    UseHolderRelated(SheetPage::Thickness);
}

void CLineSetup::UseStackPage() {
    UseHolderRelated(SheetPage::Stack);
}

HolderPageBase& CLineSetup::HolderFor(SheetPage page) {
    switch (page) {
    case SheetPage::Thickness:
        return thicknessPage;
    case SheetPage::Stack:
        return stackPage;
    default:
        return holderPage;
    }
}

void CLineSetup::SetModified(SheetPage page, bool modified) {
    modified_[Slot(page)] = modified;
}

bool CLineSetup::IsModified(SheetPage page) const {
    return modified_[Slot(page)];
}

bool CLineSetup::IsApplyEnabled() const {
    return std::any_of(std::begin(modified_), std::end(modified_), [](bool m) { return m; });
}

// A cutoff of zero selects coax (kind 0) and any other value waveguide (kind 1). The holder and
// thickness pages both take the kind and cutoff, so a switch between those two models keeps them;
// the stack page is left alone.
void CLineSetup::SetCutoffFromBand(double hz) {
    const int kind = hz != 0.0 ? 1 : 0;
    holderPage.holderKind = kind;
    thicknessPage.holderKind = kind;
    if (kind == 1) {
        AddWaveguideCorrectionPage();
    } else {
        AddCoaxCorrectionPage();
    }
    double value = hz;
    // ScaleFrequency rescales its argument in place and returns the matching unit, so value and
    // unit must be stored together.
    const std::string unit = ScaleFrequency(value);
    for (HolderPageBase* page : {static_cast<HolderPageBase*>(&holderPage),
                                 static_cast<HolderPageBase*>(&thicknessPage)}) {
        page->cutoffValue = value;
        page->cutoffUnit = unit;
    }
}

void CLineSetup::SetStartFromBand(double hz) {
    // The scaling has to run before hz is stored, or the page would pair an unscaled number with
    // the scaled unit.
    sweepPage.startUnit = ScaleFrequency(hz);
    sweepPage.startValue = hz;
}

void CLineSetup::SetStopFromBand(double hz) {
    sweepPage.stopUnit = ScaleFrequency(hz);
    sweepPage.stopValue = hz;
}

// Length unit 3 is millimetres, so 0.01 m is stored as 10. Sample and waveguide get the same
// width, which means no gap until the operator enters the real sample size.
void CLineSetup::SetWaveguideGapWidthsMm(double metres) {
    waveguidePage.lengthUnit = 3;
    waveguidePage.sampleWidth = metres * 1000.0;
    waveguidePage.waveguideWidth = metres * 1000.0;
}

void CLineSetup::SetCoaxOuterDiametersMm(double metres) {
    coaxPage.lengthUnit = 3;
    coaxPage.conductorOuter = metres * 1000.0;
    coaxPage.sampleOuter = metres * 1000.0;
}

void CLineSetup::SetCoaxInnerDiametersMm(double metres) {
    coaxPage.lengthUnit = 3;
    coaxPage.conductorInner = metres * 1000.0;
    coaxPage.sampleInner = metres * 1000.0;
}

// Only the page field changes; settings.options.model keeps the old model until the pages are
// collected.
void CLineSetup::ClickModel(int model) {
    modelPage.model = model;
    if (model == 5) {
        UseThicknessPage();
    } else if (model == 6) {
        UseStackPage();
    } else {
        UseHolderPage();
    }
    SetModified(SheetPage::Model);
}

// Does not store the kind; the caller does that. Apply's state is read first because the end of
// the method depends on how it stood on entry.
HolderLayout CLineSetup::ApplyHolderKind(SheetPage page, int kind) {
    const bool applyWasEnabled = IsApplyEnabled();
    HolderLayout layout;
    switch (page) {
    case SheetPage::Thickness:
        layout = CHolder3::Layout(kind);
        break;
    case SheetPage::Stack:
        layout = CStackPP::Layout(kind);
        break;
    default:
        layout = CHolder1::Layout(kind);
        break;
    }
    // Free space and a log sweep exclude each other, so the sweep page falls back to linear (0).
    // The thickness page is exempt from this rule.
    if (kind == 2 && page != SheetPage::Thickness && sweepPage.sweepType == 1) {
        ShowSheetMessage(FreeSpaceLogSweepMessage());
        sweepPage.sweepType = 0;
    }
    // A kind outside 0 to 3, such as the stack page's initial -1, leaves the correction pages as
    // they are. Kind 2 removes them and adds none.
    if (kind >= 0 && kind <= 3) {
        RemoveCorrectionPages();
        AddCorrectionFor(kind);
    }
    if (layout.cutoffRewritten) {
        HolderFor(page).cutoffValue = 0.0;
    }
    // If no page was modified on entry, this page's flag is cleared so that merely showing it does
    // not enable Apply.
    if (!applyWasEnabled) {
        SetModified(page, false);
    }
    return layout;
}

void CLineSetup::ClickHolderKind(SheetPage page, int kind) {
    HolderFor(page).holderKind = kind;
    ApplyHolderKind(page, kind);
    // The flag is set last, since ApplyHolderKind may clear it for this same page.
    SetModified(page);
}

void CLineSetup::ClickLogSweep() {
    if (holderPage.holderKind == 2) {
        sweepPage.sweepType = 0;
        ShowSheetMessage(FreeSpaceLogSweepMessage());
    } else {
        sweepPage.sweepType = 1;
    }
    SetModified(SheetPage::Sweep);
}

std::optional<SheetMessage> CLineSetup::CheckPage(SheetPage page) const {
    switch (page) {
    case SheetPage::Ports:
        return portsPage.CheckLeave();
    case SheetPage::Sweep:
        return sweepPage.CheckLeave();
    case SheetPage::Model:
        return modelPage.CheckLeave();
    case SheetPage::Holder:
        // The model comes from the page and not from the groups, so a model clicked but not yet
        // applied already decides which holder rules hold.
        return holderPage.CheckLeave(modelPage.model);
    case SheetPage::Thickness:
        return thicknessPage.CheckLeave();
    case SheetPage::Stack:
        return stackPage.CheckLeave();
    case SheetPage::CoaxCorrection:
        return coaxPage.CheckLeave();
    case SheetPage::WaveguideCorrection:
        return waveguidePage.CheckLeave();
    default:
        return std::nullopt;
    }
}

// The groups keep their earlier sweep, and a later CollectSettings compares the page with that
// one.
void CLineSetup::RefreshFrequencySettings() {
    if (!line_) {
        return;
    }
    const LineSweep& sweep = line_->sweep;
    sweepPage.stopValue = sweep.stopFrequency;
    sweepPage.startValue = sweep.startFrequency;
    sweepPage.numPoints = sweep.numPoints;
    sweepPage.startUnit = CSetup::UnitText(sweep.startUnit);
    sweepPage.stopUnit = CSetup::UnitText(sweep.stopUnit);
    sweepPage.sweepType = sweep.sweepType;
    sweepPage.ifBandwidth = sweep.ifBandwidth;
    sweepPage.sourcePower = sweep.sourcePower;
    if (onSweepRefreshed) {
        onSweepRefreshed();
    }
}

bool CLineSetup::OnApplyNow() {
    if (auto refused = CheckPage(active_)) {
        ShowSheetMessage(*refused);
        return false;
    }
    // Stored before collecting, because CollectSettings hands it on to the channel. It is a
    // position in the current list, not the enumerator: Model gives 2 without the ports page and 3
    // with it.
    settings.lastActivePage = IndexOf(active_);
    CollectSettings();
    std::fill(std::begin(modified_), std::end(modified_), false);
    return true;
}
