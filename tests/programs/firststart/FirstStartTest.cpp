// A first start on a fresh machine: a settings store nobody has written, and the suite's
// modules registered only where an installation carries them for every user: the build
// tree's class store, which the build writes as it links each module, and the store that
// `cmake --install` to a temporary prefix makes. The analyzer modules are on offer with their
// descriptions, every class names its library in that tree, the analyzer modules' objects are
// made, and vudo of that tree connects to the simulator from a stored choice alone.

#include "instruments/core/IMeas.h"
#include "instruments/core/InstrumentChoice.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ClassStores.h"
#include "platform/com/Creation.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace com = velloran::com;
namespace reg = velloran::registry;
namespace fs = std::filesystem;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "first-start-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

struct SuiteClass {
    const char* clsid;
    const char* library; // file name of its module
};
// The suite's own classes: the three analyzer modules, the cavity engine and the automation
// library's three.
const SuiteClass kClasses[] = {
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}", "Trekmod.so"},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}", "Dalqmod.so"},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}", "Osselmod.so"},
    {"{9DEA4018-E2B8-4C9C-BC11-2DB8C58E1AE9}", "CavityEngine.so"},
    {"{4CAC772F-2697-4537-B435-1654DF2F8207}", "AutomationTamrix.so"},
    {"{467C0D4A-CDFE-48CC-95F3-1BB2455C5502}", "AutomationTamrix.so"},
    {"{35DECA4A-5C53-4E76-8D25-85BAAE08C75D}", "AutomationTamrix.so"},
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether some process holds an established TCP connection to the local port.
bool EstablishedTo(int port) {
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = remote.rfind(':');
            if (state == "01" && colon != std::string::npos &&
                std::stoi(remote.substr(colon + 1), nullptr, 16) == port)
                return true;
        }
    }
    return false;
}

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        fresh = fs::path(home.path().toStdString()) / "config" / "Corvane" / "Velloran" /
                "registry.txt";
    }
    void TearDown() override { com::setMachineClassStores({}); }

    // What a first start of `program` finds with the fresh store, through the machine store
    // its place gives it; its libraries lie below `tree`.
    void FindsTheSuitesModules(const fs::path& program, const fs::path& tree) {
        com::setMachineClassStores({reg::Store(com::machineClassStoreOf(program))});
        const reg::Store user(fresh);
        const std::vector<InstrumentModule> modules = ListInstrumentModules(user);
        ASSERT_EQ(modules.size(), 3u);
        // In the order of their class ids' texts.
        EXPECT_EQ(modules[0].clsid, kClasses[1].clsid);
        EXPECT_EQ(modules[0].description, "Dalqmod network analyzer");
        EXPECT_EQ(modules[1].clsid, kClasses[0].clsid);
        EXPECT_EQ(modules[1].description, "Trekla over LAN.");
        EXPECT_EQ(modules[2].clsid, kClasses[2].clsid);
        EXPECT_EQ(modules[2].description, "Q316, Q327, Q338, R604 or Q349 network analyzer.");
        const fs::path root = fs::weakly_canonical(tree);
        for (const SuiteClass& c : kClasses) {
            std::string path;
            ASSERT_EQ(com::inprocServerPath(user, *com::parseGuid(c.clsid), path), com::S_OK)
                << c.clsid;
            EXPECT_EQ(fs::path(path).filename(), c.library) << path;
            EXPECT_TRUE(fs::is_regular_file(path)) << path;
            const std::string canonical = fs::weakly_canonical(path).string();
            EXPECT_EQ(canonical.rfind(root.string() + "/", 0), 0u) << path << " outside " << root;
        }
        for (const SuiteClass& c : {kClasses[0], kClasses[1], kClasses[2]}) {
            void* object = nullptr;
            ASSERT_EQ(
                com::createInstance(user, *com::parseGuid(c.clsid), nullptr, IMeas::iid, &object),
                com::S_OK)
                << c.clsid << ": " << com::lastCreationError();
            static_cast<IMeas*>(object)->Release();
        }
        // Reading wrote nothing into the user's store.
        EXPECT_FALSE(fs::exists(fresh));
    }

    // The program started with the fresh store holding only the analyzer choice: the
    // simulator's address with the handheld analyzers' module, registered nowhere by the user.
    void ConnectsToTheSimulator(const QString& program) {
        QProcess sim;
        sim.start(QString::fromUtf8(VNA_SIM), {});
        ASSERT_TRUE(sim.waitForStarted(10000));
        int port = 0;
        for (int i = 0; i < 100 && port == 0; ++i) {
            sim.waitForReadyRead(100);
            while (sim.canReadLine()) {
                const QString line = QString::fromUtf8(sim.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("SOCKET ")))
                    port = line.mid(7).toInt();
            }
        }
        ASSERT_GT(port, 0);
        const reg::Store store(fresh);
        const std::string key(reg::kInstrumentKey);
        ASSERT_EQ(store.createKey(key), reg::Status::Ok);
        store.setString(key, reg::instrument::kInstrumentClsid, kClasses[0].clsid);
        store.setString(key, reg::instrument::kInstrumentAddress,
                        "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET");
        store.setString(key, reg::instrument::kCardClsid, "{00000000-0000-0000-0000-000000000000}");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        // A bus of its own: a vudo of another test would take the start over.
        velloran::testing::PrivateBus bus;
        ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
        bus.AddTo(env);
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(program, {});
        ASSERT_TRUE(app.waitForStarted(10000));
        QElapsedTimer timer;
        timer.start();
        bool connected = false;
        while (!connected && timer.elapsed() < 90000 && app.state() == QProcess::Running) {
            app.waitForFinished(200);
            connected = EstablishedTo(port);
        }
        EXPECT_TRUE(connected) << program.toStdString() << ": " << app.readAll().toStdString();
        app.kill();
        app.waitForFinished(10000);
        sim.closeWriteChannel();
        if (!sim.waitForFinished(10000))
            sim.kill();
    }

    QTemporaryDir home;
    fs::path fresh; // the user's settings store, not written yet
};

