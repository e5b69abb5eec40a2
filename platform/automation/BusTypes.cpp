/*
 * Puts four bus argument types into Qt's type system on the first call; later calls find the
 * static set and do nothing.
 */
#include "platform/automation/BusTypes.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QVariant>

namespace velloran::automation {

void RegisterBusTypes() {
    // Thread-safe once, by the static's initialisation.
    static const bool registered = [] {
        qRegisterMetaType<QDBusArgument>();
        qRegisterMetaType<QDBusVariant>();
        // Lists also need marshalling functions, which qRegisterMetaType alone would not supply.
        qDBusRegisterMetaType<QList<QDBusVariant>>();
        qDBusRegisterMetaType<QVariantList>();
        return true;
    }();
    (void)registered;
}

} // namespace velloran::automation
