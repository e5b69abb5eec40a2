/*
 * Drives the step window through its buttons, found by their visible text inside a plain frame,
 * and reads the outcome back from the window's request flags. Calculate is the gate under test: it
 * stays disabled until both measurements are accounted for, either by two clicks or by one click
 * plus a backing marked as already measured.
 */
#include "programs/vudo/BackingStepWindow.h"

#include "platform/ui/QtOperator.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Matches the whole text exactly and returns null when no button has it, so a lookup by a new
// label also proves that the label was applied.
QPushButton* Button(const QWidget& parent, const QString& text) {
    for (QPushButton* b : parent.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

TEST(BackingStepWindow, CalculateNeedsBothStepsAndTheLabelsCanChange) {
    velloran::ui::test::QtApp();
    QWidget frame;
    velloran::ui::QtOperator op;
    vudo::BackingStepWindow steps(&frame, op);
    steps.SetStepLabels("Single thickness", "Double thickness");
    steps.Show();
    QPushButton* single = Button(frame, QStringLiteral("Single thickness"));
    QPushButton* twice = Button(frame, QStringLiteral("Double thickness"));
    QPushButton* calculate = Button(frame, QStringLiteral("Calculate"));
    ASSERT_TRUE(single && twice && calculate);
    EXPECT_FALSE(calculate->isEnabled());
    single->click();
    EXPECT_TRUE(steps.SampleRequested());
    // Clearing the request must not count as finishing both steps: Calculate is still disabled
    // until the second button is clicked.
    steps.ClearSampleRequest();
    EXPECT_FALSE(calculate->isEnabled());
    twice->click();
    EXPECT_TRUE(steps.BackingRequested());
    EXPECT_TRUE(calculate->isEnabled());
    calculate->click();
    EXPECT_TRUE(steps.CalculatePressed());
    EXPECT_FALSE(steps.CancelPressed());
}

TEST(BackingStepWindow, AKeptBackingLeavesOnlyTheSampleStep) {
    velloran::ui::test::QtApp();
    QWidget frame;
    velloran::ui::QtOperator op;
    vudo::BackingStepWindow steps(&frame, op);
    steps.SetBackingMeasured();
    // Qt shows a doubled ampersand as one, and text() returns it undecoded, so the search needs
    // both.
    Button(frame, QStringLiteral("Sample && backing"))->click();
    EXPECT_TRUE(Button(frame, QStringLiteral("Calculate"))->isEnabled());
    Button(frame, QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(steps.CancelPressed());
}

} // namespace
