#include "platform/operator/Operator.h"

#include "platform/operator/CallOperator.h"
#include "platform/operator/HeadlessOperator.h"
#include "platform/operator/ScriptedOperator.h"

#include <gtest/gtest.h>

using namespace velloran::op;

TEST(MessageStyle, ButtonsDefaultsAndEscapeFollowTheStyle) {
    struct Case {
        unsigned style;
        int count;
        Answer first, second, third;
        Answer defaultAnswer;
        int escape;
    };
    const Case cases[] = {
        {kOk | kIconExclamation, 1, kAnswerOk, kAnswerOk, kAnswerOk, kAnswerOk, kAnswerOk},
        {kOkCancel, 2, kAnswerOk, kAnswerCancel, kAnswerCancel, kAnswerOk, kAnswerCancel},
        {kOkCancel | kDefaultButton2, 2, kAnswerOk, kAnswerCancel, kAnswerCancel, kAnswerCancel,
         kAnswerCancel},
        {kAbortRetryIgnore | kIconStop, 3, kAnswerAbort, kAnswerRetry, kAnswerIgnore, kAnswerAbort,
         0},
        {kYesNoCancel | kDefaultButton3, 3, kAnswerYes, kAnswerNo, kAnswerCancel, kAnswerCancel,
         kAnswerCancel},
        {kYesNo | kIconQuestion | kDefaultButton2, 2, kAnswerYes, kAnswerNo, kAnswerNo, kAnswerNo,
         0},
        {kRetryCancel, 2, kAnswerRetry, kAnswerCancel, kAnswerCancel, kAnswerRetry, kAnswerCancel},
        // A default button beyond the box's buttons falls back to the first.
        {kYesNo | kDefaultButton3, 2, kAnswerYes, kAnswerNo, kAnswerNo, kAnswerYes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const Buttons b = ButtonsOf(c.style);
        EXPECT_EQ(b.count, c.count);
        EXPECT_EQ(b.answer[0], c.first);
        if (c.count > 1) {
            EXPECT_EQ(b.answer[1], c.second);
        }
        if (c.count > 2) {
            EXPECT_EQ(b.answer[2], c.third);
        }
        EXPECT_EQ(DefaultAnswer(c.style), c.defaultAnswer);
        EXPECT_EQ(EscapeAnswer(c.style), c.escape);
    }
    EXPECT_TRUE(IsAnswerOf(kYesNo, kAnswerNo));
    EXPECT_FALSE(IsAnswerOf(kYesNo, kAnswerCancel));
    EXPECT_FALSE(IsAnswerOf(kOk, kAnswerYes));
}

TEST(CurrentOperator, HeadlessUntilInstalledAndRestoredAfterScope) {
    EXPECT_EQ(Current().MessageBox("x", "y", kYesNo | kDefaultButton2), kAnswerNo);
    EstimatePrompt prompt;
    prompt.epsReal = 4.0;
    EXPECT_FALSE(Current().AskEstimate(prompt));
    EXPECT_EQ(prompt.epsReal, 4.0);
    {
        ScriptedOperator op;
        ScopedOperator use(op);
        op.AnswerMessage(kAnswerYes);
        EXPECT_EQ(Current().MessageBox("Connect now?", "Connect Instrument?", kYesNo), kAnswerYes);
        {
            ScriptedOperator inner;
            ScopedOperator useInner(inner);
            Current().Beep();
            EXPECT_EQ(inner.BeepCount(), 1);
        }
        Current().Beep();
        EXPECT_EQ(op.BeepCount(), 1);
    }
    EXPECT_EQ(Current().MessageBox("x", "y", kOkCancel), kAnswerOk);
}

TEST(ScriptedOperator, AnswersInOrderAndListsWhatWasNotScripted) {
    ScriptedOperator op;
    op.AnswerMessage(kAnswerNo);
    op.AnswerMessage(kAnswerRetry); // not a button of the second box
    EXPECT_EQ(op.MessageBox("first", "A", kYesNo | kIconQuestion), kAnswerNo);
    EXPECT_EQ(op.MessageBox("second", "B", kOkCancel), kAnswerOk);
    EXPECT_EQ(op.MessageBox("third", "C", kYesNoCancel | kDefaultButton3), kAnswerCancel);

    ASSERT_EQ(op.Messages().size(), 3u);
    EXPECT_EQ(op.Messages()[0].text, "first");
    EXPECT_EQ(op.Messages()[0].caption, "A");
    EXPECT_EQ(op.Messages()[0].style, kYesNo | kIconQuestion);
    EXPECT_EQ(op.Messages()[0].answer, kAnswerNo);
    ASSERT_EQ(op.ScriptErrors().size(), 1u);
    EXPECT_NE(op.ScriptErrors()[0].find("second"), std::string::npos);
    ASSERT_EQ(op.Unscripted().size(), 1u);
    EXPECT_EQ(op.Unscripted()[0], "third");
    EXPECT_EQ(op.PendingAnswers(), 0u);
}

TEST(ScriptedOperator, EstimateOkReplacesOnlyTheShownValuesCancelKeepsThem) {
    ScriptedOperator op;
    op.AnswerEstimate(true, 2.5, 0.05, 1.7, 0.2);
    op.AnswerEstimate(true, 3.0, 0.1, 9.0, 9.0);
    op.AnswerEstimate(false, 7.0, 7.0, 7.0, 7.0);

    EstimatePrompt magnetic;
    EXPECT_TRUE(op.AskEstimate(magnetic));
    EXPECT_EQ(magnetic.epsReal, 2.5);
    EXPECT_EQ(magnetic.epsImag, 0.05);
    EXPECT_EQ(magnetic.muReal, 1.7);
    EXPECT_EQ(magnetic.muImag, 0.2);

    EstimatePrompt plain;
    plain.dialogId = 162;
    plain.withPermeability = false;
    plain.muReal = 1.25;
    EXPECT_TRUE(op.AskEstimate(plain));
    EXPECT_EQ(plain.epsReal, 3.0);
    EXPECT_EQ(plain.muReal, 1.25);

    EstimatePrompt cancelled;
    cancelled.epsReal = 5.0;
    EXPECT_FALSE(op.AskEstimate(cancelled));
    EXPECT_EQ(cancelled.epsReal, 5.0);

    EstimatePrompt unscripted;
    EXPECT_FALSE(op.AskEstimate(unscripted));
    ASSERT_EQ(op.Estimates().size(), 4u);
    EXPECT_EQ(op.Estimates()[1].shown.dialogId, 162);
    EXPECT_EQ(op.Estimates()[1].shown.muReal, 1.25);
    EXPECT_FALSE(op.Estimates()[2].accepted);
    EXPECT_EQ(op.Unscripted().size(), 1u);
}

TEST(ScriptedOperator, StatusWindowIsRecordedAndCancelIsSeenWhilePumping) {
    ScriptedOperator op;
    auto status = op.CreateStatusWindow(173);
    status->SetTitle("Measure - Channel 2");
    status->SetText("Measuring S21.");
    status->Center();
    status->Show();
    op.OnPump([&op] { op.PressCancel(0); });

    int pumps = 0;
    while (!status->CancelPressed() && pumps < 10) {
        op.PumpMessages();
        ++pumps;
    }
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(op.PumpCount(), 1);
    const WindowState& w = op.Window(0);
    EXPECT_EQ(w.dialogId, 173);
    EXPECT_EQ(w.title, "Measure - Channel 2");
    EXPECT_EQ(w.text, "Measuring S21.");
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.centered);
    EXPECT_EQ(op.ShownTitles(0), std::vector<std::string>{"Measure - Channel 2"});
    status.reset();
    EXPECT_FALSE(op.Window(0).alive);
    EXPECT_FALSE(op.Window(0).visible);
}

