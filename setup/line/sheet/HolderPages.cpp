/*
 * Decides how the three holder pages look for a holder kind and whether they may be left. Each
 * Layout rejects kinds outside 0 to 3 with a default layout, takes the shared settings from Common
 * and adds its page's own row changes. Each CheckLeave tests the cutoff first; CHolder1 and
 * CHolder3 then test the lengths as well. The functions only read the page and return a layout or
 * a message, so applying either is up to the caller.
 */
#include "setup/line/sheet/HolderPages.h"

#include "engine/line/LineUnits.h"
#include "engine/line/SampleHolder.h"
#include "platform/operator/Operator.h"

namespace {

constexpr const char* kCoaxNote = "Note: This sample holder selection is equivalent to the "
                                  "'Coax' and 'Freespace' selection in the LumexB/C/D.";
constexpr const char* kFreeSpaceNote =
    "Note: The distance to the sample is the distance from the sample surface to the surface of "
    "the calibration metal plate on the port 1 side.";
constexpr const char* kCorrugatedNote =
    "Note: The distance to the sample is the distance from the sample surface to the surface of "
    "the calibration metal plate on the port 1 side. For corrugated circular waveguide fixture "
    "with sample holder, this is usually zero.";

SheetMessage Application(const char* text) {
    return {text, "", velloran::op::kOk};
}

std::optional<SheetMessage> CheckCutoff(const HolderPageBase& page) {
    // Only kind 1 needs a cutoff, so a zero left in the field does not block the other kinds. The
    // negated comparison refuses NaN as well as zero and negative values.
    if (page.holderKind == 1 && !(page.CutoffHz() > 0.0)) {
        return Application("The cutoff frequency must be greater than zero.");
    }
    return std::nullopt;
}

// Lengths no holder of the page's kind can have for the model (HolderGeometryRefusal; -1: the
// model is not known, and the holder's length is not held against the sample).
std::optional<SheetMessage> CheckGeometry(const HolderPageBase& page, double distance, int model) {
    const std::string refused =
        HolderGeometryRefusal(page.holderKind, page.lengthUnit, page.holderLength, distance,
                              page.thickness, ModelReadsAirBesideSample(model));
    if (refused.empty()) {
        return std::nullopt;
    }
    return Application(refused.c_str());
}

// The common part of the three pages: cutoff enabled for waveguide only, the length label by
// kind (3 leaves it).
HolderLayout Common(int kind) {
    HolderLayout layout;
    layout.cutoffEnabled = kind == 1;
    // The opposite of cutoffEnabled for the four valid kinds: the field is rewritten exactly where
    // it is disabled.
    layout.cutoffRewritten = kind == 0 || kind == 2 || kind == 3;
    if (kind == 0 || kind == 1) {
        layout.lengthLabel = "Sample holder length";
    } else if (kind == 2) {
        layout.lengthLabel = "Metal plate thickness";
    }
    return layout;
}

} // namespace

double HolderPageBase::CutoffHz() const {
    return cutoffValue * GetFrequencyFactor(cutoffUnit);
}

bool CHolder1::DeembedEnabled(int model) {
    // Models 0 and 7 enable both this and the distance adjustment; 2, 8 and 9 enable de-embedding
    // only, and model 1 the adjustment only. Any other number, including a negative one, enables
    // neither.
    return model == 0 || model == 2 || model == 7 || model == 8 || model == 9;
}

bool CHolder1::AdjustDistanceEnabled(int model) {
    return model == 0 || model == 1 || model == 7;
}

HolderLayout CHolder1::Layout(int kind) {
    if (kind < 0 || kind > 3) {
        return {};
    }
    HolderLayout layout = Common(kind);
    // Set for every valid kind, so that the empty note of kind 1 counts as a change too. The other
    // two pages leave both note fields at their defaults.
    layout.noteChanges = true;
    switch (kind) {
    case 0:
        layout.note = kCoaxNote;
        break;
    case 1:
        layout.note = std::nullopt;
        break;
    case 2:
        layout.note = kFreeSpaceNote;
        break;
    // Only kind 3 gets here, because the range check above has removed everything else.
    default:
        layout.note = kCorrugatedNote;
        layout.rows = HolderLayout::Rows::ThicknessMovedUp;
        break;
    }
    return layout;
}

std::optional<SheetMessage> CHolder1::CheckLeave(int model) const {
    // The cutoff message wins when both checks would fail, so the user sees one message at a time.
    if (auto refused = CheckCutoff(*this)) {
        return refused;
    }
    return CheckGeometry(*this, distance, model);
}

HolderLayout CHolder3::Layout(int kind) {
    if (kind < 0 || kind > 3) {
        return {};
    }
    HolderLayout layout = Common(kind);
    if (kind == 3) {
        layout.rows = HolderLayout::Rows::ThicknessMovedUp;
    }
    return layout;
}

std::optional<SheetMessage> CHolder3::CheckLeave() const {
    if (auto refused = CheckCutoff(*this)) {
        return refused;
    }
    // No distance is passed from this page, hence 0.0, and -1 marks the model as unknown.
    return CheckGeometry(*this, 0.0, -1);
}

HolderLayout CStackPP::Layout(int kind) {
    if (kind < 0 || kind > 3) {
        return {};
    }
    HolderLayout layout = Common(kind);
    if (kind == 3) {
        // Kind 3 moves the stack's rows here, where the other two pages move the thickness row.
        layout.rows = HolderLayout::Rows::StackRowsMovedUp;
    }
    return layout;
}

std::optional<SheetMessage> CStackPP::CheckLeave() const {
    // Unlike the other pages, no lengths are checked at this point, only the cutoff of kind 1.
    return CheckCutoff(*this);
}
