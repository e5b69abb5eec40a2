#include "instruments/core/Meas.h"

#include "platform/com/ComPtr.h"
#include "tests/instruments/core/MeasCalls.h"
#include "tests/instruments/core/RecordingDriver.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>

using namespace velloran;
using velloran::instruments::MeasModuleInfo;

namespace {

MeasModuleInfo makeInfo(std::vector<int> alwaysZero = {}, bool recallOnlyListed = false) {
    MeasModuleInfo info;
    info.moduleName = "Probe";
    info.models = {"T441", "T442", "T445"};
    info.alwaysZeroSlots = std::move(alwaysZero);
    info.recallOnlyListedCalSets = recallOnlyListed;
    return info;
}

struct Fixture {
    explicit Fixture(const MeasModuleInfo& info) {
        auto d = std::make_unique<RecordingDriver>();
        driver = d.get();
        meas = com::ComPtr<CMeas>::adopt(new CMeas(info, std::move(d)));
    }
    RecordingDriver* driver;
    com::ComPtr<CMeas> meas;
};

} // namespace

// Each slot reaches the driver member of its name, or is answered by CMeas itself.
TEST(Meas, EverySlotForwardsOrAnswersItself) {
    static const MeasModuleInfo info = makeInfo();
    struct Expect {
        int result;
        std::vector<std::string> calls;
    };
    const std::map<int, Expect> own = {
        {7, {0, {}}},
        {8, {1, {"Init"}}}, // opened, but the identification names no model
        {9, {0, {"Init"}}},
        {11, {0, {"Setup_inst"}}},
        {18, {0, {"ClearLabels"}}},
        {22, {0, {"ReadStartFrequency"}}},
        {23, {0, {"ReadNumPoints"}}},
        {24, {0, {"ReadStopFrequency"}}},
        {34, {0, {"SetSessionAddress"}}},
        {35, {0, {"SetSessionAddress"}}},
        {36, {0, {}}},
        {41, {0, {}}},
        {44, {80, {"SetLearnStringLength 17", "SetLearnString"}}},
        {90, {0, {"SetDisplayScale"}}},
    };
    const auto& calls = measCalls();
    ASSERT_EQ(calls.size(), 91u);
    for (const auto& c : calls) {
        Fixture f(info);
        MeasArgs args;
        const int result = c.call(f.meas.get(), args);
        auto it = own.find(c.slot);
        const Expect expected =
            it != own.end() ? it->second : Expect{40 + c.slot, {std::string(c.name)}};
        EXPECT_EQ(result, expected.result) << c.slot << " " << c.name;
        EXPECT_EQ(f.driver->calls, expected.calls) << c.slot << " " << c.name;
    }
}

TEST(Meas, ModuleSpecificAlwaysZeroSlots) {
    static const MeasModuleInfo info = makeInfo({25, 26, 27, 28, 46, 59, 64});
    Fixture f(info);
    MeasArgs args;
    for (const auto& c : measCalls()) {
        const bool forced = c.slot == 25 || c.slot == 26 || c.slot == 27 || c.slot == 28 ||
                            c.slot == 46 || c.slot == 59 || c.slot == 64;
        if (forced) {
            EXPECT_EQ(c.call(f.meas.get(), args), 0) << c.name;
        } else if (c.slot == 29) {
            EXPECT_EQ(c.call(f.meas.get(), args), 40 + 29) << c.name;
        }
    }
}

TEST(Meas, OpenCardInstTestsTheIdentificationInOrder) {
    static const MeasModuleInfo info = makeInfo();
    struct Case {
        const char* identification;
        int initResult;
        int expected;
        bool recognised;
    } cases[] = {
        {"Trekla,T442,12345,A.01", 0, 0, true},
        {"Trekla,T4450,1,1", 0, 0, true},
        {"Trekla,T443,1,1", 0, 1, false},
        {"", 0, 1, false},
        // A session that did not open is a failure even with an identification left over.
        {"Trekla,T441,1,1", 1, 1, false},
    };
    for (const auto& c : cases) {
        Fixture f(info);
        f.driver->identification = c.identification;
        f.driver->initResult = c.initResult;
        EXPECT_EQ(f.meas->OpenCardInst(), c.expected) << c.identification;
        EXPECT_EQ(f.meas->OpenCardInst(), c.expected) << "second call, " << c.identification;
        std::vector<std::string> once = {"Init"};
        if (c.recognised)
            once.push_back("OnModelRecognised");
        std::vector<std::string> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(f.driver->calls, twice) << c.identification;
    }
}

