// The setup files of vudo and Vovur through their bus methods, each program a real process
// serving a session bus of the test's own: hostile files handed to OpenSetupFile are refused
// with their names and leave the document as it was, so a save afterwards holds every byte of
// the save before; SaveSetupFile never replaces a pipe or a device, writes through a symbolic
// link but not through a loop of them, and refuses a relative name; neither takes a path
// longer than 1999 characters.

#include "app/setupfile/SetupFiles.h"
#include "platform/compound/CompoundFile.h"
#include "platform/registry/Store.h"
#include "tests/programs/vudo/HeadlessSetupDocument.h"
#include "tests/support/bus/TestBus.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <sys/stat.h>

namespace {

namespace reg = velloran::registry;

// A program under test: its bus name and interface, its setup files' extension, and a setting
// changed over the bus that a refused file must leave as it is.
struct Program {
    const char* name;
    const char* path;
    const char* busName;
    const char* interface;
    const char* profile;
    const char* extension;
    const char* set;
    const char* value;
    const char* get;
    bool charts; // the chart section's start is found by vudo's own reader
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

const Program kPrograms[] = {
    {"vudo", VUDO_PROGRAM, "com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2027",
     "Dadu.Dadavivu", "Transmission Vudo And Free Space Method", ".tst", "SetModel", "3",
     "GetModel", true},
    {"vovur", VOVUR_PROGRAM, "com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2026",
     "Vovur.Document", "Coaxial Vovur Method", ".prb", "SetRefreshStd", "2", "GetRefreshStd",
     false},
};

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "vudo-hostile-files-test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The archive a .tst holds, read by the compound-file reader.
std::string Contents(const std::filesystem::path& tst) {
    const std::string file = Read(tst);
    const velloran::compound::StreamView view =
        velloran::compound::viewRootStream(file, "Contents");
    return view.bytes ? std::string(*view.bytes) : std::string();
}

class HostileSetupFiles : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
        const QString config = home.path() + QStringLiteral("/config");
        const auto store =
            std::filesystem::path(config.toStdString()) / "Corvane" / "Velloran" / "registry.txt";
        std::filesystem::create_directories(store.parent_path());
        ASSERT_EQ(reg::Store(store).setDword(std::string("Software\\Corvane\\Velloran\\") +
                                                 GetParam().profile + "\\Preferences",
                                             "Offline", 1),
                  reg::Status::Ok);
        env = bus.ProgramEnvironment(home.path(), config);
        vudo.setProcessEnvironment(env);
        vudo.setProcessChannelMode(QProcess::MergedChannels);
        vudo.start(QString::fromUtf8(GetParam().path), {QStringLiteral("-Automation")});
        ASSERT_TRUE(vudo.waitForStarted(10000));
        ASSERT_TRUE(bus.WaitForOwner(QString::fromLatin1(GetParam().busName), 60000, [this] {
            return vudo.state() == QProcess::Running;
        })) << vudo.readAll().toStdString();
    }
    void TearDown() override {
        if (vudo.state() != QProcess::NotRunning) {
            vudo.kill();
            vudo.waitForFinished(10000);
        }
    }
    std::string Gdbus(const QString& method, const std::string& arg) {
        QProcess gdbus;
        gdbus.setProcessEnvironment(env);
        gdbus.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{QStringLiteral("call"),
                         QStringLiteral("--session"),
                         QStringLiteral("--dest"),
                         QString::fromLatin1(GetParam().busName),
                         QStringLiteral("--object-path"),
                         QStringLiteral("/Object"),
                         QStringLiteral("--method"),
                         QString::fromLatin1(GetParam().interface) + QStringLiteral(".") + method,
                         QStringLiteral("--")};
        if (!arg.empty())
            args << QString::fromStdString(arg);
        gdbus.start(QStringLiteral("gdbus"), args);
        gdbus.waitForFinished(40000);
        return gdbus.readAll().trimmed().toStdString();
    }
    std::filesystem::path Home() const { return home.path().toStdString(); }
    std::string Named(const std::string& stem) const { return stem + GetParam().extension; }

    QTemporaryDir home;
    velloran::testing::PrivateBus bus;
    QProcessEnvironment env;
    QProcess vudo;
};

