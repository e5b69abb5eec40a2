#include "platform/automation/BusClient.h"

#include "platform/automation/ActiveObject.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace velloran::automation {

BusClient::BusClient(std::string_view clsid, QString interfaceName)
    : busName_(BusNameOfClass(clsid)), interface_(std::move(interfaceName)) {}

bool BusClient::IsRunning() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(busName_).value();
}

namespace {

QVariantList Arguments(const std::vector<Value>& args) {
    QVariantList list;
    for (const Value& v : args) {
        QVariant plain;
        switch (v.type) {
        case Type::Long:
            plain = QVariant::fromValue<int>(v.l);
            break;
        case Type::Float:
            plain = QVariant::fromValue<double>(v.f);
            break;
        case Type::Double:
            plain = QVariant::fromValue<double>(v.d);
            break;
        case Type::String:
            plain = QString::fromStdString(v.s);
            break;
        }
        list << plain;
    }
    return list;
}

} // namespace

bool BusClient::Post(int dispId, const std::vector<Value>& args) const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(busName_, QString::fromLatin1(kObjectPath),
                                                       interface_, QStringLiteral("Invoke"));
    call << dispId << QVariant::fromValue(Arguments(args));
    call.setAutoStartService(false);
    return bus.send(call) && bus.interface() != nullptr;
}

std::int32_t BusClient::Invoke(int dispId, std::vector<Value>& args, std::int32_t& result,
                               int timeoutMs) const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return kMemberNotFound;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(busName_, QString::fromLatin1(kObjectPath),
                                                       interface_, QStringLiteral("Invoke"));
    call << dispId << QVariant::fromValue(Arguments(args));
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // (result, arguments, message)
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) {
            return kInvalidArgument;
        }
        return kMemberNotFound;
    }
    result = reply.arguments()[0].toInt();
    QList<QVariant> outs;
    const QVariant& array = reply.arguments()[1];
    if (array.userType() == qMetaTypeId<QDBusArgument>()) {
        array.value<QDBusArgument>() >> outs;
    } else {
        outs = array.toList();
    }
    for (qsizetype i = 0; i < outs.size() && i < static_cast<qsizetype>(args.size()); ++i) {
        QVariant v = outs[i];
        if (v.userType() == qMetaTypeId<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
        }
        Value& a = args[static_cast<std::size_t>(i)];
        switch (a.type) {
        case Type::Long:
            a.l = v.toInt();
            break;
        case Type::Float:
            a.f = static_cast<float>(v.toDouble());
            break;
        case Type::Double:
            a.d = v.toDouble();
            break;
        case Type::String:
            a.s = v.toString().toStdString();
            break;
        }
    }
    return kOk;
}

} // namespace velloran::automation
