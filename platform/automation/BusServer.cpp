#include "platform/automation/BusServer.h"

#include "platform/automation/ActiveObject.h"
#include "platform/automation/BusTypes.h"
#include "platform/automation/CallWindowGuard.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/ModalLoop.h"
#include "platform/operator/OperatorAsked.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QThread>
#include <QVariant>

namespace velloran::automation {

namespace op = velloran::op;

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
        // A 64-bit integer is taken only where a double holds it exactly.
        constexpr qlonglong kExact = qlonglong(1) << 53;
        if (id == QMetaType::LongLong && (v.toLongLong() > kExact || v.toLongLong() < -kExact)) {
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

// The bus error of a call that was not delivered (or that the object failed), led by what
// the operator would have been shown.
QDBusMessage ErrorReply(const QDBusMessage& call, std::int32_t status, const QString& interface,
                        const QString& notes = {}, int dispId = 0) {
    QString name;
    QString text;
    switch (status) {
    case kMemberNotFound:
        name = QDBusError::errorString(QDBusError::UnknownMethod);
        text = call.member() == QStringLiteral("Invoke")
                   ? QStringLiteral("No method with the dispatch identifier %1 in %2")
                         .arg(dispId)
                         .arg(interface)
                   : QStringLiteral("No method %1 in %2").arg(call.member(), interface);
        break;
    case kBadParamCount:
        name = QDBusError::errorString(QDBusError::InvalidArgs);
        text = QStringLiteral("Wrong number of arguments");
        break;
    case kTypeMismatch:
        name = QDBusError::errorString(QDBusError::InvalidArgs);
        text = QStringLiteral("An argument has the wrong type");
        break;
    case kInvalidArgument:
        name = QDBusError::errorString(QDBusError::InvalidArgs);
        text = QStringLiteral("Invalid argument (0x%1)")
                   .arg(static_cast<quint32>(status), 8, 16, QChar('0'));
        break;
    default:
        name = QString::fromLatin1(kFailedError);
        text = QStringLiteral("The call failed (0x%1)")
                   .arg(static_cast<quint32>(status), 8, 16, QChar('0'));
        break;
    }
    return call.createErrorReply(name, notes.isEmpty() ? text : notes + QChar('\n') + text);
}

// Names for the answer's arguments: gdbus-codegen and the like make one identifier of each, so
// no two outputs may share one.
QString UniqueName(const std::string& wanted, QStringList& taken) {
    QString name = QString::fromStdString(wanted);
    for (int n = 2; taken.contains(name); ++n) {
        name = QString::fromStdString(wanted) + QString::number(n);
    }
    taken << name;
    return name;
}

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

BusServer::BusServer(Dispatch& object, QString interfaceName)
    : object_(object), interface_(std::move(interfaceName)) {
    RegisterBusTypes();
    // Often enough that a call waits no noticeable time once the box has closed.
    retry_.setInterval(20);
    QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { ServeWaiting(); });
}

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
    const auto arg = [](const QString& name, const char* type, const char* direction) {
        return QStringLiteral("    <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
            .arg(name, QLatin1String(type), QLatin1String(direction));
    };
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(interface_);
    for (const Method& m : object_.Methods()) {
        xml += QStringLiteral("  <method name=\"%1\">\n").arg(QString::fromStdString(m.name));
        for (const Parameter& p : m.params) {
            if (p.IsIn()) {
                xml += arg(QString::fromStdString(p.name), BusType(p.type), "in");
            }
        }
        QStringList outs{QStringLiteral("returnValue"), QStringLiteral("message")};
        xml += arg(outs[0], "i", "out");
        for (const Parameter& p : m.params) {
            if (p.out) {
                xml += arg(UniqueName(p.name, outs), BusType(p.type), "out");
            }
        }
        xml += arg(outs[1], "s", "out");
        xml += QStringLiteral("  </method>\n");
    }
    xml += QStringLiteral("  <method name=\"EndWait\">\n") +
           arg(QStringLiteral("returnValue"), "i", "out") +
           arg(QStringLiteral("message"), "s", "out") + QStringLiteral("  </method>\n");
    xml += QStringLiteral("  <method name=\"Invoke\">\n");
    xml += arg(QStringLiteral("dispId"), "i", "in") + arg(QStringLiteral("arguments"), "av", "in") +
           arg(QStringLiteral("returnValue"), "i", "out") +
           arg(QStringLiteral("arguments"), "av", "out") +
           arg(QStringLiteral("message"), "s", "out");
    xml += QStringLiteral("  </method>\n</interface>\n");
    // Qt adds the standard interfaces (Properties, Introspectable, Peer) itself: a second
    // copy here makes stock clients refuse the whole description.
    return xml;
}

QDBusMessage BusServer::Properties(const QDBusMessage& message) const {
    const QList<QVariant> in = message.arguments();
    const QString member = message.member();
    const QString asked = in.isEmpty() ? QString() : in[0].toString();
    const bool ours = asked.isEmpty() || asked == interface_;
    if (member == QStringLiteral("GetAll") && in.size() == 1 &&
        in[0].userType() == QMetaType::QString) {
        if (!ours) {
            return message.createErrorReply(QDBusError::UnknownInterface,
                                            QStringLiteral("No interface %1").arg(asked));
        }
        return message.createReply(QVariant::fromValue(QVariantMap()));
    }
    if ((member == QStringLiteral("Get") && in.size() == 2) ||
        (member == QStringLiteral("Set") && in.size() == 3)) {
        if (!ours) {
            return message.createErrorReply(QDBusError::UnknownInterface,
                                            QStringLiteral("No interface %1").arg(asked));
        }
        return message.createErrorReply(
            QDBusError::UnknownProperty,
            QStringLiteral("No property %1 in %2").arg(in[1].toString(), interface_));
    }
    if (member == QStringLiteral("Get") || member == QStringLiteral("Set") ||
        member == QStringLiteral("GetAll")) {
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("Wrong number of arguments"));
    }
    return message.createErrorReply(
        QDBusError::UnknownMethod,
        QStringLiteral("No method %1 in %2").arg(member, kPropertiesInterface));
}