TEST_P(HostileSetupFiles, AFileThatCannotBeReadWholeIsRefusedByNameAndChangesNothing) {
    const Program& program = GetParam();
    ASSERT_EQ(Gdbus(QString::fromLatin1(program.set), program.value), "(0, '')");
    const std::string setting = Gdbus(QString::fromLatin1(program.get), "");
    ASSERT_EQ(setting.rfind("(0, ", 0), 0u) << setting;
    const auto before = Home() / Named("before");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), before.string()), "(0, '')");
    const std::string archive = Contents(before);
    ASSERT_FALSE(archive.empty());
    // Where the chart section starts: the same file saved by the document without its charts
    // is the part in front of them.
    std::size_t viewAt = 0;
    if (program.charts) {
        vudotest::HeadlessSetupDocument reader("vudo-hostile-files");
        setupfile::LoadBytes(reader.doc, archive, nullptr);
        const std::string front = setupfile::SaveArchive(reader.doc, nullptr);
        ASSERT_LT(front.size() + 16, archive.size());
        ASSERT_EQ(archive.compare(0, front.size(), front), 0);
        viewAt = front.size();
    }
    const auto replaced = [&](std::size_t at, const std::string& bytes) {
        std::string changed = archive;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };

    std::filesystem::create_directory(Home() / Named("folder"));
    ASSERT_EQ(::mkfifo((Home() / Named("pipe")).c_str(), 0600), 0);
    struct Case {
        std::string name;                 // a file in the test's folder, or a full path
        std::optional<std::string> bytes; // nullopt: made above, or the system's
    };
    std::vector<Case> cases = {
        {Named("folder"), std::nullopt},
        {Named("pipe"), std::nullopt},
        {"/dev/null", std::nullopt},
        {"/proc/self/mem", std::nullopt},
        {Named("missing"), std::nullopt},
        {Named("empty"), std::string()},
        {Named("header only"), archive.substr(0, 400)},
        {Named("junk"), "junk lines\nof no setup\n"},
        {Named("cut compound"), Read(before).substr(0, Read(before).size() / 2)},
        {Named("charts end cut"), archive.substr(0, archive.size() - 20)},
    };
    if (program.charts) {
        cases.push_back({Named("chart schema"), replaced(viewAt, std::string(4, '\xFF'))});
        cases.push_back({Named("chart record"), replaced(viewAt + 4, std::string(4, '\x7F'))});
        cases.push_back({Named("chart count"), replaced(viewAt + 8, "\xFF\xFF\xFF\x7F")});
        cases.push_back(
            {Named("charts cut"), archive.substr(0, viewAt + (archive.size() - viewAt) / 2)});
    }
    for (int percent : {10, 25, 50, 75, 90, 95, 99})
        cases.push_back(
            {Named("cut " + std::to_string(percent)),
             archive.substr(0, archive.size() * static_cast<std::size_t>(percent) / 100)});
    for (const Case& c : cases) {
        const std::filesystem::path path =
            c.name[0] == '/' ? std::filesystem::path(c.name) : Home() / c.name;
        if (c.bytes)
            Write(path, *c.bytes);
        SCOPED_TRACE(path.string());
        const std::string reply = Gdbus(QStringLiteral("OpenSetupFile"), path.string());
        EXPECT_EQ(reply.rfind("(1, ", 0), 0u) << reply;
        EXPECT_NE(reply.find(path.string()), std::string::npos) << reply;
        EXPECT_NE(reply.find("Could not open the setup file."), std::string::npos) << reply;
    }
    EXPECT_EQ(Gdbus(QString::fromLatin1(program.get), ""), setting);
    const auto after = Home() / Named("after");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), after.string()), "(0, '')");
    EXPECT_EQ(Contents(after), archive);
    // The file itself still opens.
    EXPECT_EQ(Gdbus(QStringLiteral("OpenSetupFile"), before.string()), "(0, '')");
}

TEST_P(HostileSetupFiles, ASaveReplacesOnlyAFileAndWritesThroughALink) {
    const auto pipe = Home() / Named("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        const char* kind;
        bool (*still)(mode_t);
    } refused[] = {
        {pipe, "a named pipe", [](mode_t m) { return S_ISFIFO(m); }},
        {"/dev/null", "a device", [](mode_t m) { return S_ISCHR(m); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path.string());
        const std::string reply = Gdbus(QStringLiteral("SaveSetupFile"), c.path.string());
        EXPECT_EQ(reply.rfind("(1, ", 0), 0u) << reply;
        EXPECT_NE(reply.find(c.path.string() + " is " + c.kind + ", not a file"), std::string::npos)
            << reply;
        struct stat st {};
        ASSERT_EQ(::stat(c.path.c_str(), &st), 0);
        EXPECT_TRUE(c.still(st.st_mode));
    }
    // Links that lead round in a loop name no file: the save is refused and they stay links.
    const auto loop = Home() / Named("loop");
    std::filesystem::create_symlink(Named("round"), loop);
    std::filesystem::create_symlink(Named("loop"), Home() / Named("round"));
    const std::string looped = Gdbus(QStringLiteral("SaveSetupFile"), loop.string());
    EXPECT_EQ(looped.rfind("(1, ", 0), 0u) << looped;
    EXPECT_NE(looped.find(loop.string() + " is a symbolic link that leads round in a loop"),
              std::string::npos)
        << looped;
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
    EXPECT_TRUE(std::filesystem::is_symlink(Home() / Named("round")));

    const std::string relative = Gdbus(QStringLiteral("SaveSetupFile"), Named("relative"));
    EXPECT_EQ(relative.rfind("(1, ", 0), 0u) << relative;
    EXPECT_NE(relative.find("'" + Named("relative") + "' is not a full path"), std::string::npos)
        << relative;

    std::filesystem::create_directories(Home() / "data");
    Write(Home() / "data" / Named("real"), "old");
    std::filesystem::create_symlink("data/" + Named("real"), Home() / Named("link"));
    const auto direct = Home() / Named("direct");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), direct.string()), "(0, '')");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), (Home() / Named("link")).string()), "(0, '')");
    EXPECT_TRUE(std::filesystem::is_symlink(Home() / Named("link")));
    EXPECT_EQ(Contents(Home() / "data" / Named("real")), Contents(direct));
    EXPECT_FALSE(Contents(direct).empty());
}