TEST(ScriptedOperator, ProgressWindowOkShowsContinueTextAndAbortSetsItsFlag) {
    ScriptedOperator op;
    auto progress = op.CreateProgressWindow(141);
    progress->SetText("Fitting");
    progress->SetContinueText("Continuing");
    progress->StartProgress(3, 1);
    for (int i = 0; i < 5; ++i) {
        progress->StepProgress();
    }
    EXPECT_EQ(op.Window(0).position, 3); // clamped at the range
    progress->ResetProgress();
    EXPECT_EQ(op.Window(0).position, 0);
    EXPECT_TRUE(op.Window(0).barVisible);

    op.PressOk(0);
    EXPECT_TRUE(progress->OkPressed());
    EXPECT_FALSE(progress->AbortPressed());
    EXPECT_EQ(op.Window(0).text, "Continuing");
    EXPECT_FALSE(op.Window(0).okEnabled);
    EXPECT_TRUE(op.Window(0).abortEnabled);
    op.PressAbort(0);
    EXPECT_TRUE(progress->AbortPressed());
}

TEST(ScriptedOperator, APromptsButtonCaptionsAreRecorded) {
    ScriptedOperator op;
    auto progress = op.CreateProgressWindow(141);
    EXPECT_EQ(op.Window(0).okCaption, "OK");
    EXPECT_EQ(op.Window(0).abortCaption, "Abort");
    progress->SetButtonCaptions("Measure", "Abort");
    EXPECT_EQ(op.Window(0).okCaption, "Measure");
    EXPECT_EQ(op.Events().back().change, WindowChange::ButtonCaptions);
    EXPECT_EQ(op.Events().back().text, "Measure|Abort");
}

