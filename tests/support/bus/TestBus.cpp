/*
 * Gives tests a D-Bus connection and lets them wait until a program takes or gives up its name
 * there. Both waits go through one polling helper that asks HasOwner() again and again, so they
 * need no signal handler. A private bus begins with an unconnected placeholder. Start() launches
 * the daemon, reads the address it prints and swaps in a real connection, so AddTo() and
 * ProgramEnvironment() have an address to pass on only after that.
 */
#include "tests/support/bus/TestBus.h"

#include <QDBusConnectionInterface>
#include <QThread>
#include <atomic>
#include <chrono>

namespace velloran::testing {

namespace {

// Polls `done` every 20 ms until it holds, at the latest `ms`; false also once `alive` fails.
bool PollUntil(const std::function<bool()>& done, int ms, const std::function<bool()>& alive) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // The condition is asked before liveness and time, so it is tried once even with `ms` at
        // 0, and a condition that holds wins over a program that has already ended.
        if (done()) {
            return true;
        }
        if ((alive && !alive()) || std::chrono::steady_clock::now() > end) {
            return false;
        }
        QThread::msleep(20);
    }
}

} // namespace

bool TestBus::Connected() const {
    return connection_.isConnected();
}

bool TestBus::HasOwner(const QString& name) const {
    QDBusConnectionInterface* bus = connection_.interface();
    if (!connection_.isConnected() || bus == nullptr) {
        return false;
    }
    const QDBusReply<bool> owned = bus->isServiceRegistered(name);
    return owned.isValid() && owned.value();
}

bool TestBus::WaitForOwner(const QString& name, int ms, const std::function<bool()>& alive) const {
    return PollUntil([&] { return HasOwner(name); }, ms, alive);
}

bool TestBus::WaitForNoOwner(const QString& name, int ms) const {
    return PollUntil([&] { return !HasOwner(name); }, ms, {});
}

TestBus SessionBus() {
    return TestBus(QDBusConnection::sessionBus());
}

PrivateBus::PrivateBus() : TestBus(QDBusConnection(QString())) {
    static std::atomic<int> count{0};
    // Qt keeps connections by name, so the counter gives each PrivateBus of this process its own:
    // velloran-test-bus-1, then -2.
    connectionName_ = QStringLiteral("velloran-test-bus-%1").arg(++count);
}

PrivateBus::~PrivateBus() {
    if (!address_.isEmpty()) {
        // Our own handle is dropped first, because Qt closes a named connection only when no
        // QDBusConnection object refers to it any more.
        connection_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName_);
    }
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(10000);
    }
}

bool PrivateBus::Start() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(10000)) {
        failure_ = daemon_.errorString();
        return false;
    }
    // Output may arrive in pieces, so this goes on until a whole line is buffered, or until 10 s
    // pass without output or the daemon ends.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
    }
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address.isEmpty()) {
        failure_ = QString::fromUtf8(daemon_.readAllStandardError());
        return false;
    }
    // Stored before connecting, since the destructor disconnects only when an address is set.
    address_ = address;
    connection_ = QDBusConnection::connectToBus(address_, connectionName_);
    if (!connection_.isConnected()) {
        failure_ = connection_.lastError().message();
        return false;
    }
    return true;
}

void PrivateBus::AddTo(QProcessEnvironment& env) const {
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
}

QProcessEnvironment PrivateBus::ProgramEnvironment(const QString& home,
                                                   const QString& config) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("HOME"), home);
    AddTo(env);
    return env;
}

} // namespace velloran::testing
