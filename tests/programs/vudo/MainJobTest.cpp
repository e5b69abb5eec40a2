// The main job end to end: the solvers, then vudo connected to the analyzer simulator and
// driven over the session bus by gdbus; its table must show the simulated sample's material.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

TEST(MainJob, PrintsTheMeasuredMaterialNextToTheSimulatedSample) {
    QProcess job;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY")); // the virtual display, ended after the table
    env.remove(QStringLiteral("VELLORAN_MAIN_BUS"));
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("velloran-main-job-" + std::to_string(getpid()));
    std::filesystem::remove_all(out);
    env.insert(QStringLiteral("VELLORAN_OUTPUT"), QString::fromStdString(out.string()));
    job.setProcessEnvironment(env);
    job.setProcessChannelMode(QProcess::MergedChannels);
    job.start(QStringLiteral("bash"), {QStringLiteral(VELLORAN_SOURCE) + "/scripts/main-job",
                                       QStringLiteral(VELLORAN_BUILD)});
    ASSERT_TRUE(job.waitForStarted(10000));
    ASSERT_TRUE(job.waitForFinished(600000));
    const QString output = QString::fromUtf8(job.readAll());
    ASSERT_EQ(job.exitCode(), 0) << output.toStdString();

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
    EXPECT_TRUE(output.contains(QStringLiteral("TriggerMeasurement: (0,)")))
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
