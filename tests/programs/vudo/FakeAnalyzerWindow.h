#pragma once
// The transmission-line window connected at its first idle step to an analyzer in this process:
// a scripted IMeas standing for the module of the class the test names, its sweep and
// identification answered as an analyzer of that family answers them.

#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <optional>
#include <string>
#include <vector>

namespace vudotest {

class FakeAnalyzerWindow : public OfflineWindow {
protected:
    static constexpr double kStart = 2e9, kStop = 8e9; // Hz
    static constexpr int kPoints = 11;

    // Opens the window on meas, which the document finds behind the module class clsid.
    void Connect(const std::string& prefix, const std::string& clsid) {
        meas = velloran::instruments::FakeMeas::create();
        meas->setIdentification("Corvane,R7730B,SIM0001,1.0");
        meas->setNumber("ReadStartFrequency", kStart);
        meas->setNumber("ReadStopFrequency", kStop);
        meas->setNumber("ReadNumPoints", kPoints);
        meas->setNumber("GetMinFreq", 10e6);
        meas->setNumber("GetMaxFreq", 20e9);
        meas->setNumber("GetMaxPoints", 1601);
        meas->setNumber("GetPortCount", 2);
        meas->setText("SweepMode", "LinMode");
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              (prefix + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
        doctest::StoreInstrument(*store, clsid, "TCPIP0::127.0.0.1::SOCKET");
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            velloran::registry::Profile("Corvane\\Velloran", vudo::kAppTitle, *store));
        profile->WriteInt("Preferences", "Offline", 0);
        app = std::make_unique<vudo::VudoApp>(*profile, *store);
        useOps.emplace(ops); // over the window's own operator
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Document().SetInstrumentFactory([this](const std::string&) -> IMeas* {
            meas->AddRef();
            return meas.get();
        });
        app->Show(true);
        // The first idle step connects the stored analyzer.
        EXPECT_TRUE(velloran::ui::test::WaitForIdleStep(*app));
        if (app->Document().instrument == nullptr) {
            app->Document().RunFirstIdleStep(); // the frame runs it once per process
        }
        std::string seen;
        for (const auto& m : ops.Messages()) {
            seen += m.text + "\n";
        }
        for (const auto& n : meas->callNames()) {
            seen += n + " ";
        }
        ASSERT_EQ(app->Document().instrument, meas.get()) << seen;
        baseline = ops.Messages().size();
    }
    CLine& Line() { return *app->Document().channels.GetActiveChannel(); }
    // Runs the menu command, as the operator choosing it does.
    void Choose(unsigned command) {
        QAction* action = app->Frame().MenuAction(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    // The messages shown since the test began (after the connection's).
    std::vector<velloran::op::ScriptedOperator::Message> Shown() const {
        return {ops.Messages().begin() + static_cast<long>(baseline), ops.Messages().end()};
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& m : Shown()) {
            texts.push_back(m.text);
        }
        return texts;
    }
    // The status texts shown since the test began, each change once.
    std::vector<std::string> StatusTexts() const {
        std::vector<std::string> texts;
        for (const auto& e : ops.Events()) {
            if (e.kind == velloran::op::ScriptedOperator::Event::Kind::Window &&
                e.text.rfind("Measuring", 0) == 0 && (texts.empty() || texts.back() != e.text)) {
                texts.push_back(e.text);
            }
        }
        return texts;
    }

    velloran::op::ScriptedOperator ops;
    std::optional<velloran::op::ScopedOperator> useOps;
    velloran::com::ComPtr<velloran::instruments::FakeMeas> meas;
    std::size_t baseline = 0; // messages of the connection (the channel takes the analyzer's sweep)
};

} // namespace vudotest
