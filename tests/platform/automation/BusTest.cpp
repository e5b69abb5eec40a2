// A dispatch object served on the session bus and called from another process by gdbus, by
// name and by identifier. Needs a session bus (ctest runs under dbus-run-session).

#include "platform/automation/ActiveObject.h"
#include "platform/automation/BusServer.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/ModalLoop.h"
#include "platform/operator/Operator.h"
#include "platform/operator/OperatorAsked.h"
#include "platform/operator/ScriptedOperator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace au = velloran::automation;
namespace op = velloran::op;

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
    std::vector<std::string> log;
    std::function<bool()> release; // ends Hold (at the latest after 30 s)

    const std::vector<au::Method>& Methods() const override {
        using T = au::Type;
        static const std::vector<au::Method> m = {
            {1, "Scale", {{"x", T::Double, false}, {"k", T::Long, false}, {"y", T::Float, true}}},
            {2, "Greet", {{"who", T::String, false}, {"text", T::String, true}}},
            {3, "Refuse", {}},
            {4, "Ask", {{"style", T::Long, false}}},
            {5, "Slow", {{"ms", T::Long, false}}},
            // An out parameter named like the answer's own result.
            {6, "Limit", {{"traceNum", T::Long, false}, {"result", T::Long, true}}},
            {7, "Fail", {}},
            // Runs as in interactive use: may wait for the operator, as a wizard does.
            {8, "Interactive", {{"ms", T::Long, false}}},
            // Pumps messages as a measurement's status window does, until released.
            {9, "Hold", {}},
        };
        return m;
    }
    std::int32_t Invoke(int dispId, std::vector<au::Value>& a, std::int32_t& result) override {
        result = 0;
        switch (dispId) {
        case 1:
            log.push_back("scale");
            a[2].f = static_cast<float>(a[0].d * a[1].l);
            result = a[1].l < 0 ? 1 : 0;
            return au::kOk;
        case 2:
            a[1].s = "Hello, " + a[0].s;
            return au::kOk;
        case 4:
            // Two boxes: the answer carries both texts, the result the first box's button.
            result = op::Current().MessageBox("Continue?\r\n", "Ask",
                                              static_cast<unsigned>(a[0].l));
            op::Current().MessageBox("Done.", "Ask", op::kOk);
            return au::kOk;
        case 5: {
            // Pumps messages as a measurement's status window does.
            log.push_back("slow begin");
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < a[0].l) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            log.push_back("slow end");
            return au::kOk;
        }
        case 6:
            a[1].l = 2 * a[0].l;
            return au::kOk;
        case 7:
            op::Current().MessageBox("The engine stopped.", "Fail", op::kOk);
            return static_cast<std::int32_t>(0x80004005);
        case 8: {
            const op::OperatorWait interactive;
            log.push_back("interactive begin");
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < a[0].l) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            log.push_back("interactive end");
            return au::kOk;
        }
        case 9: {
            log.push_back("hold begin");
            QElapsedTimer t;
            t.start();
            while (!(release && release()) && t.elapsed() < 30000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            log.push_back("hold end");
            return au::kOk;
        }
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

// Runs several gdbus processes at once, each started delay ms after the one before; their
// outputs in order.
std::vector<std::string> GdbusTogether(const std::vector<QStringList>& calls, int delay) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList& arguments : calls) {
        if (!running.empty()) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < delay) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        }
        running.push_back(std::make_unique<QProcess>());
        running.back()->setProcessChannelMode(QProcess::MergedChannels);
        running.back()->start(QStringLiteral("gdbus"), arguments);
        running.back()->waitForStarted(5000);
    }
    for (int i = 0; i < 2000; ++i) {
        bool all = true;
        for (auto& p : running) {
            all = all && p->state() == QProcess::NotRunning;
        }
        if (all) {
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    std::vector<std::string> out;
    for (auto& p : running) {
        p->waitForFinished(1000);
        out.push_back(p->readAll().trimmed().toStdString());
    }
    return out;
}

// Starts gdbus with `arguments` without waiting for it.
std::unique_ptr<QProcess> StartGdbus(const QStringList& arguments) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QStringLiteral("gdbus"), arguments);
    p->waitForStarted(5000);
    return p;
}

// Serves events (the bus, the child processes) until `done` holds, at most 30 s; `done`.
bool PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// The modal loops of a window: a box or prompt of the operator seam (it asks the operator), a
// dialog's exec inside the main loop (a second event loop), and a long operation of a window
// pumping its messages, or the program's start (the modal mark alone).
enum class Loop { Box, Dialog, Working };

