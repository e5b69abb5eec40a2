// Collecting the pages back into the channel's groups: which page each value comes from, and
// which differences mean that the analyzer has to be set up again.

#include "engine/line/Line.h"
#include "setup/line/sheet/LineSetup.h"
#include "setup/line/sheet/LineSetupTransfer.h"
#include "setup/line/sheet/PageLinks.h"

void CLineSetup::CollectSettings() {
    if (!line_) {
        return;
    }
    LineSetupSettings& s = settings;
    // The sweep, the ports and the gate are the analyzer's: a change sets it up again.
    bool analyzerChanged = TakeLinks(SweepLinks(), sweepPage, s);
    if (portsPage.firstPort + 1 != s.sweep.port1 || portsPage.secondPort + 1 != s.sweep.port2) {
        s.sweep.port1 = portsPage.firstPort + 1;
        s.sweep.port2 = portsPage.secondPort + 1;
        analyzerChanged = true;
    }

    TakeLinks(ModelLinks(), modelPage, s);
    const int model = s.options.model;
    const HolderPageBase& used = model == 5   ? static_cast<const HolderPageBase&>(thicknessPage)
                                 : model == 6 ? static_cast<const HolderPageBase&>(stackPage)
                                              : static_cast<const HolderPageBase&>(holderPage);
    TakeLinks(HolderLinks(), used, s);
    TakeLinks(PortSectionLinks(), holderPage, s);
    if (model == 6) {
        TakeLinks(StackLinks(), stackPage.stack, s);
    }

    const int holderKind = s.holder.holderType;
    if (holderKind != 0) {
        TakeLinks(WaveguideLinks(), waveguidePage, s);
    } else {
        TakeLinks(CoaxLinks(), coaxPage, s);
    }

    // The gate exists only on a corrugated guide; elsewhere it is taken as off.
    Corrections& corrections = s.corrections;
    const int gatingOn = holderKind == 3 ? gatingPage.gatingOn : 0;
    const int shape = gatingPage.GetShapeIndex();
    if (gatingOn != corrections.gatingOn || shape != corrections.gatingShape) {
        corrections.gatingOn = gatingOn;
        corrections.gatingShape = shape;
        analyzerChanged = true;
    }
    analyzerChanged = TakeLinks(GateLinks(), gatingPage, s) || analyzerChanged;
    if (analyzerChanged) {
        s.instrumentSettingsChanged = true;
    }

    ApplySetupSheetToLine(*line_, s);
}