// A path longer than the 1999 characters the program takes is refused whole, by Save and by
// Open: its first 1999 characters name another file (here an existing setup one folder up, cut
// inside a folder's name), which neither replaces nor opens.
TEST_P(HostileSetupFiles, APathLongerThan1999CharactersIsRefusedWhole) {
    const Program& program = GetParam();
    const std::string extension = program.extension;
    // Folders of 200 characters down to where one more name ends at character 1999: that name
    // is an existing setup file, and the long path goes on past it.
    std::string folder = Home().string();
    while (folder.size() + 201 < 1989)
        folder += "/" + std::string(200, 'a');
    std::filesystem::create_directories(folder);
    const std::size_t named = 1999 - folder.size() - 1;
    const std::string near = folder + "/" + std::string(named - extension.size(), 'n') + extension;
    ASSERT_EQ(near.size(), 1999u);
    const std::string longPath = near + "zz/s" + extension;
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), near), "(0, '')");
    const std::string kept = Read(near);
    ASSERT_FALSE(kept.empty());
    ASSERT_EQ(Gdbus(QString::fromLatin1(program.set), program.value), "(0, '')");
    const std::string refused = "(1, 'The path is longer than 1999 characters.')";
    for (const char* method : {"SaveSetupFile", "OpenSetupFile"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(Gdbus(QString::fromLatin1(method), longPath), refused);
        EXPECT_EQ(Gdbus(QString::fromLatin1(method), "/" + std::string(1999, 'b')), refused);
    }
    // The file the first 1999 characters name is neither replaced nor opened.
    EXPECT_EQ(Read(near), kept);
    EXPECT_EQ(Gdbus(QString::fromLatin1(program.get), ""),
              "(0, " + std::string(program.value) + ", '')");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

// vudo's setup files hold each channel's sample holder: one no holder can be is refused by the
// file's name with its value, and the document keeps what it held.
using ImpossibleHolderFiles = HostileSetupFiles;

TEST_P(ImpossibleHolderFiles, AreRefusedByNameWithTheValueAndChangeNothing) {
    const Program& program = GetParam();
    ASSERT_EQ(Gdbus(QString::fromLatin1(program.set), program.value), "(0, '')");
    const auto before = Home() / Named("before");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), before.string()), "(0, '')");
    const std::string archive = Contents(before);
    ASSERT_FALSE(archive.empty());
    struct Case {
        const char* name;
        int type;
        double length, distance, thickness; // mm, of a channel solved with NRW
        const char* reason;
    } cases[] = {
        {"negative holder", 0, -10, 2, 4,
         "The sample holder length must not be negative: it is -10 mm."},
        {"negative sample", 1, 20, 2, -4,
         "The sample thickness must not be negative: it is -4 mm."},
        {"far sample", 2, 20, 1e5, 4,
         "The distance to sample must be less than 10 m: it is 100000 mm."},
        {"short coax", 0, 5, 2, 4,
         "The sample holder length 5 mm is shorter than the distance to sample 2 mm plus the "
         "sample thickness 4 mm."},
    };
    for (const Case& c : cases) {
        const auto path = Home() / Named(c.name);
        {
            vudotest::HeadlessSetupDocument writer("vudo-impossible-holder");
            ASSERT_TRUE(writer.doc.OnOpenDocument(before.string()));
            SampleHolder& holder = writer.doc.channels.GetActiveChannel()->holder;
            holder.holderType = c.type;
            holder.lengthUnit = 3; // mm
            holder.holderLength = c.length;
            holder.distanceToSample = c.distance;
            holder.sampleThickness = c.thickness;
            writer.doc.channels.GetActiveChannel()->options.model = 0;
            ASSERT_TRUE(writer.doc.OnSaveDocument(path.string()));
        }
        SCOPED_TRACE(path.string());
        const std::string reply = Gdbus(QStringLiteral("OpenSetupFile"), path.string());
        EXPECT_EQ(reply.rfind("(1, ", 0), 0u) << reply;
        EXPECT_NE(reply.find(path.string() +
                             ": it holds a sample holder that cannot be "
                             "(channel 1: " +
                             c.reason + ")"),
                  std::string::npos)
            << reply;
        EXPECT_NE(reply.find("Could not open the setup file."), std::string::npos) << reply;
    }
    EXPECT_EQ(Gdbus(QString::fromLatin1(program.get), ""),
              "(0, " + std::string(program.value) + ", '')");
    const auto after = Home() / Named("after");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), after.string()), "(0, '')");
    EXPECT_EQ(Contents(after), archive);
}

INSTANTIATE_TEST_SUITE_P(Vudo, ImpossibleHolderFiles, ::testing::Values(kPrograms[0]),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Programs, HostileSetupFiles, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
