#include "platform/com/BStr.h"

#include <gtest/gtest.h>

using namespace velloran::com;

TEST(BStr, LengthPrefixedAndReallocatedInPlace) {
    BSTR s = SysAllocString(u"CAL SET :1");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 10u);
    EXPECT_EQ(std::u16string(s), u"CAL SET :1");
    ASSERT_TRUE(SysReAllocString(&s, u"STATE :a,STATE :b,"));
    EXPECT_EQ(SysStringLen(s), 18u);
    EXPECT_EQ(std::u16string(s), u"STATE :a,STATE :b,");
    SysFreeString(s);

    BSTR z = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(z), 3u);
    EXPECT_EQ(z[1], u'\0');
    EXPECT_EQ(z[3], u'\0');
    SysFreeString(z);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    BSTR empty = nullptr;
    ASSERT_TRUE(SysReAllocString(&empty, u""));
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(BStr, AnsiIsWindows1252) {
    struct Case {
        std::string ansi;
        std::u16string wide;
    } cases[] = {
        {"Perfect", u"Perfect"},
        {"caf\xe9 \x80 50\xb0", u"caf\u00e9 \u20ac 50\u00b0"},
        {"\x8a\x9f", u"\u0160\u0178"},
        {"", u""},
    };
    for (const auto& c : cases) {
        BStr b(c.ansi);
        EXPECT_EQ(std::u16string(b.get() ? b.get() : u""), c.wide) << c.ansi;
        EXPECT_EQ(b.ansi(), c.ansi);
    }
    BSTR foreign = SysAllocString(u"x\u4e2d\U0001F600y");
    EXPECT_EQ(ansiFromBstr(foreign), "x??y");
    SysFreeString(foreign);
}
