// Collecting the pages back into the record: which page each value comes from, and which
// differences mean that the analyzer has to be set up again.

#include "engine/line/Line.h"
#include "setup/line/sheet/LineSetup.h"
#include "setup/line/sheet/LineSetupTransfer.h"

void CLineSetup::CollectSettings() {
    if (!line_) {
        return;
    }
    LineSetupSettings& s = settings;
    const CSetup& sweep = sweepPage;
    if (sweep.stopValue != s.stopValue || sweep.startValue != s.startValue ||
        sweep.numPoints != s.numPoints || sweep.startUnit != s.startUnit ||
        sweep.stopUnit != s.stopUnit || sweep.sweepType != s.sweepType ||
        sweep.ifBandwidth != s.ifBandwidth || sweep.sourcePower != s.sourcePower ||
        sweep.averageCount != s.averageCount) {
        s.stopValue = sweep.stopValue;
        s.startValue = sweep.startValue;
        s.numPoints = sweep.numPoints;
        s.startUnit = sweep.startUnit;
        s.stopUnit = sweep.stopUnit;
        s.sweepType = sweep.sweepType;
        s.ifBandwidth = sweep.ifBandwidth;
        s.sourcePower = sweep.sourcePower;
        s.averageCount = sweep.averageCount;
        s.instrumentSettingsChanged = true;
    }
    if (portsPage.firstPort + 1 != s.port1 || portsPage.secondPort + 1 != s.port2) {
        s.port1 = portsPage.firstPort + 1;
        s.port2 = portsPage.secondPort + 1;
        s.instrumentSettingsChanged = true;
    }

    s.showStatistics = modelPage.showStatistics;
    s.orderChoice = modelPage.orderChoice;
    s.model = modelPage.model;
    s.verifyEstimate = modelPage.verifyEstimate;
    s.adjustDistance = holderPage.adjustDistance;
    s.showWhen = s.model == 5   ? thicknessPage.showWhen
                 : s.model == 6 ? stackPage.showWhen
                                : holderPage.showWhen;

    const HolderPageBase& used = s.model == 5   ? static_cast<const HolderPageBase&>(thicknessPage)
                                 : s.model == 6 ? static_cast<const HolderPageBase&>(stackPage)
                                                : static_cast<const HolderPageBase&>(holderPage);
    s.distance = holderPage.distance;
    s.deembed = holderPage.deembed;
    s.port1EpsReal = holderPage.port1EpsReal;
    s.port1EpsImag = holderPage.port1EpsImag;
    s.port1Thickness = holderPage.port1Thickness;
    s.port2Thickness = holderPage.port2Thickness;
    s.port2EpsImag = holderPage.port2EpsImag;
    s.port2EpsReal = holderPage.port2EpsReal;
    s.holderKind = used.holderKind;
    s.holderLength = used.holderLength;
    s.thickness = used.thickness;
    s.cutoffValue = used.cutoffValue;
    s.lengthUnit = used.lengthUnit;
    s.cutoffUnit = used.cutoffUnit;
    if (s.model == 6) {
        s.stack = stackPage.stack;
    }

    if (s.holderKind != 0) {
        s.correctionOn = waveguidePage.correctionOn;
        s.sampleWidth = waveguidePage.sampleWidth;
        s.waveguideWidth = waveguidePage.waveguideWidth;
        s.waveguideUnit = waveguidePage.lengthUnit;
    } else {
        s.correctionOn = coaxPage.correctionOn;
        s.conductorInner = coaxPage.conductorInner;
        s.conductorOuter = coaxPage.conductorOuter;
        s.sampleInner = coaxPage.sampleInner;
        s.sampleOuter = coaxPage.sampleOuter;
        s.coaxUnit = coaxPage.lengthUnit;
    }

    const int gatingOn = s.holderKind == 3 ? gatingPage.gatingOn : 0;
    const int shape = gatingPage.GetShapeIndex();
    if (gatingOn != s.gatingOn || gatingPage.gateCenter != s.gateCenter ||
        gatingPage.gateSpan != s.gateSpan || shape != s.gateShape) {
        s.gatingOn = gatingOn;
        s.gateCenter = gatingPage.gateCenter;
        s.gateSpan = gatingPage.gateSpan;
        s.gateShape = shape;
        s.instrumentSettingsChanged = true;
    }

    ApplySetupSheetToLine(*line_, s);
}
