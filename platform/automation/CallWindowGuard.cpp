/*
 * Watches every show event of the application while a guard exists and sorts out the modal
 * windows. One shown while the call may wait is remembered for CloseWaitingWindows; any other is
 * noted for the call's answer and told to close. The filter only observes: it returns false on
 * each path, so the window still receives its event.
 */
#include "platform/automation/CallWindowGuard.h"

#include "platform/operator/CallOperator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QVariant>

namespace velloran::automation {

CallWindowGuard::CallWindowGuard() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

CallWindowGuard::~CallWindowGuard() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

namespace {

// Queued: the window's own loop may not be running yet while it is being shown.
void CloseAsCancel(QObject* window) {
    // A window with a reject() slot, as QDialog has, ends with its cancel result; others just get
    // close().
    if (window->metaObject()->indexOfMethod("reject()") >= 0) {
        QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
    }
}

} // namespace

bool CallWindowGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) {
        return false;
    }
    // Qt::NonModal is 0; a dialog's exec makes its window application modal.
    const QVariant modality = watched->property("windowModality");
    if (!modality.isValid() || modality.toInt() == 0) {
        return false;
    }
    // Asked at each show, so one call can have windows of both kinds.
    if (op::OperatorWaitAllowed()) {
        waiting_.append(QPointer<QObject>(watched));
        return false;
    }
    op::NoteForCall("The window \"" + watched->property("windowTitle").toString().toStdString() +
                    "\" would have waited for the operator; it was closed.");
    CloseAsCancel(watched);
    return false;
}

void CallWindowGuard::CloseWaitingWindows() {
    for (const QPointer<QObject>& window : waiting_) {
        // The QPointer is null if the window was destroyed in the meantime.
        if (window) {
            CloseAsCancel(window);
        }
    }
    waiting_.clear();
}

} // namespace velloran::automation
