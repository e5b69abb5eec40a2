/*
 * Drives a QtOperator through the dialogs it opens and checks both what they show and what the
 * caller gets back. MessageBox and AskEstimate block, so a handler is queued with WhenModal before
 * the call; its timer fires inside the call's own event loop, reads the dialog and presses a
 * button, and the values it captured by reference are compared after the call returns. Status and
 * progress windows do not block: the tests call them step by step and find the inner widgets by
 * object name. One QApplication serves all these tests, so state such as the override cursor
 * carries over between them.
 */
#include "platform/ui/QtOperator.h"

#include "platform/operator/ModalLoop.h"
#include "platform/ui/QtWindows.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace velloran;
using velloran::ui::test::QtApp;
using velloran::ui::test::WhenModal;

class QtOperatorTest : public ::testing::Test {
protected:
    // gtest builds the fixture, and op with it, before SetUp runs, so the QtOperator constructor
    // can run while no QApplication exists yet and must not need one.
    void SetUp() override { QtApp(); }
    ui::QtOperator op;
};

TEST_F(QtOperatorTest, FontsDrawRealGlyphs) {
    // Without fonts every glyph is the same box and these widths are equal.
    const QFontMetrics metrics(QApplication::font());
    // Four narrow letters against four wide ones: with a proportional font the widths differ
    // clearly. The size and ink checks further down mean little if this fails.
    EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("iiii")),
              metrics.horizontalAdvance(QStringLiteral("WWWW")));
}

struct BoxCase {
    // Button group, icon and default-button flags, combined with |.
    unsigned style;
    QMessageBox::Icon icon;
    std::vector<QMessageBox::StandardButton> buttons; // left to right as the style names them
    QMessageBox::StandardButton defaultButton;
    // Must be one of buttons: QMessageBox::button() returns null for a button the box does not
    // have, and the handler clicks the result directly.
    QMessageBox::StandardButton press;
    int answer;
};

class MessageBoxStyles : public QtOperatorTest, public ::testing::WithParamInterface<BoxCase> {};

// The handler copies everything out of the box while it is open, because the box belongs to the
// MessageBox call and cannot be inspected once that has returned. The starting values, NoIcon,
// NoButton and empty strings, remain if the handler never runs.
TEST_P(MessageBoxStyles, ShowButtonsIconAndDefaultAndAnswerThePressedButton) {
    const BoxCase& c = GetParam();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> seen;
    QMessageBox::StandardButton defaultSeen = QMessageBox::NoButton;
    QString text, title;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        text = box->text();
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) {
            seen.push_back(box->standardButton(b));
        }
        // A box without a default button leaves defaultSeen at NoButton, which fails against the
        // table since each row there names a default.
        if (box->defaultButton()) {
            defaultSeen = box->standardButton(box->defaultButton());
        }
        // The click comes last since it ends the box's event loop and lets MessageBox return.
        box->button(c.press)->click();
    });
    const int answer =
        op.MessageBox("This function requires an instrument.", "Instrument", c.style);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(text, QStringLiteral("This function requires an instrument."));
    EXPECT_EQ(title, QStringLiteral("Instrument"));
    // The order in which buttons() lists them is Qt's own and not what is tested, so both sides
    // are sorted. A missing, extra or doubled button still makes the vectors differ.
    std::sort(seen.begin(), seen.end());
    auto expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(defaultSeen, c.defaultButton);
}

