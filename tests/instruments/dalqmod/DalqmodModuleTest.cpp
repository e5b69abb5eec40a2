#include "instruments/core/IMeas.h"
#include "instruments/core/KnownModules.h"
#include "model/data/Data.h"
#include "platform/clock/Clock.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Creation.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/registry/Store.h"
#include "sim/mnemonic/MnemonicPersonality.h"
#include "sim/vna/Server.h"
#include "tests/sim/mnemonic/MnemonicPeer.h"

#include <gtest/gtest.h>

using namespace velloran;

namespace {

com::ComPtr<IMeas> createDalqmod() {
    com::ComPtr<IMeas> meas;
    const auto clsid = com::parseGuid("{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}");
    EXPECT_TRUE(clsid);
    EXPECT_EQ(com::CoCreateInstance(*clsid, nullptr, com::CLSCTX_INPROC_SERVER, IMeas::iid,
                                    meas.putVoid()),
              com::S_OK)
        << com::lastCreationError();
    return meas;
}

} // namespace

// The module library as the applications use it: created by its CLSID from the build's
// registration, talking to the analyzer on real time.
TEST(DalqmodModule, CreatedByItsClsidAndServingTheAnalyzer) {
    com::CLSID clsid{};
    ASSERT_EQ(com::clsidFromProgId(registry::Store::user(), "Dalqmod.Meas", clsid), com::S_OK);
    EXPECT_EQ(clsid, instruments::DalqmodModuleInfo().clsid);

    sim::Server server(velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM0001 7.74"),
                       std::make_unique<sim::MnemonicPersonality>(), clock::realClock());
    auto meas = createDalqmod();
    ASSERT_TRUE(meas);
    char card[260] = "";
    std::string address = server.hislipResource();
    ASSERT_EQ(meas->SetCardInst(card, address.data()), 0);
    ASSERT_EQ(meas->OpenCardInst(), 0);
    char id[260] = "";
    meas->GetInstrumentId(id);
    EXPECT_EQ(std::string(id), "VELLORAN DalqmodA SIM0001 7.74") << "no line end";
    int points = 0;
    EXPECT_EQ(meas->GetMaxPoints(&points), 0);
    EXPECT_EQ(points, 801);
    EXPECT_EQ(meas->ReadNumPoints(&points), 0);
    EXPECT_EQ(points, 201);
    EXPECT_EQ(meas->IsRT(), 1);
    EXPECT_EQ(meas->HasListMode(), 0);
    EXPECT_EQ(meas->ExternalTrigger(), 3);
}

TEST(DalqmodModule, AnotherAnalyzerIsRefusedWithItsSessionKept) {
    sim::Server server(velloran::testing::mnemonicConfig("VELLORAN Q338 SIM0002 1.0"),
                       std::make_unique<sim::MnemonicPersonality>(), clock::realClock());
    auto meas = createDalqmod();
    ASSERT_TRUE(meas);
    char card[260] = "";
    std::string address = server.hislipResource();
    meas->SetCardInst(card, address.data());
    EXPECT_EQ(meas->OpenCardInst(), 1);
    EXPECT_EQ(meas->OpenCardInst(), 1);
    int points = 0;
    EXPECT_EQ(meas->ReadNumPoints(&points), 0); // the session stays open
    EXPECT_EQ(points, 201);
    int connects = 0;
    for (const auto& e : server.log().entries())
        connects += e.kind == sim::LogEntry::Kind::Connect;
    EXPECT_EQ(connects, 1);
}

// The module asks the operator the program installed, not a copy of its own: with no space
// for a calibration, the program's operator sees the prompt and its Cancel ends the download.
TEST(DalqmodModule, ItsPromptsReachTheProgramsOperator) {
    sim::MnemonicPersonality::Options options;
    options.calSetCapacity = 7;
    auto* mnemonic = new sim::MnemonicPersonality(options);
    sim::Server server(velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM0001 7.74"),
                       std::unique_ptr<sim::Personality>(mnemonic), clock::realClock());
    auto meas = createDalqmod();
    ASSERT_TRUE(meas);
    char card[260] = "";
    std::string address = server.hislipResource();
    ASSERT_EQ(meas->SetCardInst(card, address.data()), 0);
    ASSERT_EQ(meas->OpenCardInst(), 0);
    double f[3] = {1e9, 2e9, 3e9};
    meas->Setup_inst(f, 3, 0);
    meas->SetS11();
    server.withAnalyzer([&](sim::Analyzer&) {
        for (int n = 1; n <= 7; ++n)
            mnemonic->storeCalSet(n);
        return 0;
    });
    CData ed, es, er;
    for (CData* d : {&ed, &es, &er})
        d->SetSize(3, -1);

    op::ScriptedOperator op;
    op::ScopedOperator use(op);
    op.AnswerMessage(op::kAnswerCancel);
    EXPECT_EQ(meas->DownloadCal(&ed, &es, &er), 1);
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "No space for new cal; delete a cal set.");
}