TEST_F(FirstStart, TheBuildTreesProgramsFindTheSuitesModules) {
    const fs::path vudo(VUDO_PROGRAM);
    // <build>/programs/vudo/vudo
    FindsTheSuitesModules(vudo, vudo.parent_path().parent_path().parent_path());
    ConnectsToTheSimulator(QString::fromUtf8(VUDO_PROGRAM));
}

TEST_F(FirstStart, TheInstalledProgramsFindTheSuitesModules) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const fs::path root(prefix.path().toStdString());
    const fs::path log = root / "install.log";
    const std::string command = "cmake --install '" +
                                std::string(std::getenv("VELLORAN_BINARY_DIR")) + "' --prefix '" +
                                root.string() + "' > '" + log.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(log);
    const fs::path store = root / "share" / "velloran" / "classes.txt";
    ASSERT_TRUE(fs::is_regular_file(store)) << ReadText(log);
    // The store names its libraries from its own folder: it holds no path of the build tree
    // or of the prefix, so the installation can move.
    const std::string text = ReadText(store);
    EXPECT_EQ(text.find(std::getenv("VELLORAN_BINARY_DIR")), std::string::npos) << text;
    EXPECT_EQ(text.find(root.string()), std::string::npos) << text;
    EXPECT_NE(text.find("\"../../lib/velloran/modules/Trekmod.so\""), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(root / "share" / "velloran" / "classes.txt.lock"));
    FindsTheSuitesModules(root / "bin" / "vudo", root);
    ConnectsToTheSimulator(QString::fromStdString((root / "bin" / "vudo").string()));
}

TEST_F(FirstStart, TheUsersOwnRegistrationWinsOverTheMachines) {
    const fs::path vudo(VUDO_PROGRAM);
    com::setMachineClassStores({reg::Store(com::machineClassStoreOf(vudo))});
    const reg::Store user(fresh);
    com::ClassInfo own;
    own.clsid = *com::parseGuid(kClasses[0].clsid);
    own.description = "my own Trekla module";
    ASSERT_EQ(com::registerClass(user, own, "/opt/own/Trekmod.so"), com::S_OK);
    std::string path;
    ASSERT_EQ(com::inprocServerPath(user, own.clsid, path), com::S_OK);
    EXPECT_EQ(path, "/opt/own/Trekmod.so");
    EXPECT_EQ(com::classDescription(user, own.clsid), "my own Trekla module");
    // The others still come from the machine's store.
    ASSERT_EQ(com::inprocServerPath(user, *com::parseGuid(kClasses[1].clsid), path), com::S_OK);
    EXPECT_EQ(fs::path(path).filename(), "Dalqmod.so");
    // A class no store has stays unregistered.
    EXPECT_EQ(com::inprocServerPath(user, *com::parseGuid("{00000000-1111-2222-3333-444444444444}"),
                                    path),
              com::REGDB_E_CLASSNOTREG);
}

} // namespace
