// The arch document's own commands against a host that records what it was asked: Define
// Measurement opens the sheet on the page it last closed on, and an analyzer that cannot be
// opened leaves no port count of the one before.

#include "ArchDocumentFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using archdoctest::DocumentFixture;

struct SheetHost : archdoctest::ChartHost {
    std::vector<int> pages; // the page argument of each Define Measurement
    bool ShowSetupSheet(CArch&, int page) override {
        pages.push_back(page);
        return true;
    }
};

TEST(ArchDocumentCommands, DefineMeasurementOpensOnTheLastPage) {
    DocumentFixture f;
    SheetHost host;
    f.doc->SetHost(&host);
    f.doc->channels.GetActiveChannel()->m_lastSetupPage = 1;
    f.doc->OnDefineMeasurement();
    // -1 asks the sheet for the page it closed on; the page itself would count one more for an
    // analyzer with more than two ports.
    EXPECT_EQ(host.pages, std::vector<int>{-1});
    EXPECT_TRUE(f.doc->IsModified());
    f.doc->SetHost(nullptr);
}

TEST(ArchDocumentCommands, AFailedConnectionForgetsThePortCount) {
    DocumentFixture f;
    f.doc->portCount = 4; // the analyzer connected before
    f.doc->cardClsid = "{00000000-0000-0000-0000-000000000000}";
    f.doc->instrumentClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
    f.doc->instrumentAddress = "TCPIP0::127.0.0.1::1::SOCKET";
    f.doc->SetInstrumentFactory([](const std::string&) -> IMeas* { return nullptr; });
    EXPECT_FALSE(f.doc->ConnectInstrument());
    EXPECT_EQ(f.doc->instrument, nullptr);
    EXPECT_EQ(f.doc->portCount, 0);
}

} // namespace
