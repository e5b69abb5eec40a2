#include "platform/registry/StoreFormat.h"

#include <gtest/gtest.h>

using namespace velloran::registry;

namespace {

struct Line {
    const char* key;
    const char* name;
    Value value;
    const char* expectedLine; // the line the value must be written as
};

std::vector<Line> lines() {
    return {
        {"Software\\Corvane\\Velloran\\Instrument", "AlwaysPresetInstrument", Value::ofDword(1),
         "\"AlwaysPresetInstrument\"=dword:00000001"},
        {"Software\\Corvane\\Velloran\\Instrument", "Max", Value::ofDword(0xFFFFFFFFu),
         "\"Max\"=dword:ffffffff"},
        {"Software\\Corvane\\Velloran\\Instrument", "INSTRUMENT CLSID",
         Value::ofString("{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}"),
         "\"INSTRUMENT CLSID\"=sz:\"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}\""},
        {"Software\\A", "", Value::ofString("default value"), "\"\"=sz:\"default value\""},
        {"Software\\A", "q\"uote", Value::ofString("back\\slash \"x\""),
         "\"q\\\"uote\"=sz:\"back\\\\slash \\\"x\\\"\""},
        {"Software\\A", "ctl", Value::ofString("a\nb\r\tc\x7f"),
         "\"ctl\"=sz:\"a\\x0ab\\x0d\\x09c\\x7f\""},
        {"Software\\A", "latin", Value::ofString("\xe9t\xe9 50\xb0"),
         "\"latin\"=sz:\"\xe9t\xe9 50\xb0\""},
        {"Software\\A", "blob", Value::ofBinary({0x00, 0x2c, 0xff, 0x10}), "\"blob\"=hex:002cff10"},
        {"Software\\A", "empty", Value::ofBinary({}), "\"empty\"=hex:"},
        {"Software\\We[ir]d%key \"x\"", "v", Value::ofDword(7), "\"v\"=dword:00000007"},
    };
}

} // namespace

TEST(StoreFormat, WritesEachValueAsItsLineAndReadsItBack) {
    Hive hive;
    for (const auto& l : lines())
        ASSERT_EQ(hive.set(l.key, l.name, l.value), Status::Ok) << l.name;
    std::string text = formatStore(hive);
    EXPECT_EQ(text.rfind("VelloranStore 2\n", 0), 0u);
    // Three key lines, those of the table (their parents are made by reading them); ten
    // values.
    const std::string end = "\nEnd keys=3 values=10\n";
    EXPECT_EQ(text.compare(text.size() - end.size(), end.size(), end), 0) << text;
    for (const auto& l : lines())
        EXPECT_NE(text.find(std::string("\n") + l.expectedLine + "\n"), std::string::npos)
            << l.expectedLine << "\nin\n"
            << text;
    EXPECT_NE(text.find("\n[Software\\We%5bir%5dd%25key %22x%22]\n"), std::string::npos) << text;

    Hive back;
    std::string error;
    ASSERT_EQ(parseStore(text, back, error), Status::Ok) << error;
    EXPECT_TRUE(back == hive);
    for (const auto& l : lines()) {
        Value v;
        ASSERT_EQ(back.get(l.key, l.name, v), Status::Ok) << l.name;
        EXPECT_TRUE(v == l.value) << l.name;
    }
}

TEST(StoreFormat, KeepsEmptyKeysAndParents) {
    Hive hive;
    ASSERT_EQ(hive.createKey("Software\\Classes\\CLSID\\{X}\\Programmable"), Status::Ok);
    Hive back;
    std::string error;
    ASSERT_EQ(parseStore(formatStore(hive), back, error), Status::Ok) << error;
    for (const char* key : {"Software", "Software\\Classes", "Software\\Classes\\CLSID",
                            "Software\\Classes\\CLSID\\{X}\\Programmable"})
        EXPECT_TRUE(back.keyExists(key)) << key;
}

TEST(StoreFormat, AcceptsBlankLinesAndWindowsLineEnds) {
    Hive hive;
    std::string error;
    ASSERT_EQ(parseStore("\r\nVelloranStore 1\r\n\r\n[K]\r\n\"n\"=dword:0000000a\r\n", hive, error),
              Status::Ok)
        << error;
    Value v;
    ASSERT_EQ(hive.get("K", "n", v), Status::Ok);
    EXPECT_EQ(v.dword, 10u);
    ASSERT_EQ(parseStore("VelloranStore 2\r\n\r\n[K]\r\n\"n\"=dword:0000000b\r\n\r\nEnd "
                         "keys=1 values=1\r\n\r\n",
                         hive, error),
              Status::Ok)
        << error;
    ASSERT_EQ(hive.get("K", "n", v), Status::Ok);
    EXPECT_EQ(v.dword, 11u);
}

