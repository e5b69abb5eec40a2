// The module list and the name map as enumeration builds them from the modules' memory.
#include "tests/usbcal/UsbcalPeer.h"

using namespace usbcaltest;

namespace {

TEST(Enumeration, ProtocolLevelsOfPluggedModules) {
    struct Case {
        int gen;
        std::uint16_t revision;
        int level;
    };
    // Two pairs sit on either side of a step: generation 2 goes from level 1 to 2 between 0x0102
    // and 0x0103, generation 3 from level 2 to 3 between 0x0050 and 0x0051.
    const std::vector<Case> cases = {
        {1, 0x0300, 1}, {2, 0x0102, 1}, {2, 0x0103, 2}, {3, 0x0050, 2}, {3, 0x0051, 3}};
    UsbcalPeer p;
    for (const Case& c : cases) {
        Identity id = generation(c.gen, c.revision, c.level);
        // Each module needs its own serial, or the name map would keep one entry for several. The
        // revision is written in decimal: generation 2 with 0x0102 becomes G2R258.
        id.serial = "G" + std::to_string(c.gen) + "R" + std::to_string(c.revision);
        p.plug(id);
    }
    p.start();
    ASSERT_EQ(GetModuleCount(), static_cast<int>(cases.size()));
    // The order of the list is not assumed, so the levels read by index are compared as a
    // multiset, which also counts repeats: 1, 1, 2, 2, 3. The lookup by name below then ties each
    // level to its module.
    std::multiset<int> levels, expected;
    for (int i = 0; i < GetModuleCount(); ++i) {
        // No module has level 99, so a call that reports success without writing the level is
        // caught.
        unsigned short level = 99;
        EXPECT_EQ(GetModuleAPIRevision(&level, i), 0);
        levels.insert(level);
    }
    for (const Case& c : cases) {
        expected.insert(c.level);
        const std::string serial = "G" + std::to_string(c.gen) + "R" + std::to_string(c.revision);
        unsigned short level = 99;
        EXPECT_EQ(GetAPIRevisionFromNamedModule("VX4420", serial.c_str(), &level), 0) << serial;
        EXPECT_EQ(level, c.level) << serial;
    }
    EXPECT_EQ(levels, expected);
}

TEST(Enumeration, ModuleOfAnotherMakerIsNotListed) {
    UsbcalPeer p;
    Identity other = levelTwo();
    // Only the vendor differs from the second module, so nothing else can be the reason for
    // leaving this one out.
    other.vendor = 0x1234;
    p.plug(other);
    p.plug(levelTwo());
    p.start();
    EXPECT_EQ(GetModuleCount(), 1);
}

struct NameCase {
    const char* name;   // the 20 bytes at 240, NUL-terminated (or null: erased)
    const char* serial; // the 12 bytes at 100 (or null: erased)
    const char* model;  // registered under, or null: not registered
    const char* registeredSerial;
};

class IdentityFields : public ::testing::TestWithParam<NameCase> {};

TEST_P(IdentityFields, NameAndSerialGiveTheNameMapEntry) {
    const NameCase& c = GetParam();
    UsbcalPeer p;
    auto* m = p.plug(levelTwo());
    if (c.name) {
        Bytes field(20, 0);
        // The copy stops at the field's size. A shorter name keeps zeros behind it, while one of
        // 20 characters fills the field and leaves no NUL.
        std::copy_n(c.name, std::min<std::size_t>(20, std::strlen(c.name)), field.begin());
        m->setMemory(240, field);
    } else {
        m->setMemory(240, Bytes(20, 0xFF));
    }
    if (c.serial) {
        Bytes field(12, 0);
        std::copy_n(c.serial, std::min<std::size_t>(12, std::strlen(c.serial)), field.begin());
        m->setMemory(100, field);
    } else {
        m->setMemory(100, Bytes(12, 0xFF));
    }
    p.start();
    ASSERT_EQ(GetModuleCount(), 1) << "listed whatever its fields hold";
    if (c.model) {
        EXPECT_EQ(GetIndexOfNamedModule(c.model, c.registeredSerial), 0);
    } else {
        // A module without a map entry is still in the list, but looking it up by name gives -1.
        EXPECT_EQ(GetIndexOfNamedModule(c.name ? c.name : "", c.serial ? c.serial : ""), -1);
        EXPECT_EQ(m->switchState(), 0) << "no default state applied";
    }
}

// A name ends at its first comma, so "VX4420,Cal Module" is registered as "VX4420". With nothing
// in front of the comma, as in ",Lead", the name stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentityFields,
    ::testing::Values(
        NameCase{"VX4420,Cal Module", "SN000001", "VX4420", "SN000001"},
        NameCase{",Lead", "SN7", ",Lead", "SN7"}, NameCase{"Plain", "SN7", "Plain", "SN7"},
        // 20 name bytes without NUL: 19 are taken; 12 serial bytes: 11.
        NameCase{"ABCDEFGHIJKLMNOPQRST", "123456789012", "ABCDEFGHIJKLMNOPQRS", "12345678901"},
        NameCase{nullptr, "SN7", nullptr, nullptr}, NameCase{"Plain", nullptr, nullptr, nullptr}));

