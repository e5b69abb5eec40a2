// dera as an automation server across real processes on a session bus of the test's own:
// started hidden for automation, Dera.Document's two methods called by gdbus by name and by
// identifier, answered with the result, the outs and what the operator would have been shown;
// setup files written by the document's own writer open, refused ones answer the reader's
// message and the method's own; a second start hands over and ends.

#include "chart/document/ChartDocument.h"
#include "methods/arch/document/ArchDocument.h"
#include "methods/arch/document/ArchSetupFile.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace reg = velloran::registry;

const QString kBusName =
    QStringLiteral("com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2025");

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "dera-automation-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// A headless document whose chart view is a chart document: what it saves is a whole file.
struct ViewHost : NoArchDocumentHost {
    CChartDocument charts;
    bool HasView() const override { return true; }
    void ResetView() override { charts.ResetView(); }
    void SerializeView(CArchive& ar) override { charts.Serialize(ar); }
};

class DeraAutomation : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
        config = home.path() + QStringLiteral("/config");
        std::filesystem::create_directories(StorePath().parent_path());
        reg::Store store(StorePath());
        ASSERT_EQ(store.setDword("Software\\Corvane\\Velloran\\Dera Reflectivity Method\\"
                                 "Preferences",
                                 "Offline", 1),
                  reg::Status::Ok);
        env = bus.ProgramEnvironment(home.path(), config);
    }
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(10000);
        }
    }
    std::filesystem::path StorePath() const {
        return std::filesystem::path(config.toStdString()) / "Corvane" / "Velloran" /
               "registry.txt";
    }
    void Start(QProcess& dera, const QStringList& args) {
        dera.setProcessEnvironment(env);
        dera.setProcessChannelMode(QProcess::MergedChannels);
        dera.start(QString::fromUtf8(DERA_PROGRAM), args);
        ASSERT_TRUE(dera.waitForStarted(10000));
    }
    std::string Gdbus(const QString& method, const QStringList& args = {}) {
        QProcess gdbus;
        gdbus.setProcessEnvironment(env);
        gdbus.setProcessChannelMode(QProcess::MergedChannels);
        gdbus.start(QStringLiteral("gdbus"),
                    QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                QStringLiteral("--dest"), kBusName,
                                QStringLiteral("--object-path"), QStringLiteral("/Object"),
                                QStringLiteral("--method"), QStringLiteral("Dera.Document.") + method,
                                QStringLiteral("--")} +
                        args);
        gdbus.waitForFinished(40000);
        return gdbus.readAll().trimmed().toStdString();
    }
    bool Served() {
        return bus.WaitForOwner(kBusName, 60000,
                                [this] { return first.state() == QProcess::Running; });
    }
    // A setup file from the document's own writer, with the header text given.
    std::string WriteSetup(const std::string& name, const std::string& versionText) {
        reg::Store store(std::filesystem::path(home.path().toStdString()) / "writer.txt");
        velloran::ui::RegistryProfile profile(reg::Profile("Corvane\\Velloran", "Writer", store));
        ViewHost host;
        CArchDoc doc(profile, store, &host);
        doc.versionText = versionText;
        doc.channels.GetActiveChannel()->m_gateSpanNs = 1.1;
        const std::string path = home.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << archfile::SaveBytes(doc);
        return path;
    }

    QTemporaryDir home;
    velloran::testing::PrivateBus bus;
    QString config;
    QProcessEnvironment env;
    QProcess first;
};

TEST_F(DeraAutomation, TwoMethodsByNameAndByIdentifier) {
    const std::string good = WriteSetup("good.arc", "QRVARCHE7.0109");
    const std::string newer = WriteSetup("newer.arc", "QRVARCHE7.0110");
    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();

    struct Row {
        QString method;
        QStringList args;
        std::string reply;
    } rows[] = {
        {QStringLiteral("OpenSetupFile"), {QString::fromStdString(good)}, "(0, '')"},
        {QStringLiteral("OpenSetupFile"),
         {home.path() + QStringLiteral("/missing.arc")},
         "(1, 'Failed to open document.\\n\\n" + home.path().toStdString() +
             "/missing.arc: No such file or directory\\nCould not open the setup file.')"},
        {QStringLiteral("OpenSetupFile"),
         {QString::fromStdString(newer)},
         "(1, 'Improper file type.  This file was saved in a newer version and not compatible "
         "for this program.\\nCould not open the setup file.')"},
        {QStringLiteral("Show"), {}, "(0, '')"},
        // By identifier: Show is 2, OpenSetupFile 1; the answer carries every argument back.
        {QStringLiteral("Invoke"), {QStringLiteral("2"), QStringLiteral("@av []")}, "(0, @av [], '')"},
        {QStringLiteral("Invoke"),
         {QStringLiteral("1"), QStringLiteral("[<'") + QString::fromStdString(good) +
                                   QStringLiteral("'>]")},
         "(0, [<'" + good + "'>], '')"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Gdbus(row.method, row.args), row.reply) << row.method.toStdString();
    }
    EXPECT_NE(Gdbus(QStringLiteral("Invoke"), {QStringLiteral("3"), QStringLiteral("@av []")})
                  .find("Error"),
              std::string::npos);

    // A file cut short and a folder named like a setup are refused by their names, and the
    // setup that was open still opens after them.
    const std::string cut = home.path().toStdString() + "/cut.arc";
    {
        std::ifstream in(good, std::ios::binary);
        const std::string whole{std::istreambuf_iterator<char>(in), {}};
        std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * 3 / 4);
    }
    const std::string folder = home.path().toStdString() + "/folder.arc";
    std::filesystem::create_directory(folder);
    for (const std::string& path : {cut, folder, std::string("/proc/self/mem")}) {
        const std::string reply = Gdbus(QStringLiteral("OpenSetupFile"), {QString::fromStdString(path)});
        EXPECT_EQ(reply.rfind("(1, ", 0), 0u) << reply;
        EXPECT_NE(reply.find(path), std::string::npos) << reply;
        EXPECT_NE(reply.find("Could not open the setup file."), std::string::npos) << reply;
    }
    EXPECT_EQ(Gdbus(QStringLiteral("OpenSetupFile"), {QString::fromStdString(good)}), "(0, '')");

    // No name, a relative name and a path longer than the 1999 characters taken are refused
    // for what they are, as by the other programs, and open nothing.
    const std::string tooLong = home.path().toStdString() + "/" + std::string(2000, 'a') + ".arc";
    const struct {
        QString path;
        std::string said;
    } refused[] = {
        {QStringLiteral("''"), "The file name '' is not a full path"},
        {QStringLiteral("good.arc"), "The file name 'good.arc' is not a full path"},
        {QString::fromStdString(tooLong), "The path is longer than 1999 characters."},
    };
    for (const auto& r : refused) {
        const std::string reply = Gdbus(QStringLiteral("OpenSetupFile"), {r.path});
        EXPECT_EQ(reply.rfind("(1, ", 0), 0u) << reply;
        EXPECT_NE(reply.find(r.said), std::string::npos) << reply;
        EXPECT_EQ(reply.find("Could not open the setup file."), std::string::npos) << reply;
    }

    // A second start with a file hands it over and ends at once; the first keeps serving.
    QProcess second;
    Start(second, {QString::fromStdString(good)});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(Gdbus(QStringLiteral("Show")), "(0, '')");
}

} // namespace
