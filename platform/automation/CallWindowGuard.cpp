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

bool CallWindowGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType() || op::OperatorWaitAllowed()) {
        return false;
    }
    // Qt::NonModal is 0; a dialog's exec makes its window application modal.
    const QVariant modality = watched->property("windowModality");
    if (!modality.isValid() || modality.toInt() == 0) {
        return false;
    }
    op::NoteForCall("The window \"" + watched->property("windowTitle").toString().toStdString() +
                    "\" would have waited for the operator; it was closed.");
    // Queued: the window's own loop is not running yet while it is being shown.
    if (watched->metaObject()->indexOfMethod("reject()") >= 0) {
        QMetaObject::invokeMethod(watched, "reject", Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(watched, "close", Qt::QueuedConnection);
    }
    return false;
}

} // namespace velloran::automation
