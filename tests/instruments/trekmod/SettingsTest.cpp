// The registry value "AlwaysPresetInstrument" and the module's "TimeOut" preference, read
// through the settings store as another program leaves them.
#include "platform/registry/InstrumentKey.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"

using namespace trektest;
namespace reg = velloran::registry;

TEST(TrekmodSettings, PresetResetsUnlessAlwaysPresetInstrumentIsZero) {
    const Messages full = {"*RST;*OPC?", ":SENS:CORR OFF", "INST 'NA'"};
    const Messages modeOnly = {"INST 'NA'"};
    struct Case {
        const char* label;
        std::function<void(const reg::Store&)> store;
        Messages expected;
    };
    const Case cases[] = {
        {"no key", [](const reg::Store&) {}, full},
        {"key without the value",
         [](const reg::Store& s) { s.setString(reg::kInstrumentKey, "INSTRUMENT ADDRESS", "x"); },
         full},
        {"0",
         [](const reg::Store& s) { s.setDword(reg::kInstrumentKey, "AlwaysPresetInstrument", 0); },
         modeOnly},
        {"1",
         [](const reg::Store& s) { s.setDword(reg::kInstrumentKey, "AlwaysPresetInstrument", 1); },
         full},
        {"7",
         [](const reg::Store& s) { s.setDword(reg::kInstrumentKey, "AlwaysPresetInstrument", 7); },
         full},
        {"text 0, not a DWORD",
         [](const reg::Store& s) {
             s.setString(reg::kInstrumentKey, "AlwaysPresetInstrument", "0");
         },
         full},
    };
    for (const Case& k : cases) {
        TrekmodPeer p;
        k.store(p.store);
        EXPECT_EQ(p.meas->Preset(), 0) << k.label;
        EXPECT_EQ(p.messages(), k.expected) << k.label;
    }
}

TEST(TrekmodSettings, ThePreferenceIsReadAtEachPreset) {
    TrekmodPeer p;
    p.store.setDword(reg::kInstrumentKey, "AlwaysPresetInstrument", 0);
    p.meas->Preset();
    p.store.setDword(reg::kInstrumentKey, "AlwaysPresetInstrument", 1);
    p.meas->Preset();
    EXPECT_EQ(p.messages(), (Messages{"INST 'NA'", "*RST;*OPC?", ":SENS:CORR OFF", "INST 'NA'"}));
}

TEST(TrekmodSettings, TimeOutOfLongTransfersFromTheModulesPreferences) {
    TempDir dir;
    reg::Store store(dir.path() / "registry.txt");
    const reg::Profile profile("Brisdel", "Brisdel Technologies Lumex", store);
    const velloran::trekmod::TrekmodSettings settings(store, profile);
    EXPECT_EQ(settings.TimeOut(100000), 100000) << "nothing stored";
    store.setString("Software\\Brisdel\\Brisdel Technologies Lumex\\Preferences", "TimeOut",
                    "2500");
    EXPECT_EQ(settings.TimeOut(100000), 100000) << "a text is no time-out";
    store.setDword("Software\\Brisdel\\Brisdel Technologies Lumex\\Preferences", "TimeOut", 2500);
    EXPECT_EQ(settings.TimeOut(100000), 2500);
    store.setDword("Software\\Brisdel\\Brisdel Technologies Lumex\\Preferences", "TimeOut",
                   0xFFFFFFFFu);
    EXPECT_EQ(settings.TimeOut(100000), 100000) << "beyond what a time-out can be";
}

// Long transfers run under the preference's time-out and give the session its own back.
TEST(TrekmodSettings, LongTransfersRestoreTheSessionsTimeOut) {
    TrekmodPeer p;
    p.analyzer(threePoints);
    p.profile().writeInt("Preferences", "TimeOut", 4321);
    ASSERT_EQ(p.driver->Session().SetTimeout(1500), 0);
    CData d = makeData({{0.5, 0}, {0.25, 0}, {0, 0}});
    EXPECT_EQ(p.meas->DownloadData(&d), 0);
    EXPECT_EQ(p.driver->Session().GetTimeout(), 1500);
    EXPECT_EQ(p.meas->DownloadCal(&d, &d, &d), 0);
    EXPECT_EQ(p.driver->Session().GetTimeout(), 1500);
    EXPECT_EQ(p.meas->TriggerSweep(), 0);
    EXPECT_EQ(p.driver->Session().GetTimeout(), 1500);
    auto t = std::array<CData, 12>{};
    for (CData& x : t)
        x = makeData({{0, 0}, {1, 0}, {0, 0}});
    EXPECT_EQ(p.meas->DownloadTwoPortCal(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7],
                                         &t[8], &t[9], &t[10], &t[11]),
              0);
    EXPECT_EQ(p.driver->Session().GetTimeout(), 1500);
}
