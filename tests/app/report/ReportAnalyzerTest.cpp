// The report's power and IF bandwidth rows against the analyzer simulator: a Trekmod module on
// a T4428W sends neither at set-up, so the channel keeps its placeholders (-100 dBm, -1 Hz)
// while the analyzer runs at -10 dBm and 1 kHz; the report must show the analyzer's values.

#include "app/document/TamrixDoc.h"
#include "app/report/ChannelSettingsTable.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/app/document/ModuleFactory.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace reg = velloran::registry;
namespace op = velloran::op;

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// Looks a value up by its label, since the index of a row depends on which rows before it were
// left out. A missing label gives "(none)", which fails the comparison with a readable text
// instead of indexing past the end.
std::string Row(const ChannelReportTables& t, const std::string& label) {
    const auto it = std::find(t.settingsLabels.begin(), t.settingsLabels.end(), label);
    return it == t.settingsLabels.end()
               ? std::string("(none)")
               : t.settingsValues[static_cast<std::size_t>(it - t.settingsLabels.begin())];
}

TEST(ReportAnalyzer, PowerAndIfbwAreWhatTheAnalyzerReports) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("velloran-report-sim-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    velloran::sim::AnalyzerConfig config;
    config.identification = "Trekla,T4428W,SIM0042,2.1";
    velloran::testing::SimulatorPeer sim(config);
    velloran::ui::MemoryProfile profile;
    reg::Store store(dir / "registry.txt");
    // The store must name the simulator's socket before the document takes its first idle step,
    // after which the test expects an instrument to be there.
    doctest::StoreInstrument(store, kTrekmodClsid, sim.server.socketResource());
    op::ScriptedOperator ops;
    op::ScopedOperator useOp(ops);
    {
        // The inner block destroys the document before its folder is removed below, and while the
        // simulator, store and operator it was set up with still exist.
        NoDocumentHost headless;
        CTamrixDoc doc(profile, store, headless);
        doc.SetDocumentsFolder(dir / "Documents");
        doc.SetInstrumentFactory(doctest::ModuleFactory(TREKMOD_MODULE));
        doc.RunFirstIdleStep();
        ASSERT_NE(doc.instrument, nullptr);
        const CLine& line = *doc.channels.GetActiveChannel();
        // Guards the premise: with a real power in the channel, the row could be filled without
        // asking the analyzer and the test would prove nothing.
        ASSERT_EQ(line.sweep.sourcePower, -100.0) << "the set-up sent the power after all";
        // The values are set only after the set-up has run, so the expected rows show the
        // analyzer's state at the time of the readback.
        sim.server.withAnalyzer([](auto& a) {
            a.state().power = -10;
            a.state().ifBandwidth = 1000;
            return 0;
        });
        const ChannelReportTables t = FillChannelSettingsTable(
            line, doc.GetInstrumentId(), "Velloran 0.1", ReadAnalyzerBack(line));
        EXPECT_EQ(Row(t, "Power"), "-10.00 dBm");
        EXPECT_EQ(Row(t, "IFBW"), "1000 Hz");
    }
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