const char* Name(Loop loop) {
    switch (loop) {
    case Loop::Box:
        return "a message box of the seam";
    case Loop::Dialog:
        return "a dialog's own event loop";
    case Loop::Working:
        break;
    }
    return "a long operation pumping its messages";
}

// Runs `during` every 10 ms inside a modal loop of a window's own until it answers true (at
// most 30 s).
void InModalLoop(Loop loop, const std::function<bool()>& during) {
    QEventLoop box;
    QTimer poll;
    QElapsedTimer t;
    t.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (during() || t.elapsed() > 30000) {
            box.quit();
        }
    });
    poll.start(10);
    if (loop != Loop::Dialog) {
        const op::ModalLoop mark;
        std::optional<op::OperatorAsked> asked;
        if (loop == Loop::Box) {
            asked.emplace();
        }
        box.exec();
        return;
    }
    QEventLoop main;
    QTimer::singleShot(0, [&] {
        box.exec();
        main.quit();
    });
    main.exec();
}

bool Finished(const QProcess& p) {
    return p.state() == QProcess::NotRunning;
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
    EXPECT_EQ(Gdbus(Call("Scale", {"1.5", "4"})), "(0, 6.0, '')");
    EXPECT_EQ(Gdbus(Call("Scale", {"2.0", "-1"})), "(1, -2.0, '')");
    EXPECT_EQ(Gdbus(Call("Greet", {"bus"})), "(0, 'Hello, bus', '')");
    EXPECT_EQ(Gdbus(Call("Limit", {"21"})), "(0, 42, '')");
}

TEST_F(Bus, CallsByIdentifierCarryEveryArgumentBack) {
    EXPECT_EQ(Gdbus(Call("Invoke", {"1", "[<2.5>, <2>, <0.0>]"})),
              "(0, [<2.5>, <2>, <5.0>], '')");
}