// In five of the seven rows the pressed button is not the default one, so an answer taken from the
// default would be noticed. The two Yes/No rows show the default flag at work: without it Yes is
// the default, with kDefaultButton2 it is the second button, No. Rows without an icon flag expect
// NoIcon.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxStyles,
    ::testing::Values(BoxCase{op::kOk | op::kIconExclamation,
                              QMessageBox::Warning,
                              {QMessageBox::Ok},
                              QMessageBox::Ok,
                              QMessageBox::Ok,
                              op::kAnswerOk},
                      BoxCase{op::kOkCancel,
                              QMessageBox::NoIcon,
                              {QMessageBox::Ok, QMessageBox::Cancel},
                              QMessageBox::Ok,
                              QMessageBox::Cancel,
                              op::kAnswerCancel},
                      BoxCase{op::kYesNo | op::kIconQuestion,
                              QMessageBox::Question,
                              {QMessageBox::Yes, QMessageBox::No},
                              QMessageBox::Yes,
                              QMessageBox::No,
                              op::kAnswerNo},
                      BoxCase{op::kYesNo | op::kDefaultButton2,
                              QMessageBox::NoIcon,
                              {QMessageBox::Yes, QMessageBox::No},
                              QMessageBox::No,
                              QMessageBox::Yes,
                              op::kAnswerYes},
                      BoxCase{op::kRetryCancel | op::kIconExclamation,
                              QMessageBox::Warning,
                              {QMessageBox::Retry, QMessageBox::Cancel},
                              QMessageBox::Retry,
                              QMessageBox::Retry,
                              op::kAnswerRetry},
                      BoxCase{op::kYesNoCancel | op::kIconStop,
                              QMessageBox::Critical,
                              {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
                              QMessageBox::Yes,
                              QMessageBox::Cancel,
                              op::kAnswerCancel},
                      BoxCase{op::kAbortRetryIgnore | op::kIconInformation,
                              QMessageBox::Information,
                              {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
                              QMessageBox::Abort,
                              QMessageBox::Ignore,
                              op::kAnswerIgnore}));

TEST_F(QtOperatorTest, EscapeGivesCancelOrTheLoneOkAndCannotCloseAYesNoBox) {
    struct Case {
        unsigned style;
        int answer;
    } cases[] = {{op::kOkCancel, op::kAnswerCancel}, {op::kOk, op::kAnswerOk}};
    for (const Case& c : cases) {
        // Queued anew for each case, because a WhenModal handler acts once. sendEvent delivers the
        // key synchronously and does not take ownership, so the event can live on the stack.
        WhenModal([](QWidget* modal) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal, &esc);
        });
        EXPECT_EQ(op.MessageBox("t", "c", c.style), c.answer);
    }
    // Yes/No: Escape does nothing, the box stays until a button is pressed.
    int escapes = 0;
    // The second WhenModal is queued from inside the first, after Escape has been handled. Its
    // timer runs in the same modal loop about 10 ms later and presses No, which ends the call.
    WhenModal([&](QWidget* modal) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(modal, &esc);
        ++escapes;
        WhenModal([](QWidget* again) {
            qobject_cast<QMessageBox*>(again)->button(QMessageBox::No)->click();
        });
    });
    EXPECT_EQ(op.MessageBox("t", "c", op::kYesNo), op::kAnswerNo);
    EXPECT_EQ(escapes, 1);
}

// Follows one status window from creation to destruction. The order matters: texts are set while
// it is hidden, and the cancel button is tried first hidden and then shown, so that the two clicks
// can be told apart by CancelPressed.
TEST_F(QtOperatorTest, StatusWindowShowsTextsAndReportsCancel) {
    auto window = op.CreateStatusWindow(173);
    // The interface has no access to its widgets; the cast reaches the dialog behind it and holds
    // because QtOperator creates a QtStatusWindow.
    auto* qt = static_cast<ui::QtStatusWindow*>(window.get());
    window->SetTitle("Measure - Channel 2");
    window->SetText("Measuring S21.");
    // Setting the title and text must not bring the window up by itself.
    EXPECT_FALSE(window->IsVisible());
    window->Show();
    window->Center();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(qt->Dialog()->windowTitle(), QStringLiteral("Measure - Channel 2"));
    // The caller goes on working while the window is up, so it must not block input as a modal
    // dialog would.
    EXPECT_FALSE(qt->Dialog()->isModal());
    auto* text = qt->Dialog()->findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Measuring S21."));
    auto* cancel = qt->Dialog()->findChild<QPushButton*>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    cancel->click(); // hidden and disabled: nothing
    EXPECT_FALSE(window->CancelPressed());
    // Has to enable the button as well as show it: click() on a disabled button does nothing, and
    // the next click is expected to count.
    window->SetCancelVisible(true);
    EXPECT_TRUE(cancel->isVisible());
    cancel->click();
    EXPECT_TRUE(window->CancelPressed());
    // A QPointer turns null when its object is destroyed. No event loop runs between reset() and
    // the check, so the dialog has to be deleted at once and not by deleteLater().
    QPointer<QDialog> dialog = qt->Dialog();
    window.reset();
    EXPECT_TRUE(dialog.isNull());
}

