#pragma once
// While a wizard page measures, the windows are served (the analyzer's waits pump messages)
// but the wizard itself must not take input: Back, Next, Finish, Cancel, Escape or its close
// box in the middle of a measurement would move or end the wizard under the page's feet. The
// wizard is the modal window, so the pump's own filter lets its input through; this hold
// drops it for the hold's lifetime. Input that arrives meanwhile is dropped, not deferred,
// like the input to any window a modal one blocks.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velloran::arch::ui {

class WizardInputHold : public QObject {
public:
    // Holds the input of `window` (a top-level window) and of everything in it.
    explicit WizardInputHold(QWidget* window);
    ~WizardInputHold() override;
    WizardInputHold(const WizardInputHold&) = delete;
    WizardInputHold& operator=(const WizardInputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
};

} // namespace velloran::arch::ui
