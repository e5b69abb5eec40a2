// A dispatch object served on the session bus and called from another process by gdbus, by
// name and by identifier. Needs a session bus (ctest runs under dbus-run-session).

#include "platform/automation/ActiveObject.h"
#include "platform/automation/BusServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace au = velloran::automation;

// A class of this process's own: CTest runs the tests of this file side by side on one bus.
const std::string& TestClass() {
    static const std::string id = [] {
        char text[64];
        std::snprintf(text, sizeof text, "{1A2B3C4D-0000-1111-2222-%012X}",
                      static_cast<unsigned>(getpid()));
        return std::string(text);
    }();
    return id;
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "automation-bus-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

class Calculator : public au::Dispatch {
public:
    const std::vector<au::Method>& Methods() const override {
        using T = au::Type;
        static const std::vector<au::Method> m = {
            {1, "Scale", {{"x", T::Double, false}, {"k", T::Long, false}, {"y", T::Float, true}}},
            {2, "Greet", {{"who", T::String, false}, {"text", T::String, true}}},
            {3, "Refuse", {}},
        };
        return m;
    }
    std::int32_t Invoke(int dispId, std::vector<au::Value>& a, std::int32_t& result) override {
        switch (dispId) {
        case 1:
            a[2].f = static_cast<float>(a[0].d * a[1].l);
            result = a[1].l < 0 ? 1 : 0;
            return au::kOk;
        case 2:
            a[1].s = "Hello, " + a[0].s;
            result = 0;
            return au::kOk;
        default:
            return au::kInvalidArgument;
        }
    }
};

// Runs gdbus in a process of its own while this one serves; its output, or the error text.
std::string Gdbus(const QStringList& arguments) {
    QProcess gdbus;
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start(QStringLiteral("gdbus"), arguments);
    if (!gdbus.waitForStarted(5000)) {
        return "gdbus did not start";
    }
    for (int i = 0; i < 1000 && gdbus.state() != QProcess::NotRunning; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        gdbus.waitForFinished(5);
    }
    return gdbus.readAll().trimmed().toStdString();
}

QStringList Call(const QString& method, const QStringList& args) {
    QStringList a{QStringLiteral("call"),
                  QStringLiteral("--session"),
                  QStringLiteral("--dest"),
                  au::BusNameOfClass(TestClass().c_str()),
                  QStringLiteral("--object-path"),
                  QString::fromLatin1(au::kObjectPath),
                  QStringLiteral("--method"),
                  QStringLiteral("Test.Calculator.") + method,
                  QStringLiteral("--")};
    return a + args;
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            GTEST_SKIP() << "no session bus";
        }
        ASSERT_EQ(server.Register(TestClass().c_str()), au::BusServer::Registration::Registered);
    }
    Calculator calculator;
    au::BusServer server{calculator, QStringLiteral("Test.Calculator")};
};

TEST_F(Bus, AStockClientCallsByNameWithTypedArguments) {
    EXPECT_TRUE(au::IsClassRunning(TestClass().c_str()));
    EXPECT_EQ(Gdbus(Call("Scale", {"1.5", "4"})), "(0, 6.0)");
    EXPECT_EQ(Gdbus(Call("Scale", {"2.0", "-1"})), "(1, -2.0)");
    EXPECT_EQ(Gdbus(Call("Greet", {"bus"})), "(0, 'Hello, bus')");
}

TEST_F(Bus, CallsByIdentifierCarryEveryArgumentBack) {
    EXPECT_EQ(Gdbus(Call("Invoke", {"1", "[<2.5>, <2>, <0.0>]"})), "(0, [<2.5>, <2>, <5.0>])");
}

TEST_F(Bus, RefusedCallsAreBusErrors) {
    const std::string wrongType = Gdbus(Call("Invoke", {"1", "[<'x'>, <2>, <0.0>]"}));
    EXPECT_NE(wrongType.find("InvalidArgs"), std::string::npos) << wrongType;
    const std::string unknown = Gdbus(Call("Invoke", {"9", "@av []"}));
    EXPECT_NE(unknown.find("UnknownMethod"), std::string::npos) << unknown;
    const std::string refused = Gdbus(Call("Refuse", {}));
    EXPECT_NE(refused.find("Invalid argument"), std::string::npos) << refused;
    const std::string count = Gdbus(Call("Invoke", {"1", "[<2.5>]"}));
    EXPECT_NE(count.find("Wrong number of arguments"), std::string::npos) << count;
}

TEST_F(Bus, TheClassIsServedOnceAndLeavesWhenRevoked) {
    Calculator other;
    au::BusServer second(other, QStringLiteral("Test.Calculator"));
    // The name is this process's already; a second object for the class is refused.
    EXPECT_NE(second.Register(TestClass().c_str()), au::BusServer::Registration::Registered);
    server.Revoke();
    for (int i = 0; i < 100 && au::IsClassRunning(TestClass().c_str()); ++i) {
        QThread::msleep(10);
    }
    EXPECT_FALSE(au::IsClassRunning(TestClass().c_str()));
}

TEST(BusName, ComesFromTheClassIdentifier) {
    EXPECT_EQ(au::BusNameOfClass("{7F4CE382-BF50-11D2-9508-9168139D2027}").toStdString(),
              "com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2027");
}

} // namespace
