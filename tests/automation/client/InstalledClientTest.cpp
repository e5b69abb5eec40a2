// The README's C++ client as a script writer meets it: the tree installed into a prefix of the
// test's own, the client and its build line taken from README.md (so the two cannot drift),
// built with pkg-config against that prefix alone, and run against the installed vudo, which
// measures a slab in the analyzer simulator over loopback. Its results are checked against the
// simulator's sample, and its standard error must be free of the library's own complaints.

#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "sim/vna/Analyzer.h"
#include "tests/sim/vna/SimulatorPeer.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace reg = velloran::registry;

constexpr const char* kVudoBusName =
    "com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2027";

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "installed-client-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's fenced C++ block that starts with "// client.cpp", and the line of the block
// after it that builds it.
struct ReadmeClient {
    std::string source;
    std::string buildLine;
};

ReadmeClient FromReadme(const std::string& readme) {
    ReadmeClient found;
    std::istringstream in(readme);
    enum { Before, InSource, AfterSource, InBuild } state = Before;
    for (std::string line; std::getline(in, line);) {
        if (state == Before && line == "```cpp") {
            std::string first;
            std::getline(in, first);
            if (first.rfind("// client.cpp", 0) == 0) {
                found.source = first + "\n";
                state = InSource;
            }
        } else if (state == InSource) {
            if (line == "```") {
                state = AfterSource;
            } else {
                found.source += line + "\n";
            }
        } else if (state == AfterSource && line.rfind("```", 0) == 0) {
            state = InBuild;
        } else if (state == InBuild) {
            if (line.rfind("g++ client.cpp", 0) == 0) {
                found.buildLine = line;
            }
            if (line == "```") {
                break;
            }
        }
    }
    return found;
}

// A client of a sanitized library must load the sanitizer's runtime before it: built from a
// sanitized tree, the README's line gets the tree's sanitizer flags as well.
#ifdef VELLORAN_SANITIZER_FLAGS
constexpr const char* kTreeFlags = " " VELLORAN_SANITIZER_FLAGS;
#else
constexpr const char* kTreeFlags = "";
#endif

struct Finished {
    int code = -1;
    std::string out;
    std::string err;
};

Finished RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               const QString& folder, int ms) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(program, args);
    Finished run;
    if (!p.waitForStarted(10000)) {
        run.err = "did not start: " + p.errorString().toStdString();
        return run;
    }
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(10000);
        run.err = "did not end within " + std::to_string(ms) + " ms\n";
    } else if (p.exitStatus() == QProcess::NormalExit) {
        run.code = p.exitCode();
    }
    run.out = p.readAllStandardOutput().toStdString();
    run.err += p.readAllStandardError().toStdString();
    return run;
}

