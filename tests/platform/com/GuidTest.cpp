#include "platform/com/Guid.h"

#include "platform/com/HResult.h"

#include <gtest/gtest.h>

using namespace velloran::com;

TEST(Guid, ParsesEitherCaseAndFormatsBracedUpperCase) {
    struct Case {
        const char* text;
        Guid expected;
        const char* formatted;
    } cases[] = {
        {"{F6C91E5D-EFF4-11D2-9508-E759F1224F5A}",
         Guid{0xF6C91E5Du, 0xEFF4, 0x11D2, {0x95, 0x08, 0xE7, 0x59, 0xF1, 0x22, 0x4F, 0x5A}},
         "{F6C91E5D-EFF4-11D2-9508-E759F1224F5A}"},
        {"{3d47ec6e-ecc2-11d2-9508-ffb8806a0556}",
         Guid{0x3D47EC6Eu, 0xECC2, 0x11D2, {0x95, 0x08, 0xFF, 0xB8, 0x80, 0x6A, 0x05, 0x56}},
         "{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}"},
        {"{00000000-0000-0000-0000-000000000000}", Guid{},
         "{00000000-0000-0000-0000-000000000000}"},
        {"{FFFFFFFF-ffff-FfFf-fFFF-FFFFFFFFFFFF}",
         Guid{0xFFFFFFFFu, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}},
         "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
    };
    for (const auto& c : cases) {
        auto g = parseGuid(c.text);
        ASSERT_TRUE(g.has_value()) << c.text;
        EXPECT_TRUE(*g == c.expected) << c.text;
        EXPECT_EQ(toString(*g), c.formatted);
    }
    static_assert(makeGuid("{F6C91E5D-EFF4-11D2-9508-E759F1224F5A}").data1 == 0xF6C91E5Du);
}

TEST(Guid, RejectsEverythingButTheBracedForm) {
    for (const char* bad :
         {"", "F6C91E5D-EFF4-11D2-9508-E759F1224F5A", "{F6C91E5D-EFF4-11D2-9508-E759F1224F5A",
          "F6C91E5D-EFF4-11D2-9508-E759F1224F5A}", "{F6C91E5DEFF4-11D2-9508-E759F1224F5A0}",
          "{F6C91E5D-EFF4-11D2-9508-E759F1224F5G}", "{F6C91E5D-EFF4-11D2-9508-E759F1224F5}",
          "{F6C91E5D-EFF4-11D2-9508-E759F1224F5AA}", "{F6C91E5D_EFF4_11D2_9508_E759F1224F5A}",
          "{ 6C91E5D-EFF4-11D2-9508-E759F1224F5A}", "{+6C91E5D-EFF4-11D2-9508-E759F1224F5A}",
          "(F6C91E5D-EFF4-11D2-9508-E759F1224F5A)"})
        EXPECT_FALSE(parseGuid(bad).has_value()) << bad;
}

TEST(HResult, CustomaryValuesAndNames) {
    struct Case {
        HRESULT hr;
        std::uint32_t bits;
        const char* name;
    } cases[] = {
        {S_OK, 0u, "S_OK"},
        {S_FALSE, 1u, "S_FALSE"},
        {E_NOTIMPL, 0x80004001u, "E_NOTIMPL"},
        {E_NOINTERFACE, 0x80004002u, "E_NOINTERFACE"},
        {E_POINTER, 0x80004003u, "E_POINTER"},
        {E_FAIL, 0x80004005u, "E_FAIL"},
        {E_OUTOFMEMORY, 0x8007000Eu, "E_OUTOFMEMORY"},
        {E_INVALIDARG, 0x80070057u, "E_INVALIDARG"},
        {CLASS_E_NOAGGREGATION, 0x80040110u, "CLASS_E_NOAGGREGATION"},
        {CLASS_E_CLASSNOTAVAILABLE, 0x80040111u, "CLASS_E_CLASSNOTAVAILABLE"},
        {REGDB_E_CLASSNOTREG, 0x80040154u, "REGDB_E_CLASSNOTREG"},
        {CO_E_DLLNOTFOUND, 0x800401F8u, "CO_E_DLLNOTFOUND"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(c.hr), c.bits) << c.name;
        EXPECT_STREQ(name(c.hr), c.name);
        EXPECT_EQ(failed(c.hr), (c.bits & 0x80000000u) != 0) << c.name;
        EXPECT_EQ(succeeded(c.hr), !failed(c.hr)) << c.name;
    }
    EXPECT_STREQ(name(code(0x8BADF00Du)), "0x8BADF00D");
}
