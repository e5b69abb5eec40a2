#include "platform/automation/BusServer.h"

#include "platform/automation/ActiveObject.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace velloran::automation {

namespace {

const char* BusType(Type type) {
    switch (type) {
    case Type::Long:
        return "i";
    case Type::Float:
    case Type::Double:
        return "d";
    case Type::String:
        return "s";
    }
    return "v";
}

// A bus argument as a value of the parameter's type; false when it cannot be one.
bool FromBus(const QVariant& in, Type type, Value& out) {
    QVariant v = in;
    if (v.userType() == qMetaTypeId<QDBusVariant>()) {
        v = v.value<QDBusVariant>().variant();
    }
    bool ok = false;
    switch (type) {
    case Type::Long: {
        const int id = v.userType();
        if (id != QMetaType::Int && id != QMetaType::UInt && id != QMetaType::LongLong &&
            id != QMetaType::Short && id != QMetaType::UChar && id != QMetaType::UShort) {
            return false;
        }
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > INT32_MAX) {
            return false;
        }
        out = Value::Long(static_cast<std::int32_t>(n));
        return true;
    }
    case Type::Float:
    case Type::Double: {
        const int id = v.userType();
        if (id != QMetaType::Double && id != QMetaType::Int && id != QMetaType::LongLong &&
            id != QMetaType::Float) {
            return false;
        }
        const double d = v.toDouble(&ok);
        if (!ok) {
            return false;
        }
        out = type == Type::Float ? Value::Float(static_cast<float>(d)) : Value::Double(d);
        return true;
    }
    case Type::String:
        if (v.userType() != QMetaType::QString) {
            return false;
        }
        out = Value::String(v.toString().toStdString());
        return true;
    }
    return false;
}

QVariant ToBus(const Value& v) {
    switch (v.type) {
    case Type::Long:
        return QVariant::fromValue<int>(v.l);
    case Type::Float:
        return QVariant::fromValue<double>(v.f);
    case Type::Double:
        return QVariant::fromValue<double>(v.d);
    case Type::String:
        return QVariant::fromValue(QString::fromStdString(v.s));
    }
    return {};
}

Value Default(Type type) {
    switch (type) {
    case Type::Long:
        return Value::Long(0);
    case Type::Float:
        return Value::Float(0);
    case Type::Double:
        return Value::Double(0);
    case Type::String:
        return Value::String({});
    }
    return {};
}

QDBusMessage ErrorReply(const QDBusMessage& call, std::int32_t status) {
    switch (status) {
    case kMemberNotFound:
        return call.createErrorReply(QDBusError::UnknownMethod,
                                     QStringLiteral("No method ") + call.member());
    case kBadParamCount:
        return call.createErrorReply(QDBusError::InvalidArgs,
                                     QStringLiteral("Wrong number of arguments"));
    case kTypeMismatch:
        return call.createErrorReply(QDBusError::InvalidArgs,
                                     QStringLiteral("An argument has the wrong type"));
    default:
        return call.createErrorReply(QDBusError::InvalidArgs,
                                     QStringLiteral("Invalid argument (0x%1)")
                                         .arg(static_cast<quint32>(status), 8, 16, QChar('0')));
    }
}

} // namespace

BusServer::BusServer(Dispatch& object, QString interfaceName)
    : object_(object), interface_(std::move(interfaceName)) {}

BusServer::~BusServer() {
    Revoke();
}

BusServer::Registration BusServer::Register(std::string_view clsid) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return Registration::NoBus;
    }
    const QString name = BusNameOfClass(clsid);
    if (!bus.registerVirtualObject(QString::fromLatin1(kObjectPath), this,
                                   QDBusConnection::SingleNode)) {
        return Registration::NoBus;
    }
    // The bus grants the name to one process only: asking is the single-instance check.
    const auto reply =
        bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return Registration::NameTaken;
    }
    busName_ = name;
    return Registration::Registered;
}

