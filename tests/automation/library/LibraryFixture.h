#pragma once
// The automation library in this test process, as a client loads it: created by class id
// through the module layer from a class registry of the test's own (a copy of the build tree's,
// where the library registered itself), on the private session bus the test runs under
// (dbus-run-session), with recording targets (Recorder.cpp) or the real applications as the
// documents it attaches to.

#include "automation/library/Permivo.h"
#include "platform/automation/ActiveObject.h"
#include "platform/automation/LocalServer.h"
#include "platform/automation/core/Dispatch.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Creation.h"
#include "platform/registry/Store.h"
#include "tests/support/bus/TestBus.h"
#include "tests/support/child/TiedQProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace permivo::test {

namespace com = velloran::com;
namespace reg = velloran::registry;
using com::E_FAIL;
using com::IClassFactory;
using com::IDispatch;

inline constexpr const char* kProbeClsid = "{7F4CE382-BF50-11D2-9508-9168139D2026}";
inline constexpr const char* kLineClsid = "{7F4CE382-BF50-11D2-9508-9168139D2027}";
inline constexpr const char* kCavityClsid = "{E54B901F-F600-42E7-8396-656EBDCAFC0B}";

inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "automation-library-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Values as the recording targets log them, one space between.
inline std::string Numbers(std::initializer_list<double> values) {
    std::string out;
    char text[64];
    for (const double v : values) {
        std::snprintf(text, sizeof text, "%s%.9g", out.empty() ? "" : " ", v);
        out += text;
    }
    return out;
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The process that serves a class on the bus, or 0.
inline pid_t ServerOf(const char* clsid) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus) {
        return 0;
    }
    const auto reply = bus->servicePid(velloran::automation::BusNameOfClass(clsid));
    return reply.isValid() ? static_cast<pid_t>(reply.value()) : 0;
}

// The class's program has taken its name on the test's session bus, at the latest after ms.
inline bool WaitForServer(const char* clsid, int ms = 20000) {
    return velloran::testing::SessionBus().WaitForOwner(velloran::automation::BusNameOfClass(clsid),
                                                        ms);
}
// Nobody serves the class any more.
inline bool WaitForNoServer(const char* clsid) {
    return velloran::testing::SessionBus().WaitForNoOwner(
        velloran::automation::BusNameOfClass(clsid), 20000);
}

inline bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(velloran::testing::SessionBus().Connected()) << "run under dbus-run-session";
        config_ = home_.path().toStdString() + "/config";
        std::filesystem::create_directories(config_ + "/Corvane/Velloran");
        std::filesystem::copy_file(std::filesystem::path(VELLORAN_TEST_CONFIG_HOME) /
                                       "Corvane/Velloran/registry.txt",
                                   config_ + "/Corvane/Velloran/registry.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        // Only the modules' registrations: the applications' are each test's own.
        for (const char* key : {"Vovur.Document", "Dadu.Dadavivu", "Cavity.Document"}) {
            Store().removeKey(std::string("Software\\Classes\\") + key);
        }
        for (const char* clsid : {kProbeClsid, kLineClsid, kCavityClsid}) {
            Store().removeKey(std::string("Software\\Classes\\CLSID\\") + clsid);
        }
        ::unsetenv("RECORDER_RESULT");
        ::unsetenv("RECORDER_SHOW_RESULT");
        ::unsetenv("RECORDER_INTERFACE");
    }
    void TearDown() override {
        for (auto& p : recorders_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        // What the library started for this test.
        for (const pid_t pid : started_) {
            ::kill(pid, SIGKILL);
        }
    }

    reg::Store Store() const { return reg::Store(config_ + "/Corvane/Velloran/registry.txt"); }
    std::string Path(const std::string& name) const {
        return home_.path().toStdString() + "/" + name;
    }

    // The recording target as the program of the class's document.
    void RegisterProgram(const char* clsid, const char* progId, const std::string& program) {
        ASSERT_TRUE(velloran::automation::RegisterLocalServer(Store(), clsid, progId, program));
    }
    void RegisterRecorder(const char* clsid, const char* progId) {
        RegisterProgram(clsid, progId, RECORDER_PROGRAM);
    }
    // For a target the library starts: it inherits this environment.
    void RecordStartedAs(const char* kind, const std::string& log) {
        ::setenv("RECORDER_CLASS", kind, 1);
        ::setenv("RECORDER_LOG", log.c_str(), 1);
    }
    // Remembers the process now serving the class, to end it after the test.
    pid_t NoteStarted(const char* clsid) {
        const pid_t pid = ServerOf(clsid);
        if (pid > 0) {
            started_.push_back(pid);
        }
        return pid;
    }

    // A recording target started by the test, registered as the class's program as the
    // applications register themselves; returns once it serves its class.
    QProcess& StartRecorder(const char* kind, const char* clsid, const std::string& log,
                            const std::vector<std::pair<QString, QString>>& extra = {}) {
        const std::string k = kind;
        RegisterRecorder(clsid, k == "probe"    ? "Vovur.Document"
                                : k == "cavity" ? "Cavity.Document"
                                                : "Dadu.Dadavivu");
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RECORDER_CLASS"), QString::fromLatin1(kind));
        env.insert(QStringLiteral("RECORDER_LOG"), QString::fromStdString(log));
        for (const auto& [k, v] : extra) {
            env.insert(k, v);
        }
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        // Tied: it shares this test's output.
        velloran::testing::TieToTest(*p);
        p->start(QString::fromUtf8(RECORDER_PROGRAM), {});
        EXPECT_TRUE(p->waitForStarted(10000));
        EXPECT_TRUE(WaitForServer(clsid)) << kind << " recorder did not come up";
        recorders_.push_back(std::move(p));
        return *recorders_.back();
    }

    template <class I> com::ComPtr<I> Create(const com::CLSID& clsid) {
        com::ComPtr<I> object;
        const com::HRESULT hr = com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                                      I::iid, object.putVoid());
        EXPECT_EQ(hr, com::S_OK) << com::lastCreationError();
        return object;
    }

    QTemporaryDir home_;
    std::string config_;
    std::vector<std::unique_ptr<QProcess>> recorders_;
    std::vector<pid_t> started_;
};

} // namespace permivo::test