TEST(StoreFormat, EmptyStoreIsHeaderAndEndRecord) {
    EXPECT_EQ(formatStore(Hive{}), "VelloranStore 2\nEnd keys=0 values=0\n");
    Hive hive;
    std::string error;
    ASSERT_EQ(parseStore("VelloranStore 2\nEnd keys=0 values=0", hive, error), Status::Ok) << error;
    EXPECT_TRUE(hive.allKeys().empty());
    // No file ever written is empty: an empty or blank one was cut to nothing.
    for (const char* text : {"", "\n", "\r\n\r\n"}) {
        EXPECT_EQ(parseStore(text, hive, error), Status::Corrupt) << '"' << text << '"';
        EXPECT_NE(error.find("empty"), std::string::npos) << error;
    }
}

TEST(StoreFormat, TellsALaterVersionFromDamage) {
    struct Case {
        const char* text;
        bool newer;
    } cases[] = {
        {"VelloranStore 3\n[K]\n", true},
        {"\r\nVelloranStore 12\r\n", true},
        {"VelloranStore 2\n[K]\n", false},
        {"VelloranStore 1\n", false},
        {"VelloranStore 3x\n", false},
        {"VelloranStore 03\n", false},
        {"VelloranStore\n", false},
        {"", false},
        {"garbage\nVelloranStore 3\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewerStoreFormat(c.text), c.newer) << c.text;
}

TEST(StoreFormat, RejectsCorruptTextWithTheLine) {
    struct Case {
        const char* text;
        const char* lineTag; // expected start of the error
    } cases[] = {
        {"garbage\n", "line 1:"},
        {"VelloranStore 2\n", "line 2:"},
        {"VelloranStore 3\n", "line 1:"},
        {"VelloranStore 1\n[K]\nEnd keys=1 values=0\n", "line 3:"},
        {"VelloranStore 2\n[K]\n\"n\"=dword:00000001\n", "line 4:"},
        {"VelloranStore 2\n[K]\n\"n\"=dword:00000001\nEnd keys=1 values=2\n", "line 4:"},
        {"VelloranStore 2\n[K]\n\"n\"=dword:00000001\nEnd keys=2 values=1\n", "line 4:"},
        {"VelloranStore 2\n[K]\n\"n\"=dword:00000001\nEnd keys=1 val", "line 4:"},
        {"VelloranStore 2\n[K]\nEnd keys=1 values=0\n[L]\n", "line 4:"},
        {"VelloranStore 2\n[K]\nEnd keys=1 values=0\nEnd keys=1 values=0\n", "line 4:"},
        {"VelloranStore 1\n\"n\"=dword:00000001\n", "line 2:"},
        {"VelloranStore 1\n[K]\n\"n\"=dword:1\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"=dword:0000000g\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"=hex:abc\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"=hex:zz\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"=sz:\"open\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"=sz:\"a\\q\"\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"=sz:\"a\"tail\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"=text:\"a\"\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"dword:00000001\n", "line 3:"},
        {"VelloranStore 1\n[K]\nn=dword:00000001\n", "line 3:"},
        {"VelloranStore 1\n[K]\n\"n\"=dword:00000001\n\"N\"=dword:00000002\n", "line 4:"},
        {"VelloranStore 1\n[K\n", "line 2:"},
        {"VelloranStore 1\n[]\n", "line 2:"},
        {"VelloranStore 1\n[\\K]\n", "line 2:"},
        {"VelloranStore 1\n[A\\\\B]\n", "line 2:"},
        {"VelloranStore 1\n[K%4]\n", "line 2:"},
        {"VelloranStore 1\n[K%zz]\n", "line 2:"},
        {"VelloranStore 1\n[K]]\n", "line 2:"},
        {"VelloranStore 1\n[K]\n\"n\"=sz:\"a\x01\"\n", "line 3:"},
    };
    for (const auto& c : cases) {
        Hive hive;
        hive.set("Left", "over", Value::ofDword(1));
        std::string error;
        EXPECT_EQ(parseStore(c.text, hive, error), Status::Corrupt) << c.text;
        EXPECT_EQ(error.rfind(c.lineTag, 0), 0u) << c.text << " -> " << error;
        EXPECT_TRUE(hive.allKeys().empty()) << c.text;
    }
}