TEST(CallOperator, APromptIsNotedWithItsButtonsAndItsWindowStillAnswers) {
    // The window the call's prompt opens is the operator's own; the call's answer says what it
    // asked, once per text, and a progress window without named buttons is no question.
    ScriptedOperator window;
    ScopedOperator use(window);
    std::unique_ptr<ProgressWindow> prompt, progress;
    std::vector<std::string> notes;
    {
        CallOperator call;
        prompt = Current().CreateProgressWindow(141);
        prompt->SetButtonCaptions("Measure", "Abort");
        prompt->SetText("Insert probe into sample.\r\n");
        prompt->SetContinueText("Measuring sample...");
        prompt->Show();
        prompt->Show();
        prompt->SetText("Insert probe into water.");
        prompt->Show();
        progress = Current().CreateProgressWindow(141);
        progress->SetText("Order 3");
        progress->Show();
        notes = call.Notes();
        EXPECT_EQ(window.Window(0).okCaption, "Measure");
        window.PressOk(0);
        EXPECT_TRUE(prompt->OkPressed());
        EXPECT_EQ(window.Window(0).text, "Measuring sample...");
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"Insert probe into sample. [Measure] [Abort]",
                                               "Insert probe into water. [Measure] [Abort]"}));
    // After the call the window still works, and nothing is noted any more.
    prompt->SetText("Insert probe into air.");
    prompt->Show();
    EXPECT_EQ(window.Window(0).text, "Insert probe into air.");
    EXPECT_TRUE(window.Window(0).visible);
}

TEST(ScriptedOperator, QuitIsReportedOnceAndWaitCursorNests) {
    ScriptedOperator op;
    ScopedOperator use(op);
    op.QuitAtNextPump();
    EXPECT_TRUE(op.PumpMessages());
    EXPECT_FALSE(op.PumpMessages());
    {
        WaitCursor outer;
        WaitCursor inner;
        EXPECT_EQ(op.WaitCursorDepth(), 2);
    }
    EXPECT_EQ(op.WaitCursorDepth(), 0);
}

TEST(ScriptedOperator, WindowThatOutlivesTheOperatorStaysSafe) {
    std::unique_ptr<StatusWindow> window;
    {
        ScriptedOperator op;
        window = op.CreateStatusWindow(173);
    }
    window->SetText("after"); // must not reach the destroyed operator
    window->Show();
    EXPECT_TRUE(window->IsVisible());
}
