/*
 * Implements the rules of the small correction pages: checks that run when a page is left, and
 * conversions between list selections and stored values. A CheckLeave returns the message to show,
 * or nullopt when the page may be left. The checks change nothing; only SetShapeIndex and
 * Initialise write to their page.
 */
#include "setup/line/sheet/CorrectionPages.h"

#include "platform/operator/Operator.h"

namespace {
SheetMessage Application(const char* text) {
    return {text, "", velloran::op::kOk};
}
} // namespace

std::optional<SheetMessage> CCoaxCorrection::CheckLeave() const {
    // Together the four checks enforce conductorInner <= sampleInner <= sampleOuter <=
    // conductorOuter. Equal diameters pass. The values share the page's one length unit, so they
    // are compared unconverted: conductor 3.04/7.0 with sample 3.0/6.9 fails at the third check.
    if (conductorOuter < conductorInner) {
        return Application("The conductor outer diameter must be greater than inner diameter.");
    }
    if (sampleOuter < sampleInner) {
        return Application("The sample outer diameter must be greater than inner diameter.");
    }
    if (sampleInner < conductorInner) {
        return Application(
            "The sample inner diameter must be greater than the conductor inner diameter.");
    }
    if (conductorOuter < sampleOuter) {
        return Application(
            "The conductor outer diameter must be greater than the sample outer diameter.");
    }
    return std::nullopt;
}

std::optional<SheetMessage> CWaveGuideCorr::CheckLeave() const {
    if (waveguideWidth < sampleWidth) {
        return Application("The waveguide width must be greater than the sample width.");
    }
    return std::nullopt;
}

void CGatingPropertyPage::SetShapeIndex(int index) {
    // This order differs from kShapesSorted: index 1 is "Wide" here but "Minimum" there, so a row
    // of the sorted list must be translated by its text.
    static constexpr const char* kShapes[] = {"Maximum", "Wide", "Normal", "Minimum"};
    shapeText = index >= 0 && index <= 3 ? kShapes[index] : "Normal";
}

int CGatingPropertyPage::GetShapeIndex() const {
    if (shapeText == "Maximum") {
        return 0;
    }
    if (shapeText == "Wide") {
        return 1;
    }
    if (shapeText == "Minimum") {
        return 3;
    }
    return 2;
}

std::vector<std::string> CSelectPorts::Initialise() {
    // With two ports, a stored index of 3 becomes 1. Both selections can end on the same port this
    // way, which CheckLeave then refuses.
    if (portCount < firstPort + 1) {
        firstPort = portCount - 1;
    }
    if (portCount < secondPort + 1) {
        secondPort = portCount - 1;
    }
    std::vector<std::string> entries;
    for (int port = 1; port <= portCount; ++port) {
        entries.push_back(std::to_string(port));
    }
    return entries;
}

std::optional<SheetMessage> CSelectPorts::CheckLeave() const {
    if (firstPort == secondPort) {
        return SheetMessage{"The two ports cannot be the same.", "Select Ports",
                            velloran::op::kOk | velloran::op::kIconExclamation};
    }
    return std::nullopt;
}
