#pragma once
// For the length of one bus call: a window that becomes modal (a dialog's exec, a wizard, a
// file chooser that did not ask RefuseWindow) would wait for an operator the caller does not
// have, and hold the bus with it. Unless the call may wait for the operator
// (op::OperatorWait), such a window is closed as its Cancel would close it, as soon as its
// loop runs, and the call's answer says so:
//   The window "Select Cal Set" would have waited for the operator; it was closed.
// Needs no widgets library: the window is known by its properties.

#include <QList>
#include <QObject>
#include <QPointer>

namespace velloran::automation {

class CallWindowGuard : public QObject {
public:
    CallWindowGuard();
    ~CallWindowGuard() override;
    CallWindowGuard(const CallWindowGuard&) = delete;
    CallWindowGuard& operator=(const CallWindowGuard&) = delete;

    // Closes, as their Cancel would, the windows that wait for the operator on the call's
    // behalf (opened while it may wait), once nobody waits for the call any more.
    void CloseWaitingWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QObject>> waiting_; // modal windows shown while the call may wait
};

} // namespace velloran::automation
