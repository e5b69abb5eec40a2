// Windows that wait for the operator, opened during a call from another program: the file
// chooser refuses at once, and any other window that becomes modal is closed by the call's
// guard unless the call may wait for the operator.

#include "platform/automation/CallWindowGuard.h"
#include "platform/operator/CallOperator.h"
#include "platform/ui/QtFileChooser.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

namespace op = velloran::op;
using velloran::automation::CallWindowGuard;
using velloran::ui::test::QtApp;

// Counts the windows that became modal while it lives.
class ModalCount : public QObject {
public:
    ModalCount() { QtApp().installEventFilter(this); }
    ~ModalCount() override { QtApp().removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isModal()) {
            ++shown;
        }
        return false;
    }
};

TEST(CallWindows, TheFileChooserOpensNoWindowDuringACall) {
    QtApp();
    velloran::ui::QtFileChooser chooser;
    velloran::ui::FileRequest request;
    request.open = false;
    ModalCount modal;
    std::string notes;
    {
        op::CallOperator call;
        CallWindowGuard guard;
        EXPECT_FALSE(chooser.Choose(request).has_value());
        request.open = true;
        request.title = "Open Data File";
        EXPECT_FALSE(chooser.Choose(request).has_value());
        notes = call.Text();
    }
    EXPECT_EQ(modal.shown, 0);
    EXPECT_EQ(notes,
              "The window \"Save As\" needs the operator; it was not opened during the call.\n"
              "The window \"Open Data File\" needs the operator; it was not opened during the "
              "call.");
}

TEST(CallWindows, AModalWindowOfAnyOtherKindIsClosedAsItsCancelWould) {
    QtApp();
    for (const bool fileDialog : {false, true}) {
        SCOPED_TRACE(fileDialog ? "a file dialog of its own" : "a dialog");
        std::unique_ptr<QDialog> window;
        if (fileDialog) {
            auto* files = new QFileDialog;
            files->setOption(QFileDialog::DontUseNativeDialog, true);
            window.reset(files);
        } else {
            window = std::make_unique<QDialog>();
        }
        window->setWindowTitle(QStringLiteral("Select Cal Set"));
        // Should the guard miss it, the test closes it after 5 s instead of hanging; the timer
        // ends with the case, so it cannot reach a window of a later test.
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, window.get(), &QDialog::accept);
        fallback.start(5000);
        std::string notes;
        int answer = -1;
        QElapsedTimer t;
        t.start();
        {
            op::CallOperator call;
            CallWindowGuard guard;
            answer = window->exec();
            notes = call.Text();
        }
        EXPECT_EQ(answer, QDialog::Rejected);
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_EQ(notes, "The window \"Select Cal Set\" would have waited for the operator; it was "
                         "closed.");
    }
}

TEST(CallWindows, ACallThatMayWaitForTheOperatorKeepsItsWindow) {
    QtApp();
    QDialog window;
    window.setWindowTitle(QStringLiteral("GRL Calibration"));
    // The operator's answer, once the window is up.
    QTimer operatorAnswers;
    QObject::connect(&operatorAnswers, &QTimer::timeout, &window, [&window] {
        if (window.isVisible()) {
            window.accept();
        }
    });
    operatorAnswers.start(20);
    std::string notes;
    int answer = -1;
    {
        op::CallOperator call;
        CallWindowGuard guard;
        const op::OperatorWait interactive;
        EXPECT_FALSE(op::RefuseWindow("GRL Calibration"));
        answer = window.exec();
        notes = call.Text();
    }
    EXPECT_EQ(answer, QDialog::Accepted);
    EXPECT_EQ(notes, "");
    // Outside a call nothing is refused or closed.
    EXPECT_FALSE(op::RefuseWindow("GRL Calibration"));
    EXPECT_FALSE(op::OperatorWaitAllowed());
}

} // namespace