TEST(InstalledClient, TheReadmesClientBuildsFromTheInstalledTreeAndMeasuresThroughVudo) {
    App();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const fs::path top = work.path().toStdString();
    const fs::path prefix = top / "usr";

    // Installed as a package installs it, into a prefix nothing else reads.
    const QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    const Finished installed =
        RunProgram(QString::fromUtf8(CMAKE_PROGRAM),
                   {QStringLiteral("--install"), QString::fromUtf8(BUILD_TREE),
                    QStringLiteral("--prefix"), QString::fromStdString(prefix.string())},
                   plain, work.path(), 300000);
    ASSERT_EQ(installed.code, 0) << installed.out << installed.err;
    for (const char* file : {"include/velloran/Permivo.h", "lib/pkgconfig/permivo.pc",
                             "lib/velloran/libpermivo.so", "bin/vudo"}) {
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    }

    // The client and its build line, word for word from the README.
    const ReadmeClient client = FromReadme(ReadFile(README_FILE));
    ASSERT_FALSE(client.source.empty()) << "README.md has no block starting with // client.cpp";
    ASSERT_FALSE(client.buildLine.empty()) << "README.md gives no g++ line after the client";
    std::ofstream(top / "client.cpp") << client.source;
    QProcessEnvironment building = plain;
    building.insert(QStringLiteral("PKG_CONFIG_PATH"),
                    QString::fromStdString((prefix / "lib/pkgconfig").string()));
    const Finished built = RunProgram(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QString::fromStdString(client.buildLine + kTreeFlags)},
                                 building, work.path(), 300000);
    ASSERT_EQ(built.code, 0) << client.buildLine << "\n" << built.out << built.err;
    ASSERT_TRUE(fs::exists(top / "a.out"));

    // A settings store of the test's own naming the simulator as vudo's analyzer: 10 mm of
    // e = 4 - j0.2, u = 1.5 - j0.05 in the line.
    velloran::sim::AnalyzerConfig config;
    config.slab.epsilon = {4.0, -0.2};
    config.slab.mu = {1.5, -0.05};
    config.slab.thickness = 0.010;
    velloran::testing::SimulatorPeer sim{config};
    const fs::path configHome = top / "config";
    {
        const fs::path file = configHome / "Corvane" / "Velloran" / "registry.txt";
        fs::create_directories(file.parent_path());
        reg::Store store(file);
        const std::string key(reg::kInstrumentKey);
        ASSERT_EQ(store.createKey(key), reg::Status::Ok);
        store.setString(key, reg::instrument::kInstrumentClsid,
                        "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
        store.setString(key, reg::instrument::kInstrumentAddress, sim.server.socketResource());
        store.setString(key, reg::instrument::kCardClsid, "{00000000-0000-0000-0000-000000000000}");
    }
    velloran::testing::PrivateBus bus;
    ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
    QProcessEnvironment env = plain;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(configHome.string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path());
    env.insert(QStringLiteral("HOME"), work.path());
    bus.AddTo(env);

    // The installed vudo, started for automation; it registers the program of its class.
    QProcess vudo;
    vudo.setProcessEnvironment(env);
    vudo.setProcessChannelMode(QProcess::MergedChannels);
    vudo.setStandardOutputFile(work.path() + QStringLiteral("/vudo.txt"));
    vudo.start(QString::fromStdString((prefix / "bin/vudo").string()),
               {QStringLiteral("-Embedding")});
    ASSERT_TRUE(vudo.waitForStarted(10000));
    const auto end = [&vudo] {
        if (vudo.state() != QProcess::NotRunning) {
            vudo.kill();
            vudo.waitForFinished(10000);
        }
    };
    ASSERT_TRUE(bus.WaitForOwner(QString::fromLatin1(kVudoBusName), 60000, [&vudo] {
        return vudo.state() == QProcess::Running;
    })) << ReadFile(top / "vudo.txt");
    // A call is answered once vudo has started: it has connected to the simulator and sent its
    // sweep. The analyzer's calibration for that sweep is then made at its front panel.
    {
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus.Address(), QStringLiteral("installed-client"));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kVudoBusName), QStringLiteral("/Object"),
            QStringLiteral("Dadu.Dadavivu"), QStringLiteral("ReadIFBW"));
        call << 0.0;
        const QDBusMessage reply = connection.call(call, QDBus::Block, 120000);
        QDBusConnection::disconnectFromBus(QStringLiteral("installed-client"));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_EQ(reply.arguments().value(0).toInt(), 0)
            << "vudo is not connected: " << ReadFile(top / "vudo.txt");
    }
    sim.server.withAnalyzer([](velloran::sim::Analyzer& a) { a.setTrueCorrection(); });

    const Finished measured = RunProgram(QStringLiteral("./a.out"), {}, env, work.path(), 600000);
    end();
    ASSERT_EQ(measured.code, 0) << measured.out << measured.err;
    EXPECT_EQ(measured.err.find("invalid type"), std::string::npos) << measured.err;
    EXPECT_EQ(measured.err, "") << "the library said something of its own";
    // "<f> Hz: er = <er> - j<ei>, ur = <ur> - j<ui>", one line a point.
    std::istringstream lines(measured.out);
    int points = 0;
    double previous = 0;
    for (std::string line; std::getline(lines, line); ++points) {
        SCOPED_TRACE(line);
        double f = 0, er = 0, ei = 0, ur = 0, ui = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf Hz: er = %lf - j%lf, ur = %lf - j%lf", &f, &er,
                              &ei, &ur, &ui),
                  5);
        EXPECT_GT(f, previous);
        previous = f;
        EXPECT_NEAR(er, 4.0, 2e-3);
        EXPECT_NEAR(ei, 0.2, 2e-3);
        EXPECT_NEAR(ur, 1.5, 2e-3);
        EXPECT_NEAR(ui, 0.05, 2e-3);
    }
    EXPECT_EQ(points, 3) << measured.out;
}

} // namespace
