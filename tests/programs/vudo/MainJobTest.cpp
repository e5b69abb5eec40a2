// The main job end to end: the solvers, then vudo connected to the analyzer simulator and
// driven over the session bus by gdbus; its table must show the simulated sample's material.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(MainJob, PrintsTheMeasuredMaterialNextToTheSimulatedSample) {
    QProcess job;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY")); // the virtual display, ended after the table
    env.remove(QStringLiteral("VELLORAN_MAIN_BUS"));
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
}

} // namespace
