#pragma once
// CLineSetup: the Define Measurement sheet of one channel at a time, without its window. It
// holds the bound channel's setting groups by value (LineSetupSettings), shows them in its
// ten pages, keeps the page set that the model and the holder kind choose, and on Apply
// collects the pages back into the groups and hands them to the channel. The Qt sheet
// (setup/line/sheet/ui) shows these pages and forwards the operator's actions here.
//
// Page indices after BuildPages: 0 band, 1 sweep, 2 model, 3 holder-related, 4 correction
// (when there is one); with the ports page present it is index 1 and the others move up one.

#include "setup/line/sheet/CorrectionPages.h"
#include "setup/line/sheet/HolderPages.h"
#include "setup/line/sheet/LineSetupSettings.h"
#include "setup/line/sheet/LookUpTablePage.h"
#include "setup/line/sheet/ModelPage.h"
#include "setup/line/sheet/SweepPage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CLine;

enum class SheetPage {
    Band,
    Ports,
    Sweep,
    Model,
    Holder,
    Thickness,
    Stack,
    CoaxCorrection,
    WaveguideCorrection,
    Gating,
};
inline constexpr int kSheetPageCount = 10;

class CLineSetup {
public:
    CLineSetup();

    // ---- Pages and the groups ----------------------------------------------------------------
    LineSetupSettings settings;
    CLookUpTable bandPage;
    CSelectPorts portsPage;
    CCoaxCorrection coaxPage;
    CWaveGuideCorr waveguidePage;
    CGatingPropertyPage gatingPage;
    CSetup sweepPage;
    CModel modelPage;
    CHolder1 holderPage;
    CHolder3 thicknessPage;
    CStackPP stackPage;
    // The application runs in operator mode: only the sample thickness of the holder page is
    // editable. Set by the host before the sheet is shown.
    bool operatorMode = false;

    // ---- Binding -----------------------------------------------------------------------------
    // Binds the sheet to a channel and rebuilds the pages from its settings; null only clears
    // the binding.
    void SetLine(CLine* line);
    CLine* GetLine() const { return line_; }
    // "Measurement Description - Channel %d" once bound.
    const std::string& Title() const { return title_; }
    void SetDefaults();
    void BuildPages();

    // ---- Page set ------------------------------------------------------------------------------
    const std::vector<SheetPage>& Pages() const { return pages_; }
    bool HasPage(SheetPage page) const { return IndexOf(page) >= 0; }
    int IndexOf(SheetPage page) const; // -1 when absent
    SheetPage ActivePage() const { return active_; }
    // False (and nothing changes) when the page is not in the sheet.
    bool SetActivePage(SheetPage page);
    bool SetActivePageIndex(int index);
    void RemoveCorrectionPages();
    void AddCoaxCorrectionPage();
    void AddWaveguideCorrectionPage();
    void AddGatingPage();
    void UseHolderPage();
    void UseThicknessPage();
    void UseStackPage();
    // Called after every change of the page set (the window adds and removes its tabs).
    std::function<void()> onPagesChanged;
    // Called when RefreshFrequencySettings rewrote the sweep page's fields.
    std::function<void()> onSweepRefreshed;

    // ---- Modified pages and Apply ----------------------------------------------------------
    void SetModified(SheetPage page, bool modified = true);
    bool IsModified(SheetPage page) const;
    bool IsApplyEnabled() const;

    // ---- Band setters (page fields, not the groups) ---------------------------------------
    void SetCutoffFromBand(double hz);
    void SetStartFromBand(double hz);
    void SetStopFromBand(double hz);
    void SetWaveguideGapWidthsMm(double metres);
    void SetCoaxOuterDiametersMm(double metres);
    void SetCoaxInnerDiametersMm(double metres);

    // ---- The operator's actions on the pages ------------------------------------------------
    // A model button: the holder-related page of the model, the page modified.
    void ClickModel(int model);
    // Shows and applies a holder kind on a holder page (activation or a click): the page set,
    // the free-space log-sweep rule, and Apply left as it was when it was off before.
    HolderLayout ApplyHolderKind(SheetPage page, int kind);
    void ClickHolderKind(SheetPage page, int kind);
    // "Log sweep": refused with a free-space holder on the holder page.
    void ClickLogSweep();
    // The page's input check when it is left; nothing when it passes or has none.
    std::optional<SheetMessage> CheckPage(SheetPage page) const;

    // ---- Channel -------------------------------------------------------------------------------
    // The bound channel's sweep into the sweep page (not the groups), after a measurement.
    void RefreshFrequencySettings();
    // The pages into the groups and the groups into the channel; an unbound sheet ignores it.
    void CollectSettings();
    // Apply: the active page's check first (a refused page is shown and nothing is applied);
    // then CollectSettings and every page not modified. False when refused.
    bool OnApplyNow();
    // OK: the same as Apply; the window closes only when it returns true.
    bool OnOkButton() { return OnApplyNow(); }

private:
    HolderPageBase& HolderFor(SheetPage page);
    void AddPage(SheetPage page);
    void RemovePage(SheetPage page);
    void AddCorrectionFor(int holderKind);
    void UseHolderRelated(SheetPage used);
    void PagesChanged();

    CLine* line_ = nullptr;
    std::string title_;
    std::vector<SheetPage> pages_;
    SheetPage active_ = SheetPage::Sweep;
    bool modified_[kSheetPageCount] = {};
};
