/*
 * Carries calls by number to the object behind a class's bus name and brings the result and out
 * parameters back. Arguments turns typed values into one list of variants, the call goes to the
 * bus method Invoke, and ReadAnswer writes the reply into the caller's values by position.
 * BusClient::Invoke folds failures into two codes, Call has StatusOfError tell them apart, and
 * Post waits for no answer. The object keeps just two names and fetches the session bus connection
 * anew for each call.
 */
#include "platform/automation/BusClient.h"

#include "platform/automation/ActiveObject.h"
#include "platform/automation/BusServer.h"
#include "platform/automation/BusTypes.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

namespace velloran::automation {

// clsid must be spelled as the server registers it, case included, since bus names are
// case-sensitive.
BusClient::BusClient(std::string_view clsid, QString interfaceName)
    : busName_(BusNameOfClass(clsid)), interface_(std::move(interfaceName)) {
    RegisterBusTypes();
}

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
            // D-Bus has no single-precision type, so a float travels as a double and ReadAnswer
            // narrows it again.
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
    // The list is wrapped in one QVariant so that the message holds two arguments, the identifier
    // and an array; values streamed singly would fail the argument count check in
    // BusServer::Parse.
    call << dispId << QVariant::fromValue(Arguments(args));
    call.setAutoStartService(false);
    // True means that the message was queued, not that it arrived or that the method ran. send
    // asks for no reply, so BusServer treats the call as posted and may run it after this process
    // has ended.
    return bus.send(call) && bus.interface() != nullptr;
}

namespace {

// Writes the answer's result and arguments back; false when the answer is not one of Invoke.
bool ReadAnswer(const QDBusMessage& reply, std::vector<Value>& args, std::int32_t& result) {
    // arguments() answers a copy: kept here, since the reference below points into it.
    const QList<QVariant> answer = reply.arguments();
    // An answer needs at least the result and the array; the message text that BusServer adds as
    // the third value is not read.
    if (reply.type() != QDBusMessage::ReplyMessage || answer.size() < 2) {
        return false;
    }
    result = answer[0].toInt();
    QList<QVariant> outs;
    const QVariant& array = answer[1];
    if (array.userType() == qMetaTypeId<QDBusArgument>()) {
        array.value<QDBusArgument>() >> outs;
    } else {
        outs = array.toList();
    }
    // BusServer returns a value for each parameter, in parameters included, so index i means the
    // same on both sides. The shorter list bounds the loop, and values beyond it stay unchanged.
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
    return true;
}

// The status of an error answer, from the names and texts BusServer and the bus give.
std::int32_t StatusOfError(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    const QString text = reply.errorMessage();
    if (name == QDBusError::errorString(QDBusError::UnknownMethod) ||
        name == QDBusError::errorString(QDBusError::UnknownObject) ||
        name == QDBusError::errorString(QDBusError::UnknownInterface)) {
        return kMemberNotFound;
    }
    if (name == QDBusError::errorString(QDBusError::InvalidArgs)) {
        // Compared by its ending because BusServer may put notes and a line break in front. The
        // wording must stay the same as in its ErrorReply.
        if (text.endsWith(QStringLiteral("Wrong number of arguments"))) {
            return kBadParamCount;
        }
        if (text.endsWith(QStringLiteral("An argument has the wrong type"))) {
            return kTypeMismatch;
        }
        return kInvalidArgument;
    }
    if (name == QLatin1String(kFailedError)) {
        // "... The call failed (0x8xxxxxxx)"
        const qsizetype at = text.lastIndexOf(QStringLiteral("(0x"));
        bool ok = false;
        const quint32 code = at < 0 ? 0 : text.mid(at + 3, 8).toUInt(&ok, 16);
        // The last "(0x" was taken because notes in front may hold one too. "(0x80004005)" is
        // passed on as that negative status; a code below 0x80000000 is no failure code and
        // becomes kFailed.
        return ok && code >= 0x80000000U ? static_cast<std::int32_t>(code) : kFailed;
    }
    if (name == QLatin1String(kBusyError)) {
        return kRetryLater;
    }
    if (name == QDBusError::errorString(QDBusError::NoReply) ||
        name == QDBusError::errorString(QDBusError::Timeout)) {
        return kCallTimeout;
    }
    // Other errors, such as that of a bus name nobody owns, count as the server being gone.
    return kDisconnected;
}

} // namespace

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
    if (!ReadAnswer(reply, args, result)) {
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) {
            return kInvalidArgument;
        }
        // Busy, failed and timed-out calls end here as well; Call keeps them distinct.
        return kMemberNotFound;
    }
    return kOk;
}

// args and result are written only when kOk is returned.
std::int32_t BusClient::Call(int dispId, std::vector<Value>& args, std::int32_t& result,
                             int timeoutMs) const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return kDisconnected;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(busName_, QString::fromLatin1(kObjectPath),
                                                       interface_, QStringLiteral("Invoke"));
    call << dispId << QVariant::fromValue(Arguments(args));
    // A server that has gone is an error here, never a reason to start one.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        return StatusOfError(reply);
    }
    // A reply that arrived but holds fewer than two values is reported as kTypeMismatch.
    return ReadAnswer(reply, args, result) ? kOk : kTypeMismatch;
}

bool BusClient::ServesInterface(int timeoutMs) const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        busName_, QString::fromLatin1(kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    // Looks for the tag exactly as BusServer::introspect writes it, so a change of spacing or
    // quotes there would make this false.
    return reply.arguments()[0].toString().contains(
        QStringLiteral("<interface name=\"%1\">").arg(interface_));
}

} // namespace velloran::automation
