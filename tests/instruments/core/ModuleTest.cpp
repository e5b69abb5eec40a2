#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Creation.h"
#include "platform/registry/InstrumentKey.h"
#include "tests/instruments/core/MeasCalls.h"
#include "tests/instruments/core/testmodule/Probe.h"
#include "tests/platform/registry/TempDir.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>

using namespace velloran;
using registry::Store;

namespace {

// The application's way: the CLSID text stored under the shared Instrument key,
// turned into a CLSID, the object created in process and queried for IMeas.
com::ComPtr<IMeas> createFromInstrumentKey(const Store& settings) {
    std::string text;
    if (settings.getString(registry::kInstrumentKey, registry::instrument::kInstrumentClsid,
                           text) != registry::Status::Ok)
        return {};
    auto clsid = com::parseGuid(text);
    if (!clsid)
        return {};
    com::ComPtr<IMeas> meas;
    com::CoCreateInstance(*clsid, nullptr, com::CLSCTX_INPROC_SERVER, IMeas::iid, meas.putVoid());
    return meas;
}

com::ComPtr<IMeas> create() {
    com::ComPtr<IMeas> meas;
    EXPECT_EQ(com::CoCreateInstance(*com::parseGuid(kTestMeasClsidText), nullptr,
                                    com::CLSCTX_INPROC_SERVER, IMeas::iid, meas.putVoid()),
              com::S_OK)
        << com::lastCreationError();
    return meas;
}

} // namespace

TEST(InstrumentModule, CreatedByTheClsidTextOfTheInstrumentKey) {
    TempDir dir;
    Store settings(dir.path() / "registry.txt");
    ASSERT_EQ(settings.setString(registry::kInstrumentKey, registry::instrument::kInstrumentClsid,
                                 kTestMeasClsidText),
              registry::Status::Ok);
    auto meas = createFromInstrumentKey(settings);
    ASSERT_TRUE(meas) << com::lastCreationError();
    EXPECT_TRUE(meas.as<IMeasProbe>());

    // The build registered the module with its ProgIDs and category.
    com::CLSID clsid{};
    ASSERT_EQ(com::clsidFromProgId(Store::user(), "VelloranTestMeas.Meas", clsid), com::S_OK);
    EXPECT_EQ(com::toString(clsid), kTestMeasClsidText);
    ASSERT_EQ(com::clsidFromProgId(Store::user(), "VelloranTestMeas.Meas.1", clsid), com::S_OK);
    EXPECT_EQ(com::toString(clsid), kTestMeasClsidText);
    auto analyzers = com::classesInCategory(
        Store::user(), com::makeGuid("{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}"));
    EXPECT_NE(std::find(analyzers.begin(), analyzers.end(), clsid), analyzers.end());
    std::string threading;
    EXPECT_EQ(Store::user().getString(com::classKey(clsid) + "\\InprocServer32", "ThreadingModel",
                                      threading),
              registry::Status::Ok);
    EXPECT_EQ(threading, "Apartment");
}

