// The main job end to end: the solvers, then vudo connected to the analyzer simulator and
// driven over the session bus by gdbus; its table must show the simulated sample's material.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The processes of session `sid`, each as "pid name".
std::vector<std::string> ProcessesOfSession(pid_t sid) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state, ppid, pgrp;
        long session = 0;
        if ((rest >> state >> ppid >> pgrp >> session) && session == sid && state != "Z")
            found.push_back(pid + " " + stat.substr(open + 1, close - open - 1));
    }
    return found;
}

// The X servers' lock files and sockets, which every X server makes in /tmp.
std::set<std::string> DisplayFiles() {
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/tmp", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".X", 0) == 0 && name.size() > 5 &&
            name.compare(name.size() - 5, 5, "-lock") == 0)
            files.insert(entry.path().string());
    }
    for (const auto& entry : fs::directory_iterator("/tmp/.X11-unix", ec))
        files.insert(entry.path().string());
    return files;
}

// The X server a lock file or socket belongs to is running (another program's display).
bool DisplayInUse(const std::string& file) {
    std::string lock = file;
    const auto socket = file.find("/.X11-unix/X");
    if (socket != std::string::npos)
        lock = "/tmp/.X" + file.substr(socket + 12) + "-lock";
    std::ifstream in(lock);
    long pid = 0;
    return (in >> pid) && pid > 0 && fs::exists("/proc/" + std::to_string(pid));
}

