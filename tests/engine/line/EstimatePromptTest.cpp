/*
 * Checks when CLine::ConfirmInitialEstimate asks the operator to confirm the starting material
 * values, and what it then stores. A ScriptedOperator installed through ScopedOperator answers in
 * place of a dialog and records the request, so each test can compare what was shown with what
 * ends up in line.estimate. The model chooses dialog 163, dialog 162 or none, and estimateVerified
 * stops a second prompt.
 */
#include "engine/line/Line.h"
#include "platform/operator/ScriptedOperator.h"

#include <gtest/gtest.h>

using velloran::op::ScopedOperator;
using velloran::op::ScriptedOperator;

namespace {
// These values differ from both the channel's defaults and the scripted answers, so kept, reset
// and copied values can be told apart.
void SetEstimate(CLine& line) {
    line.estimate.estimateEpsReal = 2.0;
    line.estimate.estimateEpsImag = 0.1;
    line.estimate.estimateMuReal = 1.3;
    line.estimate.estimateMuImag = 0.2;
}
} // namespace

TEST(EstimatePrompt, DialogAndCopiedValuesFollowTheModel) {
    const struct {
        int model;
        int dialog; // 0 = none
        double muRealAfterOk, muImagAfterOk;
    } cases[] = {
        {NRW, 163, 4.0, 0.4},
        {TWO_THICKNESS, 163, 4.0, 0.4},
        {POLY_UE, 163, 4.0, 0.4},
        {FAST, 162, 1.0, 0.0},
        {ARB_BACKED, 162, 1.0, 0.0},
        {NIST, 162, 1.3, 0.2},
        {SHORT_BACKED, 162, 1.3, 0.2},
        {POLY_E, 162, 1.3, 0.2},
        {HT_LOW_LOSS, 162, 1.3, 0.2},
        {STACK, 0, 1.3, 0.2},
        {10, 0, 1.3, 0.2},
        {-1, 0, 1.3, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ScriptedOperator op;
        ScopedOperator use(op);
        // The same permeability answer, 4.0 and 0.4, is scripted for every model. Only dialog 163
        // stores it; after dialog 162, FAST and ARB_BACKED end at 1.0 and 0.0, while the other
        // models keep 1.3 and 0.2.
        op.AnswerEstimate(true, 3.0, 0.3, 4.0, 0.4);
        CLine line;
        line.options.model = c.model;
        line.options.verifyEstimate = 1;
        SetEstimate(line);
        line.ConfirmInitialEstimate();
        // The flag is set even for models without a dialog.
        EXPECT_TRUE(line.estimate.estimateVerified);
        if (c.dialog == 0) {
            EXPECT_TRUE(op.Estimates().empty());
            EXPECT_EQ(line.estimate.estimateEpsReal, 2.0);
            continue;
        }
        ASSERT_EQ(op.Estimates().size(), 1u);
        const auto& shown = op.Estimates()[0].shown;
        EXPECT_EQ(shown.dialogId, c.dialog);
        EXPECT_EQ(shown.caption, "Verify Estimate");
        EXPECT_EQ(shown.withPermeability, c.dialog == 163);
        EXPECT_EQ(shown.epsReal, 2.0);
        EXPECT_EQ(shown.epsImag, 0.1);
        EXPECT_EQ(line.estimate.estimateEpsReal, 3.0);
        EXPECT_EQ(line.estimate.estimateEpsImag, 0.3);
        EXPECT_EQ(line.estimate.estimateMuReal, c.muRealAfterOk);
        EXPECT_EQ(line.estimate.estimateMuImag, c.muImagAfterOk);
    }
}

TEST(EstimatePrompt, CancelKeepsTheEstimateAndStillEndsThePromptForTheCalculation) {
    ScriptedOperator op;
    ScopedOperator use(op);
    op.AnswerEstimate(false, 9.0, 9.0, 9.0, 9.0);
    CLine line;
    line.options.verifyEstimate = 1;
    SetEstimate(line);
    line.ConfirmInitialEstimate();
    // The second call must ask nothing, so the count below stays at one although the first prompt
    // was cancelled.
    line.ConfirmInitialEstimate();
    EXPECT_EQ(op.Estimates().size(), 1u);
    EXPECT_TRUE(line.estimate.estimateVerified);
    EXPECT_EQ(line.estimate.estimateEpsReal, 2.0);
    EXPECT_EQ(line.estimate.estimateMuReal, 1.3);
}

TEST(EstimatePrompt, OptionOffAsksNothingAndLeavesTheFlagClear) {
    ScriptedOperator op;
    ScopedOperator use(op);
    CLine line;
    SetEstimate(line);
    line.ConfirmInitialEstimate();
    EXPECT_TRUE(op.Estimates().empty());
    EXPECT_FALSE(line.estimate.estimateVerified);
    EXPECT_EQ(line.estimate.estimateEpsReal, 2.0);
}
