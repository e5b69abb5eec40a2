#pragma once
// Serves a Dispatch object on the session bus, under the bus name of its class (see
// ActiveObject.h), at kObjectPath, in the interface named by the object's ProgID.
//
// Each method of the object's table is a bus method of the same name: its in parameters in
// table order (long: int32, float and double: double, string: string), answered with the
// method's result (int32) followed by its out parameters in table order. So a stock client
// calls it by name:
//   gdbus call --session --dest <bus name> --object-path /Object
//         --method Dadu.Dadavivu.SetModel 0
// The method "Invoke" (int32 dispId, array of variants) calls by identifier and answers the
// result and every argument after the call. A call the object refuses (unknown member, wrong
// arguments, an invalid argument) is answered with a bus error naming the cause.
//
// Calls arrive on the UI thread between window messages.

#include "platform/automation/core/Dispatch.h"

#include <QDBusVirtualObject>
#include <QString>
#include <string_view>

namespace velloran::automation {

class BusServer : public QDBusVirtualObject {
public:
    BusServer(Dispatch& object, QString interfaceName);
    ~BusServer() override;

    enum class Registration {
        Registered, // the object is served and its class's bus name is ours
        NameTaken,  // another process serves the class; nothing is registered
        NoBus,      // no session bus: the program runs without automation
    };
    Registration Register(std::string_view clsid);
    void Revoke();
    bool IsRegistered() const { return !busName_.isEmpty(); }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    Dispatch& object_;
    QString interface_;
    QString busName_;
};

} // namespace velloran::automation
