#pragma once
// The transmission-line window as window tests take it: offline, its registry and documents in
// a folder of its own that goes with the test, shown (or hidden) and past its first idle step.

#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <filesystem>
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
        Wait(200); // the first idle step
    }
    void Close() {
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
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
