// velloran-setup without a display: it says why it cannot ask its questions and ends with
// code 1, before anything is looked at or run.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(InstallerProcess, WithoutADisplayItSaysWhyAndEndsWithOne) {
    QTemporaryDir medium; // no Install folder: nothing could be installed from here anyway
    ASSERT_TRUE(medium.isValid());
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    setup.setProcessEnvironment(env);
    setup.setWorkingDirectory(medium.path());
    setup.start(QString::fromUtf8(SETUP_PROGRAM), {});
    ASSERT_TRUE(setup.waitForStarted(10000));
    ASSERT_TRUE(setup.waitForFinished(10000));
    EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit); // no abort
    EXPECT_EQ(setup.exitCode(), 1);
    const QString err = QString::fromUtf8(setup.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("no display"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("DISPLAY"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Nothing was installed"))) << err.toStdString();
    EXPECT_TRUE(setup.readAllStandardOutput().isEmpty());
}

} // namespace