TEST_F(Bus, RefusedCallsAreBusErrors) {
    const std::string wrongType = Gdbus(Call("Invoke", {"1", "[<'x'>, <2>, <0.0>]"}));
    EXPECT_NE(wrongType.find("InvalidArgs"), std::string::npos) << wrongType;
    // The unknown identifier is named.
    const std::string unknown = Gdbus(Call("Invoke", {"99", "@av []"}));
    EXPECT_NE(unknown.find("UnknownMethod"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("identifier 99 in Test.Calculator"), std::string::npos) << unknown;
    const std::string byName = Gdbus(Call("Nothing", {}));
    EXPECT_NE(byName.find("No method Nothing in Test.Calculator"), std::string::npos) << byName;
    const std::string refused = Gdbus(Call("Refuse", {}));
    EXPECT_NE(refused.find("Invalid argument"), std::string::npos) << refused;
    const std::string count = Gdbus(Call("Invoke", {"1", "[<2.5>]"}));
    EXPECT_NE(count.find("Wrong number of arguments"), std::string::npos) << count;
    // A failure code of the object's own, led by what its operator would have been told.
    const std::string failed = Gdbus(Call("Fail", {}));
    EXPECT_NE(failed.find(std::string(au::kFailedError) + ": The engine stopped.\nThe call "
                                                         "failed (0x80004005)"),
              std::string::npos)
        << failed;
}

// A long takes any integer whose value fits in 32 bits; a double takes an int32, or an int64 that
// a double holds exactly; every other type is refused.
TEST_F(Bus, ArgumentsOfAnotherTypeAreTakenOnlyWhereTheValueStaysTheSame) {
    struct Case {
        const char* arguments;
        const char* answer; // the start of the answer; empty: refused for its type
    };
    const Case cases[] = {
        {"[<3>, <uint32 2>, <0.0>]", "(0, [<3.0>, <2>, <6.0>]"},
        {"[<int64 4>, <int16 2>, <0.0>]", "(0, [<4.0>, <2>, <8.0>]"},
        {"[<int64 -9007199254740992>, <byte 0x01>, <0.0>]", "(0, [<-9007199254740992.0>, <1>, "},
        {"[<2.5>, <int64 2>, <0.0>]", "(0, [<2.5>, <2>, <5.0>]"},
        {"[<int64 9007199254740993>, <2>, <0.0>]", ""},
        {"[<uint32 3>, <2>, <0.0>]", ""},
        {"[<2.5>, <uint32 4294967295>, <0.0>]", ""},
        {"[<2.5>, <uint64 2>, <0.0>]", ""},
        {"[<2.5>, <2.0>, <0.0>]", ""},
        {"[<true>, <2>, <0.0>]", ""},
    };
    for (const Case& c : cases) {
        const std::string answer = Gdbus(Call("Invoke", {"1", c.arguments}));
        if (*c.answer == '\0') {
            EXPECT_NE(answer.find("An argument has the wrong type"), std::string::npos)
                << c.arguments << ": " << answer;
        } else {
            EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << c.arguments << ": " << answer;
        }
    }
}

TEST_F(Bus, NoCallWaitsForTheOperatorWhatItWouldBeShownIsInTheAnswer) {
    // The operator of the window: a call must never reach it.
    op::ScriptedOperator window;
    op::ScopedOperator use(window);
    struct Case {
        unsigned style;
        const char* reply;
    };
    const Case cases[] = {
        {op::kOk, "(1, 'Continue?\\nDone.')"},
        {op::kYesNo, "(6, 'Continue?\\nDone.')"},
        {op::kYesNo | op::kDefaultButton2, "(7, 'Continue?\\nDone.')"},
        // A retry with nobody to change anything would only fail again.
        {op::kRetryCancel, "(2, 'Continue?\\nDone.')"},
        {op::kAbortRetryIgnore | op::kDefaultButton2, "(3, 'Continue?\\nDone.')"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gdbus(Call("Ask", {QString::number(c.style)})), c.reply) << c.style;
    }
    EXPECT_TRUE(window.Messages().empty());
    // Outside a call the operator is asked again.
    EXPECT_EQ(&op::Current(), &window);
    op::Current().MessageBox("Shown", "", op::kOk);
    EXPECT_EQ(window.Messages().size(), 1u);
}

TEST_F(Bus, ACallArrivingWhileOneRunsWaitsForItsEnd) {
    // Slow pumps messages for 1.5 s; Scale and Greet arrive meanwhile and are served after it.
    const auto out = GdbusTogether(
        {Call("Slow", {"1500"}), Call("Scale", {"1.0", "3"}), Call("Greet", {"again"})}, 300);
    EXPECT_EQ(out[0], "(0, '')");
    EXPECT_EQ(out[1], "(0, 3.0, '')");
    EXPECT_EQ(out[2], "(0, 'Hello, again', '')");
    EXPECT_EQ(calculator.log, (std::vector<std::string>{"slow begin", "slow end", "scale"}));
}

TEST_F(Bus, ACallArrivingWhileAWindowAsksItsOperatorIsToldBusyAtOnce) {
    // Served inside the box, a call would find the window's document changed under it (or the
    // program ended, for Quit); waiting, it would wait for an operator who may be away. It is
    // refused at once, naming why, and nothing of it runs; once the box has closed, calls are
    // served again.
    for (const Loop loop : {Loop::Box, Loop::Dialog}) {
        SCOPED_TRACE(Name(loop));
        calculator.log.clear();
        auto scale = StartGdbus(Call("Scale", {"2.0", "3"}));
        auto greet = StartGdbus(Call("Greet", {"box"}));
        InModalLoop(loop, [&] { return Finished(*scale) && Finished(*greet); });
        ASSERT_TRUE(Finished(*scale) && Finished(*greet)) << "answered inside the box";
        for (QProcess* p : {scale.get(), greet.get()}) {
            const std::string out = p->readAll().trimmed().toStdString();
            EXPECT_NE(out.find(std::string(au::kBusyError) +
                               ": The program is busy: a window waits for the operator"),
                      std::string::npos)
                << out;
        }
        EXPECT_TRUE(calculator.log.empty());
        EXPECT_EQ(server.WaitingCalls(), 0u);
        EXPECT_EQ(Gdbus(Call("Scale", {"1.5", "2"})), "(0, 3.0, '')");
    }
}

TEST_F(Bus, ACallArrivingWhileAWindowWorksWaitsForItToEnd) {
    // A long operation pumping its messages (or the program's start) ends by itself: a call
    // served inside it would find the window's document changed under it, so it waits, and is
    // answered once the operation has ended.
    calculator.log.clear();
    auto scale = StartGdbus(Call("Scale", {"2.0", "3"}));
    auto greet = StartGdbus(Call("Greet", {"box"}));
    bool servedInside = true;
    InModalLoop(Loop::Working, [&] {
        if (server.WaitingCalls() < 2) {
            return false;
        }
        servedInside = !calculator.log.empty() || Finished(*scale) || Finished(*greet);
        return true;
    });
    EXPECT_FALSE(servedInside);
    EXPECT_EQ(server.WaitingCalls(), 2u) << "both arrived while the operation ran";
    ASSERT_TRUE(PumpUntil([&] { return Finished(*scale) && Finished(*greet); }));
    EXPECT_EQ(scale->readAll().trimmed().toStdString(), "(0, 6.0, '')");
    EXPECT_EQ(greet->readAll().trimmed().toStdString(), "(0, 'Hello, box', '')");
    EXPECT_EQ(calculator.log, std::vector<std::string>{"scale"});
    EXPECT_EQ(server.WaitingCalls(), 0u);
}

TEST_F(Bus, ACallTheObjectCannotTakeIsAnsweredAtOnceWhateverRuns) {
    // Unknown members and wrong arguments do not wait for a window's box or a running call.
    for (const Loop loop : {Loop::Box, Loop::Dialog, Loop::Working}) {
        SCOPED_TRACE(Name(loop));
        std::vector<std::unique_ptr<QProcess>> calls;
        calls.push_back(StartGdbus(Call("Nothing", {})));
        calls.push_back(StartGdbus(Call("Invoke", {"99", "@av []"})));
        calls.push_back(StartGdbus(Call("Invoke", {"1", "[<'x'>, <2>, <0.0>]"})));
        calls.push_back(StartGdbus(Call("Greet", {})));
        bool allInside = false;
        InModalLoop(loop, [&] {
            allInside =
                std::all_of(calls.begin(), calls.end(), [](const auto& p) { return Finished(*p); });
            return allInside;
        });
        EXPECT_TRUE(allInside);
        const char* expected[] = {"UnknownMethod", "UnknownMethod", "InvalidArgs", "InvalidArgs"};
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::string out = calls[i]->readAll().trimmed().toStdString();
            EXPECT_NE(out.find(expected[i]), std::string::npos) << i << ": " << out;
        }
        EXPECT_EQ(server.WaitingCalls(), 0u);
    }
}

