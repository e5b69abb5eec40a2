#pragma once
// The events by which an operator acts on a window with the mouse or the keys: what a window
// that must not be acted on yet drops.

#include <QEvent>

namespace velloran::ui {

inline bool IsPointerOrKeyInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

} // namespace velloran::ui
