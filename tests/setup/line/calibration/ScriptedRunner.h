/*
 * Stands in for the wizard's window, so that a calibration sequence can run through its pages
 * without anyone at the screen. A test queues scripts with Then, ThenAccept or ThenCancel before
 * it starts the sequence; each Run records the sheet's caption, start page and page kinds, then
 * plays the oldest script. An accepting script hands the sheet to Operate, which calls the pages'
 * own handlers with the values of an OperatorChoices and stops at the first page that refuses. The
 * records stay in the runner, so a test that runs several sequences either counts on or assigns a
 * fresh runner.
 */
#pragma once
// A wizard runner that plays the operator: each Run takes the next script, which drives the
// pages' rules as an operator would (or cancels). No scripts left: Cancel.

#include "setup/line/calwizard/CalToModify.h"
#include "setup/line/calwizard/CalibrationSheet.h"
#include "setup/line/calwizard/MeasureEmpty.h"
#include "setup/line/calwizard/MeasurePlate.h"
#include "setup/line/calwizard/SaveCalibration.h"
#include "setup/line/calwizard/SwissTo12MeasureStds.h"
#include "setup/line/calwizard/TimeDomainParameters.h"

#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace velloran::calwizard::testing {

// What the operator types and chooses on the pages.
struct OperatorChoices {
    int calSetIndex = 0;
    // The limits, span and test set start are text because they go into the page's edit fields as
    // typed; the page does the conversion. Tests compare against these defaults.
    std::string searchStart = "2";
    std::string searchStop = "6";
    std::string gateSpan = "1";
    std::string testSetStart = "0.5";
    int shapeIndex = 1;         // "Wide"
    std::string plateThickness; // "" = as given
    bool omitIsolation = false;
    std::string description = "Horn fixture";
};

// The pages from the sheet's start page to its last, accepted as an operator would; Cancel
// where a page does not let the operator on.
inline int Operate(CalibrationSheet& sheet, const OperatorChoices& choice) {
    // Pages before the start page are not touched at all: with startPage 1 the page at index 0 is
    // never activated.
    for (size_t i = static_cast<size_t>(sheet.startPage); i < sheet.pages.size(); ++i) {
        const bool ok = std::visit(
            [&](auto* page) {
                using Page = std::remove_pointer_t<decltype(page)>;
                // Activation comes before any field is written, so the operator's choices land on
                // top of whatever it sets up in the page.
                page->OnSetActive();
                if constexpr (std::is_same_v<Page, CCalToModify>) {
                    page->selectedIndex = choice.calSetIndex;
                    return page->OnWizardNext();
                } else if constexpr (std::is_same_v<Page, CTimeDomainParameters>) {
                    page->edits.searchStart = choice.searchStart;
                    page->edits.searchStop = choice.searchStop;
                    page->edits.gateSpan = choice.gateSpan;
                    page->edits.testSetStart = choice.testSetStart;
                    page->edits.shapeIndex = choice.shapeIndex;
                    // Leaving the page is what hands the edits over. Its result is not looked at,
                    // so this page cannot turn the run into a Cancel.
                    page->OnKillActive();
                    return true;
                } else if constexpr (std::is_same_v<Page, CMeasurePlate>) {
                    if (!choice.plateThickness.empty()) {
                        page->plateThickness = std::stod(choice.plateThickness);
                    }
                    // Isolation is left out only where the page offers it; if omitShown is false
                    // the plate is measured even though the choice asks to omit it.
                    if (choice.omitIsolation && page->omitShown) {
                        page->OnOmitIsolation();
                    } else {
                        page->OnMeasure();
                    }
                    // The page's own flag decides: a measurement that leaves it false ends the
                    // sheet with Cancel.
                    return page->measured;
                } else if constexpr (std::is_same_v<Page, CMeasureEmpty>) {
                    page->OnMeasure();
                    return page->measured;
                } else if constexpr (std::is_same_v<Page, CSwissTo12MeasureStds>) {
                    page->OnMeasureEmpty();
                    page->OnMeasurePlate();
                    return page->emptyMeasured && page->plateMeasured;
                } else {
                    // Any page type not named above ends up here, so a new kind needs its own
                    // branch unless it has editText, lastPage and these two handlers.
                    page->editText = choice.description;
                    // The save page can stand first or last. As the last page it finishes the
                    // wizard; with pages after it, as in the transmission calibration,
                    // OnKillActive decides whether the operator gets on.
                    if (page->lastPage) {
                        page->OnWizardFinish();
                        return true;
                    }
                    return page->OnKillActive();
                }
            },
            sheet.pages[i]);
        if (!ok) {
            return kSheetCancel;
        }
    }
    return kSheetOk;
}

class ScriptedRunner : public WizardRunner {
public:
    using Script = std::function<int(CalibrationSheet&)>;

    void Then(Script script) { scripts_.push_back(std::move(script)); }
    // The next sheet accepted with these choices; after: run once it is accepted.
    void ThenAccept(OperatorChoices choice = {}, std::function<void()> after = {}) {
        // Both are captured by value because the script runs later, when ThenAccept's arguments
        // are gone. The hook runs before the result reaches the sequence, so a record cleared or a
        // refusal set there takes effect from the sequence's first call after the wizard.
        Then([choice, after](CalibrationSheet& sheet) {
            const int r = Operate(sheet, choice);
            if (after) {
                after();
            }
            return r;
        });
    }
    void ThenCancel() {
        Then([](CalibrationSheet&) { return kSheetCancel; });
    }

    int Run(CalibrationSheet& sheet) override {
        // Recorded before a script is looked for, so a cancelled sheet is listed too, and empty
        // captions mean that no wizard was shown.
        captions.push_back(sheet.caption);
        startPages.push_back(sheet.startPage);
        std::vector<size_t> kinds;
        for (const CalibrationPage& p : sheet.pages) {
            kinds.push_back(p.index());
        }
        pageKinds.push_back(kinds);
        if (scripts_.empty()) {
            return kSheetCancel;
        }
        // Moved out and removed from the queue before it is called, so a script may queue another
        // one while it runs.
        Script s = std::move(scripts_.front());
        scripts_.pop_front();
        return s(sheet);
    }
    WizardSheet& Sheet() override { return sheet_; }

    std::vector<std::string> captions;
    std::vector<int> startPages;
    std::vector<std::vector<size_t>> pageKinds; // CalibrationPage::index() of every page

private:
    std::deque<Script> scripts_;
    ButtonsOnlySheet sheet_;
};

// CalibrationPage::index() of each kind.
enum PageKind : size_t {
    // The order must follow the alternatives of CalibrationPage, since these values are compared
    // with index(); a page type inserted there has to be inserted here at the same place.
    kCalSetPage,
    kTimeDomainPage,
    kPlatePage,
    kEmptyPage,
    kKitPage,
    kSavePage
};

} // namespace velloran::calwizard::testing