TEST_F(Bus, WhileACallWaitsForTheOperatorOthersAreToldBusyAtOnce) {
    // The interactive call may take as long as the operator does: a call arriving meanwhile is
    // refused at once, naming why, rather than queued behind it.
    auto interactive = StartGdbus(Call("Interactive", {"3000"}));
    std::unique_ptr<QProcess> scale;
    bool answeredInside = false;
    // Looks in while the running call pumps the messages: the newcomer starts there and is
    // answered before the running call ends.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        const bool running = calculator.log.size() == 1;
        if (running && !scale) {
            scale = StartGdbus(Call("Scale", {"1.0", "3"}));
        } else if (running && scale && Finished(*scale)) {
            answeredInside = true;
        }
    });
    look.start(10);
    ASSERT_TRUE(PumpUntil([&] { return Finished(*interactive) && scale && Finished(*scale); }));
    look.stop();
    const std::string refused = scale->readAll().trimmed().toStdString();
    EXPECT_TRUE(answeredInside);
    EXPECT_NE(refused.find(std::string(au::kBusyError) +
                           ": The program is busy: a call waits for the operator"),
              std::string::npos)
        << refused;
    EXPECT_EQ(interactive->readAll().trimmed().toStdString(), "(0, '')");
    EXPECT_EQ(std::count(calculator.log.begin(), calculator.log.end(), "scale"), 0);
    // Afterwards calls are served again.
    EXPECT_EQ(Gdbus(Call("Scale", {"1.5", "2"})), "(0, 3.0, '')");
}

TEST_F(Bus, StockClientsReadTheDescriptionWithEachInterfaceOnce) {
    QProcess busctl;
    busctl.setProcessChannelMode(QProcess::MergedChannels);
    busctl.start(QStringLiteral("busctl"),
                 {QStringLiteral("--user"), QStringLiteral("introspect"),
                  au::BusNameOfClass(TestClass().c_str()), QString::fromLatin1(au::kObjectPath)});
    ASSERT_TRUE(busctl.waitForStarted(5000)) << "busctl is not installed";
    ASSERT_TRUE(PumpUntil([&] { return Finished(busctl); }));
    const std::string out = busctl.readAll().toStdString();
    EXPECT_EQ(busctl.exitCode(), 0) << out;
    for (const char* name : {"org.freedesktop.DBus.Properties",
                             "org.freedesktop.DBus.Introspectable", "Test.Calculator"}) {
        std::size_t n = 0;
        for (std::size_t at = out.find(std::string(name) + " "); at != std::string::npos;
             at = out.find(std::string(name) + " ", at + 1)) {
            ++n;
        }
        EXPECT_EQ(n, 1u) << name << "\n" << out;
    }
    EXPECT_NE(out.find(".Scale"), std::string::npos) << out;
}

