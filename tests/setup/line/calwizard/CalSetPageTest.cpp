// The cal-set page: the analyzer's list as the page keeps it, and what choosing, accepting
// and the analyzer's own wizard send.

#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/calwizard/CalToModify.h"
#include "setup/line/calwizard/RyvexConnection.h"
#include "tests/setup/line/calwizard/ScriptedCalSetHost.h"

#include <gtest/gtest.h>

namespace {
namespace op = velloran::op;
namespace wiz = velloran::calwizard;
using velloran::instruments::FakeMeas;
using Names = std::vector<std::string>;

// Runs the cal-set page against a fake analyzer, a scripted host and a sheet that holds the
// buttons, and checks what is sent, in which order, and what state remains. A test sets the
// analyzer's replies and the host's answers first, then calls the page, then compares the recorded
// calls, messages and page fields. The fixture loads a list of two cal sets beforehand, so a test
// starts with entries to choose from and an empty call record. Results of 0 mean the analyzer
// carried the command out; other values make the page stop, except for the copy's kind.
class CalSetPage : public ::testing::Test {
protected:
    // The reply has to be in place before LoadCalSetList asks for it, or the page would start
    // without the two entries that the tests index into.
    CalSetPage() : useOp(ops), meas(FakeMeas::create()), page(meas.get(), host, sheet) {
        meas->setText("GetCalSetList", "Factory :{A1}, Fixture:{B2}");
        page.LoadCalSetList();
        // Drops the GetCalSetList of the load above; the tests compare the whole call record and
        // would otherwise find it in front.
        meas->clearCalls();
    }