bool BusServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    if (message.interface() == kPropertiesInterface) {
        connection.send(Properties(message));
        return true;
    }
    if (!message.interface().isEmpty() && message.interface() != interface_) {
        return false;
    }
    if (message.member() == QStringLiteral("EndWait")) {
        connection.send(EndWait(message));
        return true;
    }
    // A call the object cannot take is answered at once, whatever runs or waits.
    const Method* method = nullptr;
    std::vector<Value> args;
    if (auto refused = Parse(message, method, args)) {
        connection.send(*refused);
        return true;
    }
    if (serving_ && op::OperatorWaitAllowed() && message.isReplyRequired()) {
        // The running call waits for the operator, which may take any time. A posted call (a
        // second start handing over its file) has nobody to tell: it waits its turn.
        connection.send(message.createErrorReply(
            QString::fromLatin1(kBusyError),
            QStringLiteral("The program is busy: a call waits for the operator; try again "
                           "later")));
        return true;
    }
    if (OperatorHolds() && message.isReplyRequired()) {
        // A window's box or dialog waits for the operator, who may be away for any time. A
        // posted call (a second start handing over its file) has nobody to tell: it waits.
        connection.send(BusyForTheOperator(message));
        return true;
    }
    if (waiting_.size() >= kQueueLimit) {
        connection.send(message.createErrorReply(
            QString::fromLatin1(kBusyError),
            QStringLiteral("The program is busy and %1 calls wait; try again later")
                .arg(waiting_.size())));
        return true;
    }
    // Delivered by a running call's message pumping or inside a window's modal loop, or
    // behind calls that wait: it waits for its turn.
    waiting_.push_back({message, connection});
    ServeWaiting();
    return true;
}

