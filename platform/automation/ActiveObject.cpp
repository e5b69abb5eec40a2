/*
 * Turns a class identifier into a bus name and asks the session bus whether a process owns it.
 */
#include "platform/automation/ActiveObject.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace velloran::automation {

QString BusNameOfClass(std::string_view clsid) {
    QString id;
    for (const char c : clsid) {
        if (c == '{' || c == '}') {
            continue;
        }
        id += c == '-' ? QChar('_') : QChar(c);
    }
    // The prefix also keeps the last element from starting with a digit, which D-Bus forbids in
    // well-known names.
    return QStringLiteral("com.corvane.Velloran.Class_") + id;
}

bool IsClassRunning(std::string_view clsid) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    return bus.interface()->isServiceRegistered(BusNameOfClass(clsid)).value();
}

} // namespace velloran::automation
