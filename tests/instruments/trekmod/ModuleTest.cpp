// The Trekmod module library as the applications use it: registered by the build, created
// by its CLSID, driving the simulated analyzer on the real clock.
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Creation.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"

#include <thread>

using namespace trektest;
namespace com = velloran::com;
using velloran::registry::Store;

namespace {

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

com::ComPtr<IMeas> createTrekmod() {
    com::ComPtr<IMeas> meas;
    EXPECT_EQ(com::CoCreateInstance(*com::parseGuid(kTrekmodClsid), nullptr,
                                    com::CLSCTX_INPROC_SERVER, IMeas::iid, meas.putVoid()),
              com::S_OK)
        << com::lastCreationError();
    return meas;
}

} // namespace

TEST(TrekmodModule, RegisteredWithItsProgIdsAndCategory) {
    const com::CLSID clsid = *com::parseGuid(kTrekmodClsid);
    for (const char* progId : {"Trekmod.Meas", "Trekmod.Meas.1"}) {
        com::CLSID found{};
        ASSERT_EQ(com::clsidFromProgId(Store::user(), progId, found), com::S_OK) << progId;
        EXPECT_EQ(found, clsid) << progId;
    }
    const auto analyzers = com::classesInCategory(
        Store::user(), com::makeGuid("{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}"));
    EXPECT_NE(std::find(analyzers.begin(), analyzers.end(), clsid), analyzers.end());
    std::string text;
    EXPECT_EQ(Store::user().getString(com::classKey(clsid), "", text),
              velloran::registry::Status::Ok);
    EXPECT_EQ(text, "Trekla over LAN.");
    EXPECT_EQ(Store::user().getString(com::classKey(clsid) + "\\InprocServer32", "", text),
              velloran::registry::Status::Ok);
    EXPECT_EQ(text, TREKMOD_MODULE);
}

TEST(TrekmodModule, CreatedByItsClsidMeasuresTheSlab) {
    velloran::testing::SimulatorPeer sim(slabAnalyzer());
    auto meas = createTrekmod();
    ASSERT_TRUE(meas);
    char card[260] = "";
    std::string address = sim.server.socketResource();
    ASSERT_EQ(meas->SetCardInst(card, address.data()), 0);
    // The applications open on a worker thread while their user interface waits.
    int opened = -1;
    std::thread worker([&] { opened = meas->OpenCardInst(); });
    worker.join();
    ASSERT_EQ(opened, 0);
    char id[260] = {};
    EXPECT_EQ(meas->GetInstrumentId(id), 0);
    EXPECT_STREQ(id, "Trekla,T4428W,SIM0001,1.0") << "no line end";
    int ports = 0;
    EXPECT_EQ(meas->GetPortCount(&ports), 0);
    EXPECT_EQ(ports, 2);
    EXPECT_EQ(meas->IsRT(), 1);
    sim.server.withAnalyzer(threePoints);

    EXPECT_EQ(meas->SetS11(), 0);
    CData d = sentinel(3);
    EXPECT_EQ(meas->MeasStd(&d), 0);
    expectPoints(d, rawS11(), 1e-12);

    meas = {};
    sim.server.waitUntilIdle();
    const auto messages = sim.server.log().messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "DIAG:SPM ON");
}

TEST(TrekmodModule, CreatedFromTheLibraryWithoutRegistration) {
    com::ComPtr<IMeas> meas;
    ASSERT_EQ(com::createInstanceFromLibrary(TREKMOD_MODULE, *com::parseGuid(kTrekmodClsid),
                                             nullptr, IMeas::iid, meas.putVoid()),
              com::S_OK)
        << com::lastCreationError();
    char mode[12] = {};
    EXPECT_EQ(meas->SweepMode(mode), 0);
    EXPECT_STREQ(mode, "LinMode");
    com::ComPtr<IMeas> other;
    EXPECT_NE(com::createInstanceFromLibrary(
                  TREKMOD_MODULE, *com::parseGuid("{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}"),
                  nullptr, IMeas::iid, other.putVoid()),
              com::S_OK)
        << "the library serves only its own class";
}
