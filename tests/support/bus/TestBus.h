#pragma once
// The session bus of a process test, and the wait for a program to take its name there.
//   - PrivateBus: a dbus-daemon of the test's own for the programs the test starts; they find
//     it through the environment AddTo() fills. It ends with the object.
//   - SessionBus(): the bus the test process itself runs on (ctest starts it under
//     dbus-run-session), where the code under test in this process meets its peers.
// Both need the test's QCoreApplication to exist first.

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

namespace velloran::testing {

class TestBus {
public:
    // This process is connected to the bus.
    bool Connected() const;
    // A process owns `name` on the bus.
    bool HasOwner(const QString& name) const;
    // Until `name` has an owner, at the latest `ms`; false at once when `alive` (the program
    // that is to take it is still running) answers false first.
    bool WaitForOwner(const QString& name, int ms = 60000,
                      const std::function<bool()>& alive = {}) const;
    // Until nobody owns `name` (its program has ended), at the latest `ms`.
    bool WaitForNoOwner(const QString& name, int ms = 60000) const;

    explicit TestBus(QDBusConnection connection) : connection_(std::move(connection)) {}

protected:
    QDBusConnection connection_;
};

// The bus this process was started on.
TestBus SessionBus();

class PrivateBus : public TestBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon and connects to it; false (and the daemon's output in Failure())
    // when it did not come up.
    bool Start();
    const QString& Address() const { return address_; }
    QString Failure() const { return failure_; }
    // Makes this bus the session bus of the programs started with `env`.
    void AddTo(QProcessEnvironment& env) const;
    // This test's environment for an offscreen program on this bus, with `home` as its home
    // and runtime folder and `config` as its settings folder.
    QProcessEnvironment ProgramEnvironment(const QString& home, const QString& config) const;

private:
    QProcess daemon_;
    QString address_;
    QString connectionName_;
    QString failure_;
};

} // namespace velloran::testing
