// Switch state, revision block, sensors, LEDs and heater: the requests sent and the decoding.
#include "tests/usbcal/UsbcalPeer.h"

#include <cmath>
#include <cwchar>

using namespace usbcaltest;

namespace {

// Calls the operations on a simulated module and checks both ends: the status and decoded outputs
// the caller gets, and the vendor requests and data bytes the module received. Started plugs the
// module in, starts the peer and clears the log, so only the tested call's traffic is compared.
// For queries the test first sets the raw bytes on the module; for failures it picks a module of
// too low a level or arms a refusal with refuseNext.
struct Started {
    explicit Started(Identity id) {
        m = p.plug(std::move(id));
        p.start();
        m->clearLog();
    }
    UsbcalPeer p;
    sim::CalibrationModule* m;
};

TEST(SwitchState, LevelOneSendsTheStateInTheValueCutTo16Bits) {
    Started s(levelOne());
    // 0x10001 cut to 16 bits is 1. It travels in the request's value, with no data bytes.
    EXPECT_EQ(SetState(0x10001, 0, 0), 0);
    EXPECT_EQ(vendorRequests(*s.m), (std::vector<Request>{{0x40, 1, 1, 0, 0}}));
    EXPECT_EQ(s.m->switchState(), 1);
    unsigned short state = 77;
    // Level one cannot report its state: the call gives 512 and leaves the caller's 77 alone.
    EXPECT_EQ(GetState(&state, 0, 0), 512);
    EXPECT_EQ(state, 77);
}

TEST(SwitchState, LevelTwoSendsTheStateAsTwoDataBytes) {
    Started s(levelTwo());
    EXPECT_EQ(SetState(0x1234, 0, 0), 0);
    EXPECT_EQ(vendorRequests(*s.m), (std::vector<Request>{{0x41, 1, 0, 0, 2}}));
    // Low byte first: 0x1234 goes out as 0x34, 0x12, while the request's value stays 0.
    EXPECT_EQ(s.m->requestData().back(), (Bytes{0x34, 0x12}));
    unsigned short state = 0;
    EXPECT_EQ(GetState(&state, 0, 0), 0);
    EXPECT_EQ(state, 0x1234);
}

// The firmware block's BCD revisions as texts.
struct BcdCase {
    // b1 and b2 make the first revision text, b3 and b4 the second, each pair joined by a dot.
    std::uint8_t b1, b2, b3, b4;
    const wchar_t* first;
    const wchar_t* second;
};

class FirmwareRevision : public ::testing::TestWithParam<BcdCase> {};

TEST_P(FirmwareRevision, RevisionsAreBcdAndTextsEndAtTheirNul) {
    const BcdCase& c = GetParam();
    Started s(levelTwo());
    // 26 bytes: the revisions in 1 to 4, the first text from 5 and the second from 17. The x bytes
    // after the first NUL would show up in the text if decoding ran past it. 0xE9 must widen to
    // U+00E9, so bytes are taken as unsigned.
    Bytes block = {0,   c.b1, c.b2, c.b3, c.b4, 'M', 'a', 'i', 'n',  0, 'x', 'x', 'x',
                   'x', 'x',  'x',  'x',  'B',  'o', 'o', 't', 0xE9, 0, 0,   0,   0};
    s.m->setFirmwareBlock(block);
    VexlinkString r1{}, r2{}, t1{}, t2{};
    ASSERT_EQ(GetModuleFirmwareRevision(&r1, &r2, &t1, &t2, 0), 0);
    EXPECT_STREQ(r1.text, c.first);
    EXPECT_STREQ(r2.text, c.second);
    EXPECT_STREQ(t1.text, L"Main");
    EXPECT_STREQ(t2.text, L"Boot\u00E9");
    EXPECT_EQ(vendorRequests(*s.m), (std::vector<Request>{{0xC1, 16, 0, 0, 26}}));
}

// Each byte becomes high nibble * 10 + low nibble, with at least two digits: 0x09 gives 09, 0xFF
// gives 15 * 10 + 15 = 165, and 0x1F gives 10 + 15 = 25.
INSTANTIATE_TEST_SUITE_P(Cases, FirmwareRevision,
                         ::testing::Values(BcdCase{0x01, 0x25, 0x10, 0x07, L"01.25", L"10.07"},
                                           BcdCase{0x12, 0x34, 0x00, 0x00, L"12.34", L"00.00"},
                                           BcdCase{0x99, 0x09, 0x90, 0x01, L"99.09", L"90.01"},
                                           // Not BCD: the nibbles still count as tens and units.
                                           BcdCase{0x0A, 0xFF, 0xA0, 0x1F, L"10.165", L"100.25"}));

TEST(FirmwareRevisionText, ATextWithoutNulEndsAtTheBlock) {
    Started s(levelTwo());
    // With no NUL anywhere, the first text does not stop where the second begins at byte 17; it
    // runs on to the end of the block.
    Bytes block(26, 'Z');
    block[0] = 0;
    for (int i = 1; i <= 4; ++i)
        block[static_cast<std::size_t>(i)] = 0x11;
    s.m->setFirmwareBlock(block);
    VexlinkString r1{}, r2{}, t1{}, t2{};
    ASSERT_EQ(GetModuleFirmwareRevision(&r1, &r2, &t1, &t2, 0), 0);
    EXPECT_EQ(std::wcslen(t1.text), 21u) << "bytes 5 to 25";
    EXPECT_EQ(std::wcslen(t2.text), 9u) << "bytes 17 to 25";
}

// Big-endian single-precision values: the bits computed by hand from sign, exponent and
// mantissa (25 = 1.5625 * 2^4: exponent 131, mantissa 0x480000).
struct FloatCase {
    // Another example is 0xBFC00000: sign 1, exponent 127, mantissa 0x400000, which makes -1.5 *
    // 2^0.
    std::uint32_t bits;
    float value;
};

class Climate : public ::testing::TestWithParam<std::pair<FloatCase, FloatCase>> {};

TEST_P(Climate, TemperatureAndHumidityAreBigEndianFloats) {
    const auto& [t, h] = GetParam();
    Started s(levelTwo());
    s.m->setClimate(t.bits, h.bits);
    // No case expects -1, so an output that was never written fails the comparison.
    float temperature = -1, humidity = -1;
    ASSERT_EQ(GetModuleTemperatureAndHumidity(&temperature, &humidity, 0), 0);
    EXPECT_FLOAT_EQ(temperature, t.value);
    EXPECT_FLOAT_EQ(humidity, h.value);
    EXPECT_EQ(vendorRequests(*s.m), (std::vector<Request>{{0xC1, 18, 0, 0, 8}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Climate,
    ::testing::Values(std::pair{FloatCase{0x41C80000, 25.0f}, FloatCase{0x42480000, 50.0f}},
                      std::pair{FloatCase{0xBFC00000, -1.5f}, FloatCase{0x3F800000, 1.0f}},
                      std::pair{FloatCase{0x00000000, 0.0f}, FloatCase{0x42C80000, 100.0f}}));

TEST(Sensors, MicrocircuitTemperatureAndConditionOnLevelThree) {
    Started s(levelThree());
    s.m->setMicrocircuit(0x42340000, 0x5A); // 45.0
    float t = -1;
    unsigned char condition = 0;
    EXPECT_EQ(GetModuleMicrocircuitTemperature(&t, 0), 0);
    EXPECT_FLOAT_EQ(t, 45.0f);
    EXPECT_EQ(GetModuleMicrocircuitTempCondition(&condition, 0), 0);
    EXPECT_EQ(condition, 0x5A);
    // The two queries differ in more than their code: the temperature has index 1 and four bytes,
    // the condition value 1 and one byte.
    EXPECT_EQ(vendorRequests(*s.m),
              (std::vector<Request>{{0xC1, 48, 0, 1, 4}, {0xC1, 49, 1, 0, 1}}));
}

TEST(Heater, OnIsSentAsZeroAndReadBackFromZero) {
    struct Case {
        int on;
        std::uint8_t sent;
    };
    Started s(levelThree());
    // Only the low byte of the argument counts, and it is sent inverted: 256 has a low byte of 0,
    // so it means off and sends 1; 0x1FF has 0xFF, so it means on and sends 0.
    for (const Case c : {Case{1, 0}, Case{0, 1}, Case{256, 1}, Case{0x1FF, 0}}) {
        s.m->clearLog();
        EXPECT_EQ(SetModuleHeaterState(c.on, 0), 0);
        EXPECT_EQ(vendorRequests(*s.m), (std::vector<Request>{{0x41, 49, 0, 0, 1}}));
        EXPECT_EQ(s.m->requestData().back(), Bytes{c.sent}) << c.on;
        // Neither 0 nor 1, so the query must have written the output.
        unsigned char on = 9;
        EXPECT_EQ(GetModuleHeaterState(&on, 0), 0);
        EXPECT_EQ(on, c.sent == 0 ? 1 : 0) << c.on;
    }
}

TEST(Heater, ARefusedQueryReportsEightAndLeavesTheOutputOne) {
    Started s(levelThree());
    s.m->setHeaterByte(7);
    s.m->refuseNext(49);
    unsigned char on = 9;
    // The output goes from 9 to 1 although the query failed, so callers have to look at the status
    // first. On a module of too low a level the same call gives 0 instead.
    EXPECT_EQ(GetModuleHeaterState(&on, 0), 8);
    EXPECT_EQ(on, 1);
}

TEST(Leds, ColourAndBlinkEncodings) {
    Started s(levelTwo());
    EXPECT_EQ(SetModuleLEDBrightnessRGB(2, 10, 20, 30, 0), 0);
    EXPECT_EQ(SetModuleLEDBlinkState(3, 1, 500, 0), 0);
    // Both settings use code 17; value 1 selects the colour and 2 the blinking, and index is the
    // LED. The period goes low byte first: 500 is 0x01F4, sent as 0xF4, 0x01.
    EXPECT_EQ(vendorRequests(*s.m),
              (std::vector<Request>{{0x41, 17, 1, 2, 3}, {0x41, 17, 2, 3, 3}}));
    EXPECT_EQ(s.m->requestData()[0], (Bytes{10, 20, 30}));
    EXPECT_EQ(s.m->requestData()[1], (Bytes{1, 0xF4, 0x01}));
    EXPECT_EQ(s.m->led(3).period, 500);

    // Red, green, blue, blink flag, period. The flag 9 is there to show that the query reduces it
    // to 1.
    s.m->setLed(7, {1, 2, 3, 9, 0x1234});
    unsigned char r = 0, g = 0, b = 0, on = 0;
    unsigned short period = 0;
    EXPECT_EQ(GetModuleLEDBrightnessRGB(0x107, &r, &g, &b, 0), 0) << "LED number cut to 8 bits";
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(GetModuleLEDBlinkState(7, &on, &period, 0), 0);
    EXPECT_EQ(on, 1) << "any nonzero flag is blinking";
    EXPECT_EQ(period, 0x1234);
    // Both arguments are cut: 0x100 has a low byte of 0 and turns blinking off, and 0x12345 keeps
    // its low 16 bits, 0x2345.
    EXPECT_EQ(SetModuleLEDBlinkState(7, 0x100, 0x12345, 0), 0);
    EXPECT_EQ(s.m->led(7).blinking, 0) << "only the low byte of on counts";
    EXPECT_EQ(s.m->led(7).period, 0x2345);
}

// The status of each operation on a module whose level is too low: 512, and nothing sent.
struct LevelCase {
    const char* name;
    // The level of the module the call is tried on, one below the lowest that serves it.
    int level;
    std::function<int()> call;
};

TEST(StatusCodes, OperationsAboveTheModulesLevelReturn512WithoutTraffic) {
    unsigned char byte = 0;
    unsigned short word = 0;
    float f = 0;
    VexlinkString str{};
    // The lambdas hold references to the locals above and name the module only by index 0, so they
    // act on whichever Started is alive when they run.
    const std::vector<LevelCase> cases = {
        {"GetState", 1, [&] { return GetState(&word, 0, 0); }},
        {"Firmware", 1, [&] { return GetModuleFirmwareRevision(&str, &str, &str, &str, 0); }},
        {"Climate", 1, [&] { return GetModuleTemperatureAndHumidity(&f, &f, 0); }},
        {"LedColour", 1, [&] { return GetModuleLEDBrightnessRGB(0, &byte, &byte, &byte, 0); }},
        {"LedSet", 1, [&] { return SetModuleLEDBrightnessRGB(0, 1, 1, 1, 0); }},
        {"Blink", 1, [&] { return GetModuleLEDBlinkState(0, &byte, &word, 0); }},
        {"BlinkSet", 1, [&] { return SetModuleLEDBlinkState(0, 1, 1, 0); }},
        {"Micro", 2, [&] { return GetModuleMicrocircuitTemperature(&f, 0); }},
        {"Condition", 2, [&] { return GetModuleMicrocircuitTempCondition(&byte, 0); }},
        {"Heater", 2, [&] { return GetModuleHeaterState(&byte, 0); }},
        {"HeaterSet", 2, [&] { return SetModuleHeaterState(1, 0); }},
    };
    for (const LevelCase& c : cases) {
        Started s(c.level == 1 ? levelOne() : levelTwo());
        EXPECT_EQ(c.call(), 512) << c.name;
        EXPECT_TRUE(s.m->requests().empty()) << c.name;
    }
}

TEST(StatusCodes, PresetOutputsAreZeroWhenRefusedBeforeAnyRequest) {
    Started s(levelTwo());
    float t = 5;
    unsigned char c = 5, on = 5;
    unsigned short level = 5;
    EXPECT_EQ(GetModuleMicrocircuitTemperature(&t, 0), 512);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(GetModuleMicrocircuitTempCondition(&c, 0), 512);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(GetModuleHeaterState(&on, 0), 512);
    EXPECT_EQ(on, 0);
    // Only one module is plugged in, so index 200 names none; the status is 1, not 512, and the
    // output is still zeroed.
    EXPECT_EQ(GetModuleAPIRevision(&level, 200), 1);
    EXPECT_EQ(level, 0);
}

// A request the module refuses: the status, and the outputs left as they were.
TEST(StatusCodes, RefusedRequestsReturnTheirStatus) {
    struct Case {
        const char* name;
        // The request code to refuse. Set and get state share code 1, and a read or write can fail
        // at its set-address (4) or at its chunk, each with its own status.
        std::uint8_t refused;
        std::function<int()> call;
        int status;
    };
    // Target of the reads and source of the writes, so one comparison at the end covers all the
    // memory cases.
    Bytes buffer(64, 0xA5);
    unsigned short word = 0x7777;
    float f = 3, micro = 3;
    VexlinkString str{};
    const std::vector<Case> cases = {
        {"SetAddressOfARead", 4, [&] { return ReadModuleData(buffer.data(), 0, 16, 0x100); }, 8},
        {"ReadChunk", 2, [&] { return ReadModuleData(buffer.data(), 0, 16, 0x100); }, 2},
        {"SetAddressOfAWrite", 4, [&] { return WriteModuleData(buffer.data(), 0, 16, 0x9000); }, 8},
        {"WriteChunk", 3, [&] { return WriteModuleData(buffer.data(), 0, 16, 0x9000); }, 128},
        {"Erase", 5, [&] { return EraseSector(3, 0, 0); }, 8},
        {"SetState", 1, [&] { return SetState(3, 0, 0); }, 8},
        {"GetState", 1, [&] { return GetState(&word, 0, 0); }, 8},
        {"Firmware", 16, [&] { return GetModuleFirmwareRevision(&str, &str, &str, &str, 0); }, 8},
        {"Climate", 18, [&] { return GetModuleTemperatureAndHumidity(&f, &f, 0); }, 8},
        {"Micro", 48, [&] { return GetModuleMicrocircuitTemperature(&micro, 0); }, 8},
        {"Led", 17, [&] { return SetModuleLEDBrightnessRGB(0, 1, 1, 1, 0); }, 8},
    };
    for (const Case& c : cases) {
        Started s(levelThree());
        // Armed after start(), so no start-up request can use up the refusal. Each case has its
        // own module, which keeps a refusal from reaching the next one.
        s.m->refuseNext(c.refused);
        EXPECT_EQ(c.call(), c.status) << c.name;
    }
    EXPECT_EQ(word, 0x7777);
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(micro, 0.0f) << "preset, then not written";
    EXPECT_EQ(str.text[0], L'\0');
    EXPECT_EQ(buffer, Bytes(64, 0xA5));
}

} // namespace