TEST_F(Bus, SixtyFourCallsWaitAndTheNextAreRefusedAsBusy) {
    // 66 calls arrive while a call runs (pumping messages, as a measurement does): 64 wait and
    // are answered afterwards, each with its own result; the two beyond the queue are refused
    // at once, naming the reason.
    constexpr int kCalls = static_cast<int>(au::BusServer::kQueueLimit) + 2;
    std::vector<std::unique_ptr<QProcess>> calls;
    const auto finished = [&] {
        int n = 0;
        for (const auto& p : calls) {
            n += Finished(*p) ? 1 : 0;
        }
        return n;
    };
    bool queued = false;
    calculator.release = [&] {
        if (calls.empty()) {
            for (int i = 0; i < kCalls; ++i) {
                calls.push_back(StartGdbus(Call("Scale", {QString::number(i) + ".0", "1"})));
            }
        }
        queued = server.WaitingCalls() == au::BusServer::kQueueLimit && finished() == 2;
        return queued;
    };
    auto hold = StartGdbus(Call("Hold", {}));
    ASSERT_TRUE(PumpUntil([&] { return Finished(*hold); }));
    calculator.release = nullptr;
    EXPECT_TRUE(queued) << server.WaitingCalls() << " calls waited, " << finished() << " ended";
    EXPECT_EQ(hold->readAll().trimmed().toStdString(), "(0, '')");
    ASSERT_TRUE(PumpUntil([&] { return finished() == kCalls; }));
    int busy = 0;
    for (int i = 0; i < kCalls; ++i) {
        const std::string out = calls[static_cast<std::size_t>(i)]->readAll().trimmed().toStdString();
        if (out.find(au::kBusyError) != std::string::npos) {
            ++busy;
            EXPECT_NE(out.find("The program is busy and 64 calls wait; try again later"),
                      std::string::npos)
                << out;
        } else {
            EXPECT_EQ(out, "(0, " + std::to_string(i) + ".0, '')") << i;
        }
    }
    EXPECT_EQ(busy, 2);
    EXPECT_EQ(calculator.log.size(), au::BusServer::kQueueLimit + 2) << "hold begin and end";
    // The queue is empty again: the next call is served at once.
    EXPECT_EQ(Gdbus(Call("Scale", {"1.5", "2"})), "(0, 3.0, '')");
}

TEST_F(Bus, PropertiesAnswerForAnInterfaceWithoutAny) {
    QStringList getAll{QStringLiteral("call"),
                       QStringLiteral("--session"),
                       QStringLiteral("--dest"),
                       au::BusNameOfClass(TestClass().c_str()),
                       QStringLiteral("--object-path"),
                       QString::fromLatin1(au::kObjectPath),
                       QStringLiteral("--method"),
                       QStringLiteral("org.freedesktop.DBus.Properties.GetAll")};
    EXPECT_EQ(Gdbus(getAll + QStringList{QStringLiteral("Test.Calculator")}), "(@a{sv} {},)");
    const std::string other = Gdbus(getAll + QStringList{QStringLiteral("Other.Thing")});
    EXPECT_NE(other.find("UnknownInterface"), std::string::npos) << other;
    QStringList get = getAll;
    get.last() = QStringLiteral("org.freedesktop.DBus.Properties.Get");
    const std::string property =
        Gdbus(get + QStringList{QStringLiteral("Test.Calculator"), QStringLiteral("x")});
    EXPECT_NE(property.find("UnknownProperty"), std::string::npos) << property;
}

TEST_F(Bus, TheIntrospectionDataMakesCompilingCodeWithGdbusCodegen) {
    const QString folder = QDir::tempPath() + QStringLiteral("/velloran-codegen-") +
                           QString::number(getpid());
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QString::fromUtf8(CODEGEN_CHECK),
                {au::BusNameOfClass(TestClass().c_str()), folder});
    ASSERT_TRUE(check.waitForStarted(5000));
    for (int i = 0; i < 6000 && check.state() != QProcess::NotRunning; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        check.waitForFinished(5);
    }
    const std::string output = check.readAll().toStdString();
    QDir(folder).removeRecursively();
    // A missing reader fails the test.
    ASSERT_NE(check.exitCode(), 77) << "gdbus-codegen or GIO's headers are not installed";
    EXPECT_EQ(check.exitCode(), 0) << output;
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
