/*
 * Moves the time-domain settings between the page's fields and its edit texts. The first
 * activation formats the fields into edits, and leaving the page parses the edits back. Both
 * directions use the "C" locale, so a value written here reads back the same way under any process
 * locale.
 */
#include "setup/line/calwizard/TimeDomainParameters.h"

#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace velloran::calwizard {
namespace {
// Numbers with a decimal point whatever the process locale says.
locale_t ClassicLocale() {
    // Created once and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

const std::array<const char*, 4>& CTimeDomainParameters::GateShapeNames() {
    static const std::array<const char*, 4> names{"Maximun", "Wide", "Normal", "Minimum"};
    return names;
}

std::string CTimeDomainParameters::GateShapeAt(int index) {
    if (index < 0 || index >= static_cast<int>(GateShapeNames().size())) {
        return "Minimum";
    }
    return GateShapeNames()[static_cast<size_t>(index)];
}

std::string CTimeDomainParameters::FormatTime(double ns) {
    // uselocale switches this thread alone; the previous locale has to be restored before
    // returning.
    const locale_t previous = uselocale(ClassicLocale());
    char text[64];
    // Ten significant digits, padded to four characters: 1.5 becomes " 1.5", and strtod skips that
    // blank when reading it back.
    std::snprintf(text, sizeof text, "%4.10g", ns);
    uselocale(previous);
    return text;
}

double CTimeDomainParameters::ParseTime(const std::string& text) {
    const std::string cut = text.substr(0, 200);
    return strtod_l(cut.c_str(), nullptr, ClassicLocale());
}

void CTimeDomainParameters::OnSetActive() {
    // Later activations keep the edits, so typed text is not overwritten by reformatted fields.
    if (!initialised) {
        initialised = true;
        // An unknown shape name stays at -1, which GateShapeAt turns into "Minimum" on leaving.
        edits.shapeIndex = -1;
        for (size_t i = 0; i < GateShapeNames().size(); ++i) {
            if (gateShape == GateShapeNames()[i]) {
                edits.shapeIndex = static_cast<int>(i);
            }
        }
        edits.searchStart = FormatTime(searchStart);
        edits.searchStop = FormatTime(searchStop);
        edits.gateSpan = FormatTime(gateSpan);
        edits.testSetStartVisible = showTestSetStart;
        if (showTestSetStart) {
            edits.testSetStart = FormatTime(testSetStart);
        }
    }
    sheet_.SetWizardButtons(kBack | kNext);
}

void CTimeDomainParameters::OnKillActive() {
    searchStart = ParseTime(edits.searchStart);
    searchStop = ParseTime(edits.searchStop);
    gateSpan = ParseTime(edits.gateSpan);
    // While the row is hidden its edit was never filled; parsing it would overwrite the caller's
    // value with 0.
    if (showTestSetStart) {
        testSetStart = ParseTime(edits.testSetStart);
    }
    gateShape = GateShapeAt(edits.shapeIndex);
}

} // namespace velloran::calwizard