void BusServer::Revoke() {
    if (busName_.isEmpty()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    bus.unregisterService(busName_);
    busName_.clear();
}

QString BusServer::introspect(const QString&) const {
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(interface_);
    for (const Method& m : object_.Methods()) {
        xml += QStringLiteral("  <method name=\"%1\">\n").arg(QString::fromStdString(m.name));
        for (const Parameter& p : m.params) {
            if (p.IsIn()) {
                xml += QStringLiteral("    <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n")
                           .arg(QString::fromStdString(p.name), QLatin1String(BusType(p.type)));
            }
        }
        xml += QStringLiteral("    <arg name=\"result\" type=\"i\" direction=\"out\"/>\n");
        for (const Parameter& p : m.params) {
            if (p.out) {
                xml += QStringLiteral("    <arg name=\"%1\" type=\"%2\" direction=\"out\"/>\n")
                           .arg(QString::fromStdString(p.name), QLatin1String(BusType(p.type)));
            }
        }
        xml += QStringLiteral("  </method>\n");
    }
    xml += QStringLiteral("  <method name=\"Invoke\">\n"
                          "    <arg name=\"dispId\" type=\"i\" direction=\"in\"/>\n"
                          "    <arg name=\"arguments\" type=\"av\" direction=\"in\"/>\n"
                          "    <arg name=\"result\" type=\"i\" direction=\"out\"/>\n"
                          "    <arg name=\"arguments\" type=\"av\" direction=\"out\"/>\n"
                          "  </method>\n");
    xml += QStringLiteral("</interface>\n");
    return xml;
}

bool BusServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage ||
        (!message.interface().isEmpty() && message.interface() != interface_)) {
        return false;
    }
    const QList<QVariant> in = message.arguments();
    const std::string member = message.member().toStdString();
    std::vector<Value> args;
    int dispId = 0;
    std::int32_t result = 0;
    if (member == "Invoke") {
        if (in.size() != 2 || in[0].userType() != QMetaType::Int) {
            connection.send(ErrorReply(message, kBadParamCount));
            return true;
        }
        dispId = in[0].toInt();
        const Method* method = FindMethod(object_.Methods(), dispId);
        if (!method) {
            connection.send(ErrorReply(message, kMemberNotFound));
            return true;
        }
        QList<QVariant> list;
        const QVariant& array = in[1];
        if (array.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument arg = array.value<QDBusArgument>();
            arg >> list;
        } else {
            list = array.toList();
        }
        if (list.size() != static_cast<qsizetype>(method->params.size())) {
            connection.send(ErrorReply(message, kBadParamCount));
            return true;
        }
        for (qsizetype i = 0; i < list.size(); ++i) {
            Value v = Default(method->params[i].type);
            if (method->params[i].IsIn() && !FromBus(list[i], method->params[i].type, v)) {
                connection.send(ErrorReply(message, kTypeMismatch));
                return true;
            }
            args.push_back(std::move(v));
        }
        const std::int32_t status = InvokeChecked(object_, dispId, args, result);
        if (status != kOk) {
            connection.send(ErrorReply(message, status));
            return true;
        }
        QList<QVariant> outs;
        for (const Value& v : args) {
            outs << ToBus(v);
        }
        connection.send(
            message.createReply({QVariant::fromValue<int>(result), QVariant::fromValue(outs)}));
        return true;
    }
    const Method* method = FindMethod(object_.Methods(), member);
    if (!method) {
        connection.send(ErrorReply(message, kMemberNotFound));
        return true;
    }
    qsizetype next = 0;
    for (const Parameter& p : method->params) {
        Value v = Default(p.type);
        if (p.IsIn()) {
            if (next >= in.size() || !FromBus(in[next], p.type, v)) {
                connection.send(
                    ErrorReply(message, next >= in.size() ? kBadParamCount : kTypeMismatch));
                return true;
            }
            ++next;
        }
        args.push_back(std::move(v));
    }
    if (next != in.size()) {
        connection.send(ErrorReply(message, kBadParamCount));
        return true;
    }
    const std::int32_t status = InvokeChecked(object_, method->dispId, args, result);
    if (status != kOk) {
        connection.send(ErrorReply(message, status));
        return true;
    }
    QList<QVariant> reply{QVariant::fromValue<int>(result)};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (method->params[i].out) {
            reply << ToBus(args[i]);
        }
    }
    connection.send(message.createReply(reply));
    return true;
}

} // namespace velloran::automation