// Without a served operation every slot answers its fixed value, opens no
// session (except Init and OpenCardInst, which try) and writes nothing back
// (except the operations that copy the module's own state).
TEST(InstrumentModule, EverySlotAnswersWithoutTraffic) {
    const std::map<int, int> answers = {
        {7, 0},  {8, 1},  {9, 1},  {10, 1}, {11, 0}, {12, 1}, {13, 1}, {14, 0}, {15, 0}, {16, 0},
        {17, 0}, {18, 0}, {19, 1}, {20, 0}, {21, 1}, {22, 0}, {23, 0}, {24, 0}, {25, 1}, {26, 1},
        {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {32, 1}, {33, 1}, {34, 0}, {35, 0}, {36, 0},
        {37, 1}, {38, 1}, {39, 0}, {40, 0}, {41, 0}, {42, 0}, {43, 1}, {44, 0}, {45, 0}, {46, 1},
        {47, 1}, {48, 1}, {49, 1}, {50, 1}, {51, 3}, {52, 1}, {53, 1}, {54, 1}, {55, 1}, {56, 1},
        {57, 1}, {58, 1}, {59, 1}, {60, 1}, {61, 1}, {62, 1}, {63, 1}, {64, 1}, {65, 1}, {66, 1},
        {67, 1}, {68, 1}, {69, 1}, {70, 1}, {71, 1}, {72, 1}, {73, 1}, {74, 1}, {75, 1}, {76, 1},
        {77, 1}, {78, 1}, {79, 1}, {80, 1}, {81, 1}, {82, 1}, {83, 1}, {84, 1}, {85, 1}, {86, 1},
        {87, 1}, {88, 1}, {89, 1}, {90, 0}, {91, 1}, {92, 1}, {93, 1}, {94, 0}, {95, 0}, {96, 1},
        {97, 0},
    };
    ASSERT_EQ(answers.size(), 91u);
    for (const auto& c : measCalls()) {
        auto meas = create();
        ASSERT_TRUE(meas);
        auto probe = meas.as<IMeasProbe>();
        ASSERT_TRUE(probe);
        MeasArgs args;
        EXPECT_EQ(c.call(meas.get(), args), answers.at(c.slot)) << c.slot << " " << c.name;

        const bool opens = c.slot == 8 || c.slot == 9;
        EXPECT_EQ(probe->InitCalls(), opens ? 1 : 0) << c.name;
        EXPECT_EQ(probe->SessionOpens(), 0) << c.name;
        EXPECT_TRUE(args.dataUntouched()) << c.name;
        EXPECT_EQ(args.number, MeasArgs::kSentinel) << c.name;
        EXPECT_EQ(args.number2, MeasArgs::kSentinel) << c.name;
        EXPECT_EQ(args.integer, c.slot == 95 ? 2 : MeasArgs::kIntSentinel) << c.name;
        EXPECT_STREQ(args.mode, "unchanged") << c.name;
        EXPECT_STREQ(args.oldFormat, "unchanged") << c.name;
        EXPECT_EQ(args.bytes, 17) << c.name;
        EXPECT_EQ(args.list.ansi(), "old list") << c.name;
        // The identification copies give the (empty) identification of an unopened session.
        EXPECT_STREQ(args.id, c.slot == 36 || c.slot == 41 ? "" : "unchanged") << c.name;
        // GetCardInst copies back the (empty) addresses of a fresh object.
        EXPECT_STREQ(args.inst, c.slot == 35 ? "" : "TCPIP0::127.0.0.1::5025::SOCKET") << c.name;
        EXPECT_STREQ(probe->SessionAddress(), c.slot == 34 ? "TCPIP0::127.0.0.1::5025::SOCKET" : "")
            << c.name;
    }
}

TEST(InstrumentModule, FailedOpenIsTriedAgainAndNeverReportedAsSuccess) {
    auto meas = create();
    ASSERT_TRUE(meas);
    auto probe = meas.as<IMeasProbe>();
    char card[260] = "", bad[260] = "TCPIP0::127.0.0.1::1::SOCKET";
    ASSERT_EQ(meas->SetCardInst(card, bad), 0);
    EXPECT_EQ(meas->OpenCardInst(), 1);
    EXPECT_EQ(meas->Init(), 1);
    EXPECT_EQ(meas->OpenCardInst(), 1);
    EXPECT_EQ(probe->InitCalls(), 3);
    EXPECT_EQ(probe->SessionOpens(), 0);

    char good[260];
    std::strcpy(good, kProbeGoodAddress);
    ASSERT_EQ(meas->SetCardInst(card, good), 0);
    EXPECT_EQ(meas->OpenCardInst(), 0);
    EXPECT_EQ(meas->OpenCardInst(), 0);
    EXPECT_EQ(probe->SessionOpens(), 1);
    char id[260];
    EXPECT_EQ(meas->GetInstrumentId(id), 0);
    EXPECT_STREQ(id, kProbeIdentification);
    char cardBack[260], instBack[260];
    EXPECT_EQ(meas->GetCardInst(cardBack, instBack), 0);
    EXPECT_STREQ(instBack, kProbeGoodAddress);
}

TEST(InstrumentModule, UnloadableOnlyWithoutObjects) {
    char resolved[PATH_MAX];
    ASSERT_NE(::realpath(TEST_MEAS_MODULE, resolved), nullptr);
    auto meas = create();
    ASSERT_TRUE(meas);
    void* handle = ::dlopen(resolved, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<com::DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), com::S_FALSE);
    meas.reset();
    EXPECT_EQ(canUnload(), com::S_OK);
    // Nothing but the entry points is exported.
    EXPECT_EQ(::dlsym(handle, "_ZN5CMeas6CreateERKN8velloran3com4GuidEPPv"), nullptr);
    ::dlclose(handle);
}