bool BusServer::OperatorHolds() const {
    // A question of the seam (a running call's own are answered for it: this one is the
    // window's, such as a hand-over's box), or a dialog's exec (the main loop is the first
    // level; a dialog's exec runs a second one inside it) where no call, start or long
    // operation holds the loop.
    return op::IsOperatorAsked() ||
           (!serving_ && !op::InModalLoop() && QThread::currentThread()->loopLevel() > 1);
}

bool BusServer::Held() const {
    return serving_ || op::InModalLoop() || QThread::currentThread()->loopLevel() > 1;
}

QDBusMessage BusServer::BusyForTheOperator(const QDBusMessage& message) {
    return message.createErrorReply(
        QString::fromLatin1(kBusyError),
        QStringLiteral("The program is busy: a window waits for the operator; try again later"));
}

void BusServer::ServeWaiting() {
    if (serving_) {
        return; // the running call serves the waiting ones when it has answered
    }
    if (OperatorHolds()) {
        // While the operator is asked, the calls waiting for an answer are refused, as
        // newcomers are; posted ones wait for the question's end.
        std::deque<Waiting> posted;
        for (const Waiting& next : waiting_) {
            if (next.message.isReplyRequired()) {
                next.connection.send(BusyForTheOperator(next.message));
            } else {
                posted.push_back(next);
            }
        }
        waiting_.swap(posted);
    }
    if (Held()) {
        // A start or a long operation ends by itself: looked at again later.
        if (!waiting_.empty() && !retry_.isActive()) {
            retry_.start();
        }
        return;
    }
    retry_.stop();
    serving_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{serving_};
    for (;;) {
        // What arrived while the last call ran (one that pumps no messages) is taken in first,
        // so the limit on waiting calls holds during a measurement, not only between them.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (waiting_.empty()) {
            break;
        }
        const Waiting next = waiting_.front();
        waiting_.pop_front();
        // A call posted without waiting for its answer (a second start handing over its file)
        // is run even when its sender has ended since.
        if (!next.message.isReplyRequired() || CallerPresent(next)) {
            Serve(next.message, next.connection);
        }
    }
}

bool BusServer::CallerPresent(const Waiting& call) {
    // A caller that has left the bus (its client timed out and ended, or died) waits for no
    // answer: its call is not run.
    const QString sender = call.message.service();
    QDBusConnectionInterface* bus = call.connection.interface();
    if (sender.isEmpty() || bus == nullptr) {
        return true; // a peer-to-peer connection: the caller is the connection itself
    }
    const QDBusReply<bool> owned = bus->isServiceRegistered(sender);
    return !owned.isValid() || owned.value();
}

void BusServer::Serve(const QDBusMessage& message, const QDBusConnection& connection) {
    QString notes;
    const QDBusMessage answer = Answer(message, &notes);
    // A refusal that noted no reason is told by its error: nobody else would hear of it.
    if (answer.type() == QDBusMessage::ErrorMessage && notes.isEmpty()) {
        notes = answer.errorMessage();
    }
    if (!message.isReplyRequired() && !notes.isEmpty() && !postedCaption_.empty()) {
        op::Current().MessageBox(notes.toStdString(), postedCaption_,
                                 op::kOk | op::kIconExclamation);
    }
    QDBusConnection(connection).send(answer);
}