    // The declaration order matters: useOp takes ops, and page takes meas, host and sheet, so page
    // comes last and is destroyed before what it uses.
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    velloran::com::ComPtr<FakeMeas> meas;
    wiz::testing::ScriptedCalSetHost host;
    wiz::ButtonsOnlySheet sheet;
    wiz::CCalToModify page;
};

TEST_F(CalSetPage, TheListIsSplitAtCommasTrimmedAndWithoutEmptyPieces) {
    struct Case {
        const char* reply;
        Names kept;
    };
    // The second case splits into " a ", "", " b " and ""; trimming and dropping the empty pieces
    // leaves "a" and "b".
    const Case cases[] = {
        {"Factory :{A1}, Fixture:{B2}", {"Factory :{A1}", "Fixture:{B2}"}},
        {" a ,, b ,", {"a", "b"}},
        {"", {}},
        {"only", {"only"}},
    };
    for (const Case& c : cases) {
        meas->setText("GetCalSetList", c.reply);
        // An empty reply is a successful load of no cal sets; it must stay distinct from the
        // refused request below, which returns false.
        EXPECT_TRUE(page.LoadCalSetList());
        EXPECT_EQ(page.calSets, c.kept) << c.reply;
    }
    // The page still holds "only" from the last case, so the empty list afterwards shows that a
    // failed load also discards the old entries.
    meas->setResult("GetCalSetList", 1);
    EXPECT_FALSE(page.LoadCalSetList());
    EXPECT_TRUE(page.calSets.empty());
}

// Later colons belong to the text that is sent, so "a:b:c" gives "b:c", and an entry without a
// colon is used whole.
TEST_F(CalSetPage, TheAnalyzerIsGivenTheTextAfterTheFirstColon) {
    EXPECT_EQ(wiz::CCalToModify::CalSetGuid("Factory :{A1}"), "{A1}");
    EXPECT_EQ(wiz::CCalToModify::CalSetGuid("a:b:c"), "b:c");
    EXPECT_EQ(wiz::CCalToModify::CalSetGuid("plain"), "plain");
}

TEST_F(CalSetPage, NextRecallsChecksAndCopiesTheChosenCalSet) {
    page.OnSetActive();
    EXPECT_EQ(sheet.Buttons(), wiz::kNext);
    // The index counts from zero, so 1 picks "Fixture:{B2}", and the recall below must carry
    // "{B2}".
    page.selectedIndex = 1;
    ASSERT_TRUE(page.OnWizardNext());
    // The recall comes first because the settings check and the copy both concern the recalled cal
    // set.
    EXPECT_EQ(meas->callNames(), (Names{"RecallCalSet", "SetCalSetKind", "SaveCalSet"}));
    const auto calls = meas->calls();
    EXPECT_EQ(calls[0].args[0], "{B2}");
    EXPECT_EQ(calls[1].args[0], "243");
    EXPECT_EQ(calls[2].args[0], "copy");
    EXPECT_EQ(page.selectedName, "Fixture:{B2}");
    EXPECT_EQ(host.verifyMessages, Names{"The selected Cal Set doesn't match instrument settings"});
    // One check ran, with skipSelection set to true.
    EXPECT_EQ(host.checks, std::vector<bool>{true});
    EXPECT_TRUE(ops.Messages().empty());
}

TEST_F(CalSetPage, NextStaysOnThePageWhenACheckFails) {
    struct Case {
        const char* what;
        int recall;
        bool verify;
        bool check;
        int copy;
        Names sent;
        const char* message; // "" = none of the page's own
    };
    // Recall result 1 has its own message, while 3 gets the general refusal text. When one of the
    // host's two checks fails, the page adds no message of its own. In the four cases that fail
    // before the copy, nothing after RecallCalSet may be sent.
    const Case cases[] = {
        {"incompatible",
         1,
         true,
         true,
         0,
         {"RecallCalSet"},
         "The selected Cal Set isn't compatible with the instrument settings."},
        {"recall refused",
         3,
         true,
         true,
         0,
         {"RecallCalSet"},
         "The analyzer did not carry out "
         "the request. The cal set was not made the starting calibration."},
        {"sweep differs", 0, false, true, 0, {"RecallCalSet"}, ""},
        {"calibration off", 0, true, false, 0, {"RecallCalSet"}, ""},
        {"copy refused",
         0,
         true,
         true,
         1,
         {"RecallCalSet", "SetCalSetKind", "SaveCalSet"},
         "The analyzer did not carry out the request. The cal set was not made the starting "
         "calibration."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fake and one page, so the calls are cleared and both results and
        // both host answers are set anew; no case inherits the previous failure.
        meas->clearCalls();
        meas->setResult("RecallCalSet", c.recall);
        meas->setResult("SaveCalSet", c.copy);
        host.verifyPasses = c.verify;
        host.checkPasses = c.check;
        // Messages pile up over the cases, so each case is measured by the increase and by the
        // newest text.
        const size_t before = ops.Messages().size();
        EXPECT_FALSE(page.OnWizardNext());
        EXPECT_EQ(meas->callNames(), c.sent);
        if (*c.message != '\0') {
            ASSERT_EQ(ops.Messages().size(), before + 1);
            EXPECT_EQ(ops.Messages().back().text, c.message);
        } else {
            EXPECT_EQ(ops.Messages().size(), before);
        }
    }
    // The first message of the whole run comes from the "incompatible" case, so this is the
    // caption of recall result 1.
    EXPECT_EQ(ops.Messages().front().caption, "Incompatible CalSet");
}

// A module that answers the copy's kind with "not this kind" and still makes the copy (the
// Dalqmod's answer to 243) moves on: the copy's own answer decides.
TEST_F(CalSetPage, TheCopysAnswerDecidesNotTheKinds) {
    page.selectedIndex = 1;
    meas->setResult("SetCalSetKind", 1);
    ASSERT_TRUE(page.OnWizardNext());
    EXPECT_EQ(meas->callNames(), (Names{"RecallCalSet", "SetCalSetKind", "SaveCalSet"}));
    EXPECT_TRUE(ops.Messages().empty());
}

// Two ways to have no valid choice: an index of -1, and index 0 on an emptied list, which is
// already past its end. Both must be caught before a command goes out.
TEST_F(CalSetPage, AcceptingWithoutASelectionSelectsNothing) {
    page.selectedIndex = -1;
    EXPECT_FALSE(page.AcceptSelection());
    page.calSets.clear();
    page.selectedIndex = 0;
    EXPECT_FALSE(page.AcceptSelection());
    EXPECT_TRUE(meas->callNames().empty());
}

// Unlike OnWizardNext, accepting makes no copy and does not ask the host for CheckCalibration; the
// recall and the sweep comparison decide.
TEST_F(CalSetPage, AcceptingRecallsAndComparesTheSweepOnly) {
    EXPECT_TRUE(page.AcceptSelection());
    EXPECT_EQ(meas->callNames(), Names{"RecallCalSet"});
    EXPECT_TRUE(host.checks.empty());
    host.verifyPasses = false;
    EXPECT_FALSE(page.AcceptSelection());
    meas->setResult("RecallCalSet", 1);
    // The host passes again, so the refused recall is the one remaining reason for the failure.
    host.verifyPasses = true;
    EXPECT_FALSE(page.AcceptSelection());
    // RecallCalSet is still set to fail here, yet accepting succeeds without a call: once the
    // analyzer's wizard has run, its result is not replaced by a recall.
    page.wizardDone = true;
    meas->clearCalls();
    EXPECT_TRUE(page.AcceptSelection());
    EXPECT_TRUE(meas->callNames().empty());
}

TEST_F(CalSetPage, TheAnalyzersWizardReloadsTheListAndClosesTheSheet) {
    // Set before the wizard runs, so the reload finds a third entry; a size of 3 below cannot come
    // from the fixture's first load.
    meas->setText("GetCalSetList", "Factory :{A1}, Fixture:{B2}, New:{C3}");
    page.OnCalWizard();
    EXPECT_EQ(meas->callNames(), (Names{"RunCalWizard", "GetCalSetList"}));
    EXPECT_EQ(page.calSets.size(), 3u);
    EXPECT_TRUE(page.wizardDone);
    EXPECT_TRUE(page.calWizardEnabled);
    // With wizardDone set, an AcceptSelection after this press succeeds without recalling the
    // selected entry.
    EXPECT_EQ(sheet.OkPresses(), 1);
    // Not on a Ryvex analyzer: the windows stay.
    EXPECT_FALSE(wiz::IsRunningOnRyvex());
    EXPECT_TRUE(host.visibility.empty());
}

// A refused wizard leaves wizardDone false, so a later accept still recalls the selected cal set.
TEST_F(CalSetPage, AWizardTheAnalyzerDidNotRunLeavesTheSheetOpen) {
    meas->setResult("RunCalWizard", 1);
    page.OnCalWizard();
    EXPECT_FALSE(page.wizardDone);
    EXPECT_EQ(sheet.OkPresses(), 0);
    EXPECT_EQ(ops.Messages().size(), 1u);
}

TEST_F(CalSetPage, InterpolationIsOfferedOnlyWithNamedCalSets) {
    host.interpolation = 1;
    page.OnSetActive();
    EXPECT_TRUE(page.interpolationVisible);
    EXPECT_TRUE(page.interpolationOn);
    // The change reaches the host when the page is left, turning its 1 into 0.
    page.interpolationOn = false;
    page.OnKillActive();
    EXPECT_EQ(host.interpolation, 0);

    // Without named cal sets the choice is hidden, and leaving the page must not alter the stored
    // setting, so the 1 survives.
    host.namedCalSets = false;
    host.interpolation = 1;
    page.OnSetActive();
    EXPECT_FALSE(page.interpolationVisible);
    page.OnKillActive();
    EXPECT_EQ(host.interpolation, 1);
}

} // namespace