TEST(Enumeration, NamesAreConvertedFromTheAnsiCodePage) {
    UsbcalPeer p;
    Identity id = levelTwo();
    // The byte E4 followed by "l" is not valid UTF-8, so the name survives only if it is read as
    // single-byte text. The lookup with the same byte must find it, and the one with a plain "a"
    // must not.
    id.model = "K\xE4lte";
    p.plug(id);
    p.start();
    EXPECT_EQ(GetIndexOfNamedModule("K\xE4lte", "SN000001"), 0);
    EXPECT_EQ(GetIndexOfNamedModule("Kalte", "SN000001"), -1);
}

TEST(Enumeration, TwoModulesOfOneNameMapToTheOneListedLater) {
    UsbcalPeer p;
    p.plug(levelTwo());
    p.plug(levelThree());
    p.start();
    ASSERT_EQ(GetModuleCount(), 2);
    // Both identities carry the same model and serial, and the map holds one index per name: the
    // entry for index 1 replaces the one for index 0.
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "SN000001"), 1);
}

TEST(Enumeration, TheDefaultStateIsReadFromTheAddressStoredAt440) {
    UsbcalPeer p;
    Identity id = levelTwo();
    id.defaultStateAt = 0x5432;
    id.defaultState = 0xBEEF;
    auto* m = p.plug(id);
    // What lies at 440 itself is the pointer's bytes, not a state.
    p.start();
    // Had the bytes at 440 been taken for the state itself, the switches would show the stored
    // address 0x5432 and not 0xBEEF.
    EXPECT_EQ(m->switchState(), 0xBEEF);
    unsigned short state = 0;
    EXPECT_EQ(GetState(&state, 0, 0), 0);
    EXPECT_EQ(state, 0xBEEF);
}

TEST(Enumeration, ALevelOneModuleGetsItsDefaultStateInTheRequestValue) {
    UsbcalPeer p;
    Identity id = levelOne();
    id.defaultState = 0x0102;
    auto* m = p.plug(id);
    p.start();
    EXPECT_EQ(m->switchState(), 0x0102);
    const auto r = vendorRequests(*m);
    ASSERT_FALSE(r.empty());
    // The state travels in the value field with length 0, so the request has no data stage. It is
    // also the last request, sent after the identity has been read.
    EXPECT_EQ(r.back(), (Request{0x40, 1, 0x0102, 0, 0}));
}

TEST(Enumeration, ARefusedDefaultStateLeavesTheModuleListedAndNamed) {
    UsbcalPeer p;
    auto* m = p.plug(levelTwo());
    // Request 1 is the one that sets the switches. Refusing it leaves the reads of name and serial
    // untouched, so only the default state is lost.
    m->refuseNext(1);
    p.start();
    EXPECT_EQ(GetModuleCount(), 1);
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "SN000001"), 0);
    EXPECT_EQ(m->switchState(), 0);
}

TEST(Enumeration, AModuleWhoseIdentityCannotBeReadIsListedWithoutAName) {
    UsbcalPeer p;
    auto* m = p.plug(levelTwo());
    m->refuseNext(2); // the first chunk of the name
    p.start();
    EXPECT_EQ(GetModuleCount(), 1);
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "SN000001"), -1);
}

TEST(Enumeration, TheListHoldsAtMost127Modules) {
    UsbcalPeer p;
    // One module more than the list takes, so that the limit itself is reached.
    for (int i = 0; i < 128; ++i) {
        Identity id = levelTwo();
        id.memoryBytes = 8192;
        // The address of the default state has to lie inside the module's memory: 0x1000 is 4096,
        // within the 8192 bytes set above.
        id.defaultStateAt = 0x1000;
        id.serial = "N" + std::to_string(i);
        p.plug(id);
    }
    p.start();
    EXPECT_EQ(GetModuleCount(), 127);
    unsigned char byte = 0;
    // With 127 modules the last valid index is 126; 127 is the first one past the end and is
    // answered with 1.
    EXPECT_EQ(ReadModuleData(&byte, 126, 1, 0), 0);
    EXPECT_EQ(ReadModuleData(&byte, 127, 1, 0), 1);
}

} // namespace
