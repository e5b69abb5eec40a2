#include "methods/arch/wizard/ui/WizardInputHold.h"

#include "platform/ui/InputEvents.h"

#include <QApplication>
#include <QEvent>

namespace velloran::arch::ui {
namespace {

// Besides the mouse and the keys, the other ways of touching a window.
bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return velloran::ui::IsPointerOrKeyInput(type);
    }
}

} // namespace

WizardInputHold::WizardInputHold(QWidget* window) : window_(window) {
    if (qApp != nullptr && window_ != nullptr)
        qApp->installEventFilter(this);
}

WizardInputHold::~WizardInputHold() {
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

bool WizardInputHold::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (window_ == nullptr || widget == nullptr || widget->window() != window_)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // Its close box would reject the wizard: the window stays.
        event->ignore();
        return true;
    case QEvent::ShortcutOverride:
        // Taken as the focus widget's own key, so that no shortcut runs on it either; the key
        // itself is dropped below.
        event->accept();
        return true;
    default:
        return IsInput(event->type());
    }
}

} // namespace velloran::arch::ui
