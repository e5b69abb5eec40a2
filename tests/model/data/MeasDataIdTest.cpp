/*
 * Fixes the text, validity and equality of port pairs, and the identity and archive record of a
 * measurement identifier that holds such a pair. Records begin with an int32 schema that decides
 * which fields follow: schema 2 carries the setup id, schema 1 does not. Loading is all or
 * nothing, so a refused or truncated record leaves the earlier identifier in place.
 */
#include "model/data/MeasDataId.h"

#include "model/archive/Archive.h"
#include "tests/model/archive/HexBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(PortPair, TextValidityAndEquality) {
    struct Case {
        int p1, p2;
        const char* text;
        bool valid;
    };
    // The first port decides validity: below 1 the pair is invalid and its text empty, even for
    // (0, 2). A second port of 0 or -1 is simply left out of the text.
    const Case cases[] = {
        {2, 1, "Port 2, 1", true}, {1, -1, "Port 1", true}, {1, 0, "Port 1", true},
        {0, 2, "", false},         {-1, -1, "", false},     {12, 34, "Port 12, 34", true},
    };
    for (const auto& c : cases) {
        const CPortPair p(c.p1, c.p2);
        EXPECT_EQ(p.ToString(), c.text) << c.p1 << ", " << c.p2;
        EXPECT_EQ(p.IsValid(), c.valid) << c.p1 << ", " << c.p2;
    }
    const CPortPair unset;
    EXPECT_EQ(unset.port1, -1);
    EXPECT_EQ(unset.port2, -1);
    EXPECT_TRUE(CPortPair(1, 2) == CPortPair(1, 2));
    EXPECT_FALSE(CPortPair(1, 2) == CPortPair(2, 1));
    EXPECT_FALSE(CPortPair(1, 2) == CPortPair(1, 3));
}

TEST(MeasDataId, IdentityIsSetupAndKind) {
    const CMeasDataId none;
    EXPECT_EQ(none.ports, CPortPair(-1, -1));
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.setupId, -1);

    CMeasDataId a(3, 5);
    EXPECT_EQ(a.ports, CPortPair(-1, -1));
    CMeasDataId b(3, 5);
    b.ports = CPortPair(2, 1);
    // The ports differ, (-1, -1) against (2, 1), yet the identifiers are equal: only setup id and
    // kind count. Code that needs the ports to match must compare them separately.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == CMeasDataId(3, 6));
    EXPECT_FALSE(a == CMeasDataId(4, 5));
    EXPECT_TRUE(a != CMeasDataId(4, 5));
}

TEST(MeasDataIdArchive, StoresSchemaTwoWithFiveInt32) {
    CMeasDataId id(7, 33);
    id.ports = CPortPair(2, 1);
    std::vector<std::uint8_t> out;
    {
        CArchive ar(out);
        id.Serialize(ar);
    }
    // In order: schema 2, port1, port2, kind (0x21 is 33), setup id. The kind precedes the setup
    // id here, while the constructor takes the setup id first.
    EXPECT_EQ(out, Hex("02 00 00 00  02 00 00 00  01 00 00 00  21 00 00 00  07 00 00 00"));

    CMeasDataId back;
    CArchive in(out.data(), out.size());
    back.Serialize(in);
    EXPECT_EQ(back.ports, CPortPair(2, 1));
    EXPECT_EQ(back.kind, 33);
    EXPECT_EQ(back.setupId, 7);
    EXPECT_EQ(in.RemainingBytes(), 0u);
}

TEST(MeasDataIdArchive, SchemaOneLoadsAsTheFirstChannel) {
    // version 1, ports (1, -1), kind 5, then an int32 that belongs to the next record
    const auto bytes = Hex("01 00 00 00  01 00 00 00  FF FF FF FF  05 00 00 00  63 00 00 00");
    CMeasDataId id;
    CArchive in(bytes.data(), bytes.size());
    id.Serialize(in);
    EXPECT_EQ(id.ports, CPortPair(1, -1));
    EXPECT_EQ(id.kind, 5);
    // Schema 1 has no setup id to read, so the loader supplies 1, not the -1 of a default
    // identifier.
    EXPECT_EQ(id.setupId, 1);
    // 0x63 is 99. Reading it here proves that the load consumed exactly the 16 bytes of a schema 1
    // record; reading a fifth field would have swallowed this value.
    EXPECT_EQ(in.ReadInt32(), 99);
}

TEST(MeasDataIdArchive, RefusedRecordsLeaveTheIdentifierAsItWas) {
    struct Case {
        const char* bytes;
        int cause;
    };
    // Schemas 3 and 0 lie on either side of the accepted 1 and 2. The third record is schema 2
    // without its setup id, and the last breaks off inside its first port.
    const Case cases[] = {
        {"03 00 00 00  01 00 00 00  01 00 00 00  00 00 00 00  01 00 00 00",
         CArchiveException::badSchema},
        {"00 00 00 00  01 00 00 00  01 00 00 00  00 00 00 00", CArchiveException::badSchema},
        {"02 00 00 00  01 00 00 00  01 00 00 00  00 00 00 00", CArchiveException::endOfFile},
        {"01 00 00 00  01 00", CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        const auto bytes = Hex(c.bytes);
        // These values differ from the defaults and from those in the records, so a partial
        // assignment or a reset would show in the checks after the load.
        CMeasDataId id(4, 2);
        id.ports = CPortPair(3, 4);
        CArchive in(bytes.data(), bytes.size());
        try {
            id.Serialize(in);
            ADD_FAILURE() << c.bytes << " loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.bytes;
            EXPECT_EQ(e.m_strFileName, "Tamrix Archive Name");
        }
        EXPECT_EQ(id.setupId, 4);
        EXPECT_EQ(id.kind, 2);
        EXPECT_EQ(id.ports, CPortPair(3, 4));
    }
}

} // namespace