// What the window's backing store holds right after the call that showed or changed it,
// before the event loop has run again: the work it announces starts at once.
struct Painted {
    int background = 0; // pixels of the window's background colour
    int ink = 0;        // pixels at least as dark as half the text colour's contrast
};

// Counts the pixels of area, a widget inside window, in a picture of the whole window. Positions
// in the widget are used directly as positions in the picture, which fits a device pixel ratio of
// 1.
Painted ReadBack(QWidget* window, QWidget* area) {
    // Takes the pixels the window already has. QWidget::grab() would render the widget afresh and
    // so hide a paint that had not happened yet.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window->winId());
    // A fixed format without alpha, so that the pixel colours can be compared with the palette
    // colour.
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    const QColor back = window->palette().color(QPalette::Window);
    const QRect rect(area->mapTo(window, QPoint(0, 0)), area->size());
    Painted p;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=. The
    // image bounds cut off whatever part of the area lies outside the picture.
    for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y) {
        for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == back) {
                ++p.background;
            } else if (qGray(c.rgb()) < qGray(back.rgb()) / 2) {
                // With a background of grey 240, pixels below 120 count. The lighter edge pixels
                // of smoothed glyphs fall in neither count, so the two need not add up to the
                // area.
                ++p.ink;
            }
        }
    }
    return p;
}

// The label shows every line of its text at its present size.
void ExpectTextFits(QLabel* label) {
    // The height check below is about wrapped text, so a label that does not wrap ends the helper
    // here.
    ASSERT_TRUE(label->wordWrap());
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    const QFontMetrics metrics(label->font());
    // The height alone would miss a single word wider than the label, as lines break between
    // words. Splitting at white space also separates words joined by a line break.
    for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+")))) {
        EXPECT_LE(metrics.horizontalAdvance(word), label->width()) << word.toStdString();
    }
}