TEST(Meas, AddressesAreKeptToNinetyNineCharacters) {
    static const MeasModuleInfo info = makeInfo();
    Fixture f(info);
    std::string longAddress(150, 'x');
    std::string card = "GPIB0";
    EXPECT_EQ(f.meas->SetCardInst(card.data(), longAddress.data()), 0);
    EXPECT_EQ(f.driver->address, std::string(99, 'x'));
    char cardBack[260], instBack[260];
    std::memset(instBack, '#', sizeof instBack);
    EXPECT_EQ(f.meas->GetCardInst(cardBack, instBack), 0);
    EXPECT_STREQ(cardBack, "GPIB0");
    EXPECT_EQ(std::string(instBack), std::string(99, 'x'));
    EXPECT_EQ(instBack[100], '#');

    EXPECT_EQ(f.meas->SetCardInst(nullptr, nullptr), 0);
    EXPECT_EQ(f.meas->GetCardInst(nullptr, nullptr), 0);
    EXPECT_EQ(f.driver->address, "");

    f.driver->identification = std::string(300, 'i');
    char id[260];
    EXPECT_EQ(f.meas->GetInstrumentId(id), 0);
    EXPECT_EQ(std::strlen(id), 99u);
    EXPECT_EQ(f.meas->GetIdString(nullptr), 0);
}

TEST(Meas, CardIdentifierIsKeptAsAnsiText) {
    static const MeasModuleInfo info = makeInfo();
    Fixture f(info);
    com::BStr clsid("{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    EXPECT_EQ(f.meas->SetCardBSTR(clsid.get()), 0);
    EXPECT_EQ(f.meas->GetCardIdentifier(), "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    EXPECT_EQ(f.meas->SetCardBSTR(nullptr), 0);
    EXPECT_EQ(f.meas->GetCardIdentifier(), "");
}

TEST(Meas, RecallOfOnlyListedCalSets) {
    static const MeasModuleInfo listed = makeInfo({}, true);
    struct Case {
        const char* name;
        int expected;
        std::vector<std::string> calls;
    } cases[] = {
        {"STATE :b", 40 + 76, {"GetCalSetList", "RecallCalSet"}},
        {"b", 40 + 76, {"GetCalSetList", "RecallCalSet"}}, // plain substring search
        {"STATE :c", 1, {"GetCalSetList"}},
    };
    for (const auto& c : cases) {
        Fixture f(listed);
        com::BStr name(c.name);
        EXPECT_EQ(f.meas->RecallCalSet(name.put()), c.expected) << c.name;
        EXPECT_EQ(f.driver->calls, c.calls) << c.name;
    }
    static const MeasModuleInfo plain = makeInfo();
    Fixture f(plain);
    com::BStr name("CAL SET :3");
    EXPECT_EQ(f.meas->RecallCalSet(name.put()), 40 + 76);
    EXPECT_EQ(f.driver->recalled, "CAL SET :3");
}

TEST(Meas, NothingThrowsAcrossTheInterface) {
    static const MeasModuleInfo info = makeInfo();
    for (const char* op : {"MeasStd", "ReadStartFrequency"}) {
        Fixture f(info);
        f.driver->throwIn = op;
        CData d;
        double x = 0;
        const int r =
            std::string(op) == "MeasStd" ? f.meas->MeasStd(&d) : f.meas->ReadStartFrequency(&x);
        EXPECT_EQ(r, std::string(op) == "MeasStd" ? 1 : 0) << op;
    }
}

TEST(Meas, LateBindingNamesAndInterfaces) {
    static const MeasModuleInfo info = makeInfo();
    Fixture f(info);
    const char* names[] = {"SetCardBSTR", "opencardinst", "SweepMode", "GateOn", "Nothing"};
    std::int32_t ids[5];
    EXPECT_EQ(f.meas->GetIDsOfNames(com::kNullGuid, names, 5, 0, ids), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 48);
    EXPECT_EQ(ids[3], -1); // slot 55 is reachable only through the function table
    EXPECT_EQ(ids[4], -1);
    for (std::int32_t dispId : {0, 49, -1, INT32_MAX, INT32_MIN})
        EXPECT_EQ(f.meas->Invoke(dispId, com::kNullGuid, 0, 0, nullptr, nullptr, nullptr, nullptr),
                  com::DISP_E_MEMBERNOTFOUND)
            << dispId;
    EXPECT_EQ(f.meas->Invoke(48, com::kNullGuid, 0, 0, nullptr, nullptr, nullptr, nullptr),
              com::E_NOTIMPL);

    for (const com::IID& iid : {com::IUnknown::iid, com::IDispatch::iid, IMeas::iid}) {
        void* p = nullptr;
        EXPECT_EQ(f.meas->QueryInterface(iid, &p), com::S_OK);
        EXPECT_EQ(p, static_cast<IMeas*>(f.meas.get()));
        static_cast<IMeas*>(p)->Release();
    }
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(f.meas->QueryInterface(com::IClassFactory::iid, &p), com::E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}
