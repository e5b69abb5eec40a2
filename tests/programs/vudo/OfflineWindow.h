#pragma once
// The transmission-line window as window tests take it: offline, its registry and documents in
// a folder of its own that goes with the test, shown (or hidden) and past its first idle step.

#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

namespace vudotest {

class OfflineWindow : public ::testing::Test {
protected:
    // prefix names the test's folder below the temporary directory.
    void Open(const std::string& prefix, bool hidden = false) {
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              (prefix + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            velloran::registry::Profile("Corvane\\Velloran", vudo::kAppTitle, *store));
        profile->WriteInt("Preferences", "Offline", 1);
        app = std::make_unique<vudo::VudoApp>(*profile, *store);
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Show(hidden);
        EXPECT_TRUE(velloran::ui::test::WaitForIdleStep(*app)) << "the first idle step";
    }
    void Close() {
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Opens the Chart menu's entry command, lets act work the dialog it opens, then presses
    // the dialog's OK; returns the dialog's title.
    std::string RunChartDialog(int command, const std::function<void(QWidget&)>& act) {
        QMenu* chart = app->Frame().menuBar()->actions().at(5)->menu();
        emit chart->aboutToShow();
        QAction* entry = app->Frame().MenuAction(command);
        EXPECT_TRUE(entry != nullptr && entry->isEnabled()) << command;
        std::string title;
        velloran::ui::test::WhenModal([&](QWidget* modal) {
            title = modal->windowTitle().toStdString();
            act(*modal);
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        if (entry != nullptr)
            entry->trigger();
        return title;
    }
    static void Wait(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    std::filesystem::path dir;
    std::unique_ptr<velloran::registry::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<vudo::VudoApp> app;
};

} // namespace vudotest