TEST(MainJob, PrintsTheMeasuredMaterialNextToTheSimulatedSample) {
    QProcess job;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY")); // the virtual display, ended after the table
    env.remove(QStringLiteral("VELLORAN_MAIN_BUS"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // as on a console login or over ssh
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("velloran-main-job-" + std::to_string(getpid()));
    std::filesystem::remove_all(out);
    env.insert(QStringLiteral("VELLORAN_OUTPUT"), QString::fromStdString(out.string()));
    // Its temporary files (xvfb-run's folders among them) in a folder of its own, to be found
    // empty after it.
    const fs::path tmp =
        fs::temp_directory_path() / ("velloran-main-job-tmp-" + std::to_string(getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.string()));
    const std::set<std::string> displaysBefore = DisplayFiles();
    job.setProcessEnvironment(env);
    job.setProcessChannelMode(QProcess::MergedChannels);
    // A session of its own: whatever it starts and leaves behind is found by its session id.
    job.setChildProcessModifier([] { ::setsid(); });
    job.start(QStringLiteral("bash"), {QString::fromUtf8(VELLORAN_SOURCE) + "/scripts/main-job",
                                       QString::fromUtf8(VELLORAN_BUILD)});
    ASSERT_TRUE(job.waitForStarted(10000));
    const pid_t session = static_cast<pid_t>(job.processId());
    ASSERT_TRUE(job.waitForFinished(600000));
    const QString output = QString::fromUtf8(job.readAll());
    ASSERT_EQ(job.exitCode(), 0) << output.toStdString();

    // It leaves nothing running, no virtual display's lock file or socket and no temporary
    // folder. A process in its last instant of ending is given a moment, bounded.
    std::vector<std::string> left = ProcessesOfSession(session);
    for (int i = 0; i < 100 && !left.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = ProcessesOfSession(session);
    }
    for (const std::string& process : left) {
        ADD_FAILURE() << "left running: " << process;
        kill(static_cast<pid_t>(std::stol(process)), SIGKILL);
    }
    for (const std::string& file : DisplayFiles()) {
        EXPECT_TRUE(displaysBefore.count(file) || DisplayInUse(file)) << "left: " << file;
    }
    std::vector<std::string> tmpLeft;
    for (const auto& entry : fs::directory_iterator(tmp))
        tmpLeft.push_back(entry.path().string());
    EXPECT_TRUE(tmpLeft.empty()) << "left: " << (tmpLeft.empty() ? "" : tmpLeft.front());
    fs::remove_all(tmp);
    // Each program ends before its virtual display does: none finds its display gone.
    EXPECT_FALSE(output.contains(QStringLiteral("X11 connection broke"))) << output.toStdString();
    // Nothing but what the job measures and where its files are: no notice of a program
    // ended from the script, no runtime folder made up, no word of the bus's own limits.
    for (const char* noise : {"Terminated", "XDG_RUNTIME_DIR", "Failed to set fd limit"})
        EXPECT_FALSE(output.contains(QLatin1String(noise))) << noise << "\n"
                                                            << output.toStdString();

    // The solvers' numbers come with their names and units: the example resonator's three
    // resonances and the sample's permittivity and loss tangent with their uncertainties.
    const QRegularExpression resonance(
        QStringLiteral(R"(^resonant frequency ([1-3]) of 3: ([0-9.]+) GHz$)"),
        QRegularExpression::MultilineOption);
    std::vector<double> resonances;
    for (auto r = resonance.globalMatch(output); r.hasNext();) {
        resonances.push_back(r.next().captured(2).toDouble());
    }
    ASSERT_EQ(resonances.size(), 3u) << output.toStdString();
    // Lowest first, and the first one the resonator's measured frequency with its sample
    // (9.944305 GHz in ModerunInput.dat, the same resonator and permittivity 3.45).
    EXPECT_NEAR(resonances[0], 9.944305, 5e-3);
    EXPECT_LT(resonances[0], resonances[1]);
    EXPECT_LT(resonances[1], resonances[2]);
    const QRegularExpression permittivity(
        QStringLiteral(
            R"(^relative permittivity e' \(no unit\): ([0-9.]+), uncertainty ([0-9.]+)$)"),
        QRegularExpression::MultilineOption);
    const auto eps = permittivity.match(output);
    ASSERT_TRUE(eps.hasMatch()) << output.toStdString();
    EXPECT_NEAR(eps.captured(1).toDouble(), 3.45, 0.01); // the permittivity Freqseek was given
    EXPECT_GT(eps.captured(2).toDouble(), 0.0);
    const QRegularExpression loss(
        QStringLiteral(R"(^loss tangent tan d \(no unit\): ([0-9.]+), uncertainty ([0-9.]+)$)"),
        QRegularExpression::MultilineOption);
    const auto tand = loss.match(output);
    ASSERT_TRUE(tand.hasMatch()) << output.toStdString();
    // A low-loss dielectric: positive, well below 0.1, known better than its own size.
    EXPECT_GT(tand.captured(1).toDouble(), 0.0);
    EXPECT_LT(tand.captured(1).toDouble(), 0.1);
    EXPECT_LT(tand.captured(2).toDouble(), tand.captured(1).toDouble());

    // Rows: f/GHz e' e'' u' u'' and the true e' e'' u' u''.
    const QRegularExpression row(
        QStringLiteral(
            R"(^\s*([0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+)\s*$)"),
        QRegularExpression::MultilineOption);
    std::vector<double> frequencies;
    auto it = row.globalMatch(output);
    while (it.hasNext()) {
        const auto m = it.next();
        frequencies.push_back(m.captured(1).toDouble());
        for (int k = 0; k < 4; ++k) {
            const double measured = m.captured(2 + k).toDouble();
            const double truth = m.captured(6 + k).toDouble();
            // The table prints four decimals; NRW on a calibrated, noise-free sweep below the
            // first thickness resonance recovers the sample to that.
            EXPECT_NEAR(measured, truth, 2e-4) << m.captured(0).toStdString();
        }
    }
    EXPECT_EQ(frequencies, (std::vector<double>{1, 2, 3, 4, 5})) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("TriggerMeasurement: (0, ")))
        << output.toStdString();

    // The files it leaves: the setup file, the CSV with the measured rows, the Touchstone file.
    EXPECT_TRUE(output.contains(QString::fromStdString(out.string()))) << output.toStdString();
    for (const char* name :
         {"measurement.tst", "measurement.csv", "measurement.s2p", "measurement.pdf"}) {
        EXPECT_GT(std::filesystem::file_size(out / name), 0u) << name;
    }
    std::ifstream csv(out / "measurement.csv");
    const std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("frequency(GHz),e',e'',u',u''"), std::string::npos);
    EXPECT_NE(text.find("5.0000,   4.0000,   0.2000,   1.5000,   0.0500"), std::string::npos)
        << text;
    // The report, as poppler reads it: the channel, its settings, its data table.
    QProcess pdftotext;
    pdftotext.start(
        QStringLiteral("pdftotext"),
        {QString::fromStdString((out / "measurement.pdf").string()), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString report = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* expected : {"CHANNEL 1", "Trekla,T4428W", "Measurement Data Table",
                                 "Frequency(GHz)", "Reflection/Transmission Mu and Epsilon"}) {
        EXPECT_TRUE(report.contains(QString::fromLatin1(expected))) << expected;
    }
    std::filesystem::remove_all(out);
}

} // namespace