std::optional<QDBusMessage> BusServer::Parse(const QDBusMessage& message, const Method*& method,
                                             std::vector<Value>& args) const {
    const QList<QVariant> in = message.arguments();
    const std::string member = message.member().toStdString();
    args.clear();
    method = nullptr;
    if (member == "Invoke") {
        if (in.size() != 2 || in[0].userType() != QMetaType::Int) {
            return ErrorReply(message, kBadParamCount, interface_);
        }
        const int dispId = in[0].toInt();
        method = FindMethod(object_.Methods(), dispId);
        if (!method) {
            return ErrorReply(message, kMemberNotFound, interface_, {}, dispId);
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
            return ErrorReply(message, kBadParamCount, interface_);
        }
        for (qsizetype i = 0; i < list.size(); ++i) {
            Value v = Default(method->params[i].type);
            if (method->params[i].IsIn() && !FromBus(list[i], method->params[i].type, v)) {
                return ErrorReply(message, kTypeMismatch, interface_);
            }
            args.push_back(std::move(v));
        }
    } else {
        method = FindMethod(object_.Methods(), member);
        if (!method) {
            return ErrorReply(message, kMemberNotFound, interface_);
        }
        qsizetype next = 0;
        for (const Parameter& p : method->params) {
            Value v = Default(p.type);
            if (p.IsIn()) {
                if (next >= in.size() || !FromBus(in[next], p.type, v)) {
                    return ErrorReply(message, next >= in.size() ? kBadParamCount : kTypeMismatch,
                                      interface_);
                }
                ++next;
            }
            args.push_back(std::move(v));
        }
        if (next != in.size()) {
            return ErrorReply(message, kBadParamCount, interface_);
        }
    }
    return std::nullopt;
}

QDBusMessage BusServer::EndWait(const QDBusMessage& message) {
    if (!message.arguments().isEmpty()) {
        return ErrorReply(message, kBadParamCount, interface_);
    }
    if (!serving_ || !abandon_ || !op::OperatorWaitAllowed()) {
        return message.createReply(QList<QVariant>{
            QVariant::fromValue<int>(1),
            QVariant::fromValue(QStringLiteral("No call waits for the operator."))});
    }
    abandon_("The wait for the operator was ended over the bus, as its Cancel would end it.");
    return message.createReply(
        QList<QVariant>{QVariant::fromValue<int>(0), QVariant::fromValue(QString())});
}

QDBusMessage BusServer::Answer(const QDBusMessage& message, QString* told) {
    const Method* method = nullptr;
    std::vector<Value> args;
    if (auto refused = Parse(message, method, args)) {
        return *refused;
    }
    const bool byId = message.member() == QStringLiteral("Invoke");
    std::int32_t result = 0;
    std::int32_t status = kOk;
    QString notes;
    {
        // A posted call (a second start handing over its file) is the operator's own request,
        // made from elsewhere: its questions are asked in the window, as its menu command's.
        op::CallOperator call(message.isReplyRequired() ? op::CallOperator::Asked::Nobody
                                                        : op::CallOperator::Asked::TheOperator);
        CallWindowGuard windows;
        abandon_ = [&call, &windows](const std::string& why) {
            call.Abandon(why);
            windows.CloseWaitingWindows();
        };
        // A caller that leaves waits for no answer: what the call waits for ends as Cancel.
        std::optional<QDBusServiceWatcher> caller;
        if (!message.service().isEmpty() && message.isReplyRequired()) {
            caller.emplace(message.service(), QDBusConnection::sessionBus(),
                           QDBusServiceWatcher::WatchForUnregistration);
            QObject::connect(&*caller, &QDBusServiceWatcher::serviceUnregistered, &*caller, [this] {
                if (abandon_)
                    abandon_("The caller left the bus during the call; what it "
                             "waited for ended as its Cancel would end it.");
            });
        }
        status = InvokeChecked(object_, method->dispId, args, result);
        abandon_ = nullptr;
        notes = QString::fromStdString(call.Text());
    }
    if (told) {
        *told = notes;
    }
    if (status != kOk) {
        return ErrorReply(message, status, interface_, notes, method->dispId);
    }
    QList<QVariant> reply{QVariant::fromValue<int>(result)};
    if (byId) {
        QList<QVariant> outs;
        for (const Value& v : args) {
            outs << ToBus(v);
        }
        reply << QVariant::fromValue(outs);
    } else {
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (method->params[i].out) {
                reply << ToBus(args[i]);
            }
        }
    }
    reply << QVariant::fromValue(notes);
    return message.createReply(reply);
}

} // namespace velloran::automation