// Checks layout and painting together, with no event loop run between a call and the reading of
// its pixels. It covers text set before showing, text replaced while shown, text set after
// showing, and a progress window whose bar appears late.
TEST_F(QtOperatorTest, StatusAndProgressWindowsArePaintedWithTheirTextAndFitIt) {
    const std::string title = "Free-space calibration - Channel 1 - Measuring the metal plate";
    const std::string text = "Calculating calibration coefficients... This takes a while: every "
                             "one of the sweeps is averaged before the next position is measured.";
    auto status = op.CreateStatusWindow(173);
    auto* statusQt = static_cast<ui::QtStatusWindow*>(status.get());
    status->SetTitle(title);
    status->SetText(text);
    status->Show();
    status->Center();
    QDialog* dialog = statusQt->Dialog();
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(label, nullptr);
    ExpectTextFits(label);
    // The width is measured in the font Qt uses for that title bar class, which can differ from
    // the application font. The dialog must be strictly wider than the title, as a title bar holds
    // more than its text.
    const QFontMetrics titleMetrics(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_GT(dialog->width(), titleMetrics.horizontalAdvance(QString::fromStdString(title)));
    Painted p = ReadBack(dialog, label);
    // More than half of the label must be plain background: an unpainted or black area would fail
    // here, although it could pass the ink check that follows.
    EXPECT_GT(p.background, label->width() * label->height() / 2);
    EXPECT_GT(p.ink, 100);

    // A new text is on screen before the next step starts, and a longer one grows the window.
    const QSize before = dialog->size();
    // Three copies of the text need about three times the ink. The check below asks for more than
    // twice the first count, which leaves room for different line breaks.
    status->SetText(text + "\n" + text + "\n" + text);
    ExpectTextFits(label);
    EXPECT_GT(dialog->height(), before.height());
    const Painted again = ReadBack(dialog, label);
    EXPECT_GT(again.ink, 2 * p.ink);

    // A window shown before its text is given still ends up fitting and painted.
    auto late = op.CreateStatusWindow(173);
    // The reverse order of calls: the window is sized while it has no text, so SetTitle and
    // SetText must each be able to refit and repaint it.
    late->Show();
    late->SetTitle("Measure - Channel 1");
    late->SetText("Measuring S11.");
    auto* lateLabel =
        static_cast<ui::QtStatusWindow*>(late.get())->Dialog()->findChild<QLabel*>(
            QStringLiteral("statusText"));
    ExpectTextFits(lateLabel);
    // The text is short, so the limit is 20 dark pixels instead of 100.
    EXPECT_GT(ReadBack(static_cast<ui::QtStatusWindow*>(late.get())->Dialog(), lateLabel).ink, 20);

    auto progress = op.CreateProgressWindow(141);
    auto* progressQt = static_cast<ui::QtProgressWindow*>(progress.get());
    progress->SetText(text);
    progress->Show();
    // Brings up the progress bar, which is hidden until then. The label is measured afterwards, so
    // a bar that took its room from the text would be noticed.
    progress->StartProgress(10, 1);
    auto* progressLabel = progressQt->Dialog()->findChild<QLabel*>(QStringLiteral("statusText"));
    ExpectTextFits(progressLabel);
    p = ReadBack(progressQt->Dialog(), progressLabel);
    EXPECT_GT(p.background, progressLabel->width() * progressLabel->height() / 2);
    EXPECT_GT(p.ink, 100);
}

// Goes through the two phases of a progress window: first the bar runs while both buttons are
// disabled, then a continue text opens the question and enables them. The bar calls and the button
// calls act on the same window and must not disturb one another.
TEST_F(QtOperatorTest, ProgressWindowButtonsAndBar) {
    auto window = op.CreateProgressWindow(141);
    auto* qt = static_cast<ui::QtProgressWindow*>(window.get());
    auto* ok = qt->Dialog()->findChild<QPushButton*>(QStringLiteral("ok"));
    auto* abort = qt->Dialog()->findChild<QPushButton*>(QStringLiteral("abort"));
    auto* bar = qt->Dialog()->findChild<QProgressBar*>(QStringLiteral("progress"));
    auto* text = qt->Dialog()->findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_TRUE(ok && abort && bar && text);
    window->Show();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(abort->isEnabled());
    EXPECT_FALSE(bar->isVisible());
    // Range 10 in steps of 4: the value goes to 4, then 8, and the third step would give 12 but
    // stops at 10.
    window->StartProgress(10, 4);
    EXPECT_TRUE(bar->isVisible());
    window->StepProgress();
    window->StepProgress();
    EXPECT_EQ(bar->value(), 8);
    window->StepProgress(); // clamped at the range
    EXPECT_EQ(bar->value(), 10);
    window->ResetProgress();
    EXPECT_EQ(bar->value(), 0);

    window->SetText("Order 3");
    // Does not change the label yet. The text is kept until OK is pressed, and giving it is what
    // enables both buttons.
    window->SetContinueText("Continuing with the next order.");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(abort->isEnabled());
    // One press sets OkPressed, disables OK so that it cannot be pressed twice, and swaps the
    // label to the continue text. Abort stays enabled so the work that follows can still be
    // stopped.
    ok->click();
    EXPECT_TRUE(window->OkPressed());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(abort->isEnabled());
    EXPECT_EQ(text->text(), QStringLiteral("Continuing with the next order."));
    EXPECT_FALSE(window->AbortPressed());
    // Escape counts as Abort. The check just before shows that the flag was not already set by the
    // OK press.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(qt->Dialog(), &esc);
    EXPECT_TRUE(window->AbortPressed());
}

// Captions are labels and nothing more: with new names the first button still sets OkPressed and
// the second AbortPressed, also when they are renamed after a press.
TEST_F(QtOperatorTest, APromptNamesTheButtonsWhichKeepTheirBehaviour) {
    auto window = op.CreateProgressWindow(141);
    auto* qt = static_cast<ui::QtProgressWindow*>(window.get());
    auto* ok = qt->Dialog()->findChild<QPushButton*>(QStringLiteral("ok"));
    auto* abort = qt->Dialog()->findChild<QPushButton*>(QStringLiteral("abort"));
    auto* text = qt->Dialog()->findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_TRUE(ok && abort && text);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(abort->text(), QStringLiteral("Abort"));
    // Set before the window is shown, so the width check below sees the button as laid out for the
    // longer caption.
    window->SetButtonCaptions("Measure", "Abort");
    window->SetText("Insert probe into sample.");
    window->SetContinueText("Measuring sample...");
    window->Show();
    EXPECT_EQ(ok->text(), QStringLiteral("Measure"));
    EXPECT_EQ(abort->text(), QStringLiteral("Abort"));
    // The whole caption shows: the button is at least as wide as its text.
    EXPECT_GE(ok->width(), QFontMetrics(ok->font()).horizontalAdvance(ok->text()));
    ok->click();
    EXPECT_TRUE(window->OkPressed());
    EXPECT_EQ(text->text(), QStringLiteral("Measuring sample..."));
    // Renaming comes after OK was pressed and must leave Abort enabled, since the next click
    // relies on it.
    window->SetButtonCaptions("Continue", "Stop");
    EXPECT_EQ(ok->text(), QStringLiteral("Continue"));
    abort->click();
    EXPECT_TRUE(window->AbortPressed());
}

// Reads the mark from inside each kind of nested loop, and once before and once after all of them.
// The last check shows that every loop gave it back.
TEST_F(QtOperatorTest, MessageBoxesPromptsAndThePumpHoldTheModalMark) {
    // Calls from other processes wait while the mark is held (BusServer).
    EXPECT_FALSE(op::InModalLoop());
    bool inBox = false;
    WhenModal([&](QWidget* modal) {
        inBox = op::InModalLoop();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(op.MessageBox("Held?", "Box", op::kOk), op::kAnswerOk);
    EXPECT_TRUE(inBox);
    bool inPrompt = false;
    // reject() is the same as cancelling, so AskEstimate returns false and the prompt's values
    // play no part here.
    WhenModal([&](QWidget* modal) {
        inPrompt = op::InModalLoop();
        qobject_cast<QDialog*>(modal)->reject();
    });
    op::EstimatePrompt prompt;
    EXPECT_FALSE(op.AskEstimate(prompt));
    EXPECT_TRUE(inPrompt);
    bool inPump = false;
    // A zero timer runs when the pump dispatches events, so its handler sees the mark as it is
    // during the pump.
    QTimer::singleShot(0, [&] { inPump = op::InModalLoop(); });
    op.PumpMessages();
    EXPECT_TRUE(inPump);
    EXPECT_FALSE(op::InModalLoop());
}

// Two windows each get a key press: one belongs to the operator, the other does not. After one
// pump the first has its letter and the second is still empty, while the timer has run, so input
// is filtered but other work is not.
TEST_F(QtOperatorTest, PumpRunsPendingWorkDropsInputToOtherWindowsAndKeepsQuit) {
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);
    other.show();
    auto status = op.CreateStatusWindow(173);
    auto* statusDialog = static_cast<ui::QtStatusWindow*>(status.get())->Dialog();
    // Added to the status dialog from outside to give it something that takes keys; as a child it
    // is deleted with the dialog.
    auto* ownEdit = new QLineEdit(statusDialog);
    status->Show();

    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    // Posted events are owned and deleted by the queue, so they must come from new, unlike the
    // stack events handed to sendEvent.
    QCoreApplication::postEvent(
        otherEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QCoreApplication::postEvent(
        ownEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    EXPECT_FALSE(op.PumpMessages());
    EXPECT_TRUE(ran);
    EXPECT_EQ(otherEdit->text(), QString());
    EXPECT_EQ(ownEdit->text(), QStringLiteral("b"));

    // A quit request seen while pumping is reported and posted again, so that the main loop
    // still ends (with exit code 0, not the guard's 7).
    bool quitSeen = false;
    // quit() has no effect before exec() has started, so the pump is called from a timer that
    // fires inside exec(). The inner timer is queued first and runs during the pump, which must
    // return true.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        quitSeen = op.PumpMessages();
    });
    // If the pump swallowed the quit, exec() would never return. After 5 s the guard ends it with
    // 7, and the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quitSeen);
}

TEST_F(QtOperatorTest, EstimatePromptAcceptsOnlyNumbers) {
    op::EstimatePrompt prompt;
    prompt.epsReal = 2.5;
    prompt.epsImag = 0.125;
    QString shownEps;
    int rejected = 0;
    // Two attempts in one visit: the first OK is refused and leaves the dialog open, the second is
    // accepted and ends the call. The handler can go on after the first click because the dialog
    // still exists.
    WhenModal([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Verify Estimate"));
        auto* epsRe = modal->findChild<QLineEdit*>(QStringLiteral("epsReal"));
        auto* muIm = modal->findChild<QLineEdit*>(QStringLiteral("muImag"));
        ASSERT_TRUE(epsRe && muIm);
        shownEps = epsRe->text();
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        epsRe->setText(QStringLiteral("3,5")); // a decimal comma is not a number here
        buttons->button(QDialogButtonBox::Ok)->click();
        // Still visible means OK was refused. The count is checked outside, so a dialog that
        // closed on bad input gives 0 and fails.
        if (modal->isVisible()) {
            ++rejected;
        }
        // Blanks around the number are allowed, and the exponent form in the next field is too.
        epsRe->setText(QStringLiteral(" 3.5 "));
        muIm->setText(QStringLiteral("1e-3"));
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(op.AskEstimate(prompt));
    EXPECT_EQ(shownEps, QStringLiteral("2.5"));
    EXPECT_EQ(rejected, 1);
    EXPECT_DOUBLE_EQ(prompt.epsReal, 3.5);
    // This field was not edited, so its value went through text and back: 0.125 must survive
    // formatting and parsing unchanged.
    EXPECT_DOUBLE_EQ(prompt.epsImag, 0.125);
    EXPECT_DOUBLE_EQ(prompt.muImag, 1e-3);

    op::EstimatePrompt nonMagnetic;
    nonMagnetic.withPermeability = false;
    nonMagnetic.muReal = 7.0;
    // Starts as true, so the test also fails if the handler never ran.
    bool hasMu = true;
    WhenModal([&](QWidget* modal) {
        hasMu = modal->findChild<QLineEdit*>(QStringLiteral("muReal")) != nullptr;
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(op.AskEstimate(nonMagnetic));
    EXPECT_FALSE(hasMu);
    // Cancelling, with the field not even present, must leave the caller's value alone.
    EXPECT_DOUBLE_EQ(nonMagnetic.muReal, 7.0);
}

// Two begins need two ends: the first end keeps the wait cursor, the second removes it.
// overrideCursor() is null when Qt's cursor stack is empty, so each check reads the application's
// real state. The cursor is shared by the process, so the test has to end with none set.
TEST_F(QtOperatorTest, WaitCursorNests) {
    op.BeginWaitCursor();
    op.BeginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    op.EndWaitCursor();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    op.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    op.EndWaitCursor(); // unbalanced end is harmless
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(NumberText, ParsesAndFormatsInTheCLocale) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"1.5", true, 1.5}, {" -2e3 ", true, -2000.0}, {"3,5", false, 0}, {"", false, 0},
                 {"abc", false, 0},  {"inf", false, 0},         {"1.5x", false, 0}};
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(ui::ParseNumber(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // On a refused text the content of v is left open, so it is not compared.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(ui::FormatNumber(0.1), QStringLiteral("0.1"));
    // Fifteen significant digits. With seventeen, 0.1 above would come out as 0.10000000000000001.
    EXPECT_EQ(ui::FormatNumber(1.0 / 3.0), QStringLiteral("0.333333333333333"));
}

} // namespace
