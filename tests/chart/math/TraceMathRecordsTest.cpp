// Stored forms of operands, definitions and their registry; damaged records.
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "model/archive/ArchiveException.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "tests/chart/support/RecordBytes.h"

#include <gtest/gtest.h>

namespace {

// Checks the stored bytes of the math registry, loading them back, and how damaged records are
// handled. The fixture keeps one referenced container, whose id goes into the records. Load
// resolves container ids through the container registry given to the manager, and math ids among
// the definitions of the same record. A record that breaks a rule throws and leaves the registry
// as it was, while reference counts that are too low are raised.
class MathRecords : public ::testing::Test {
protected:
    CDataContainerMgr registry;
    CTraceMathMgr maths{&registry};
    CDataContainer* container = nullptr;

    void SetUp() override {
        // Takes slot 0, so that the container under test gets another id than 0.
        registry.Create(); // slot 0
        container = registry.Create();
        container->AddRef();
    }

    // Slot 0 empty, slot 1: Tr1 + (slot 2), slot 2: a mean.
    static RecordBytes Record(int containerId) {
        RecordBytes r;
        // Schema 1, three slots, two definitions: the empty slot counts as a slot but has no
        // definition in the record.
        r.I32(1).I32(3).I32(2);
        r.I32(1).B(1).S("Tr1 + Eq").I32(1);
        r.I32(1).I32(1).I32(containerId).I32(-1); // left: a data trace's container
        r.I32(1).I32(3).I32(-1).I32(2);           // right: definition 2
        r.I32(1).I32(2);                          // id, references
        r.I32(1).B(0).S("").I32(7);
        r.I32(1).I32(0).I32(-1).I32(-1);
        r.I32(1).I32(0).I32(-1).I32(-1);
        // Id 2 with one reference, the one held by the right operand of definition 1.
        r.I32(2).I32(1);
        return r;
    }
};

TEST_F(MathRecords, RegistryRecordIsByteExactAndRoundTrips) {
    maths.Create(); // slot 0, dropped below
    CTraceMathInfo* eq = maths.Create();
    CTraceMathInfo* mean = maths.Create();
    mean->SetOperation(7);
    eq->SetName("Tr1 + Eq");
    eq->SetOperation(1);
    eq->GetLeftOperand().SetType(CMathOperand::kDataTrace);
    eq->GetLeftOperand().BindContainer(container);
    eq->GetRightOperand().SetType(CMathOperand::kMath);
    eq->GetRightOperand().BindMathInfo(mean);
    eq->AddRef();
    // Two references, to match the count of 2 in Record().
    eq->AddRef();
    // Leaves a gap at slot 0; the others keep ids 1 and 2, which the record refers to.
    delete maths.Remove(0);
    const RecordBytes expectedInvalid = Record(container->registryId);
    std::vector<std::uint8_t> bytes = Store(maths);
    std::vector<std::uint8_t> want = expectedInvalid.b;
    // Offset 16 is the valid flag of the first definition: 12 bytes of registry header and 4 of
    // the definition's schema come before it.
    want[12 + 4] = 0; // eq was never evaluated
    EXPECT_EQ(bytes, want);

    // Shares the container registry with the first manager, so the stored id leads back to the
    // same container object.
    CTraceMathMgr back(&registry);
    Load(back, expectedInvalid.b);
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_EQ(back.Get(0), nullptr);
    CTraceMathInfo* loaded = back.Get(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsValid());
    EXPECT_EQ(loaded->GetRefCount(), 2);
    EXPECT_EQ(loaded->GetOwner(), &back);
    EXPECT_EQ(loaded->GetLeftOperand().GetDataContainer(), container);
    // Definition 1 refers to definition 2, which comes later in the record, so the link can be
    // made only once both are read.
    EXPECT_EQ(loaded->GetRightOperand().GetTraceMathInfo(), back.Get(2));
    EXPECT_EQ(back.Get(2)->GetOperation(), 7);
    EXPECT_EQ(Store(back), expectedInvalid.b);
}

TEST_F(MathRecords, DamagedRecordsLeaveTheRegistryAsItWas) {
    // Builds one slot with one definition that is sound apart from the left operand, so a failure
    // is due to the values passed in.
    auto withLeft = [](int type, int containerId, int mathId) {
        RecordBytes r;
        r.I32(1).I32(1).I32(1);
        r.I32(1).B(0).S("x").I32(1);
        r.I32(1).I32(type).I32(containerId).I32(mathId);
        r.I32(1).I32(0).I32(-1).I32(-1);
        r.I32(0).I32(1);
        return r;
    };
    // Besides bad schemas, ids and operand types, these cover counts that cannot hold: two
    // definitions for one slot, 1000 definitions with no bytes after the header, and -1 slots.
    const std::vector<std::pair<const char*, RecordBytes>> cases{
        {"schema 2", RecordBytes().I32(2).I32(0).I32(0)},
        {"unknown container id", withLeft(1, 55, -1)},
        {"unknown math id", withLeft(3, -1, 4)},
        {"unknown operand type", withLeft(9, -1, -1)},
        {"operand schema 2", RecordBytes().I32(1).I32(1).I32(1).I32(1).B(0).S("x").I32(1).I32(2)},
        {"id outside the slots", RecordBytes()
                                     .I32(1)
                                     .I32(1)
                                     .I32(1)
                                     .I32(1)
                                     .B(0)
                                     .S("")
                                     .I32(7)
                                     .I32(1)
                                     .I32(0)
                                     .I32(-1)
                                     .I32(-1)
                                     .I32(1)
                                     .I32(0)
                                     .I32(-1)
                                     .I32(-1)
                                     .I32(5)
                                     .I32(1)},
        {"more definitions than slots", RecordBytes().I32(1).I32(1).I32(2)},
        {"definitions beyond the stream", RecordBytes().I32(1).I32(1000).I32(1000)},
        {"negative slot count", RecordBytes().I32(1).I32(-1).I32(0)},
    };
    for (const auto& [what, r] : cases) {
        SCOPED_TRACE(what);
        maths.RemoveAll();
        CTraceMathInfo* kept = maths.Create();
        kept->SetName("kept");
        EXPECT_THROW(Load(maths, r.b), CArchiveException);
        ASSERT_EQ(maths.GetSize(), 1);
        // The same object and not an equal copy, so Load may replace the definitions only after
        // the whole record has proved sound.
        EXPECT_EQ(maths.Get(0), kept);
        EXPECT_EQ(kept->GetName(), "kept");
    }
}

TEST_F(MathRecords, LoadedOperandsRaiseDamagedCountsToTheirHolders) {
    // Definition 0 takes the container twice (as a data trace's and as a memory's); 1 and 2
    // both take definition 0, whose stored count is 0; the container's count is the test's 1.
    auto definition = [](RecordBytes& r, int id, int count, int leftType, int leftContainer,
                         int leftMath, int rightType, int rightContainer, int rightMath) {
        r.I32(1).B(0).S("").I32(1);
        r.I32(1).I32(leftType).I32(leftContainer).I32(leftMath);
        r.I32(1).I32(rightType).I32(rightContainer).I32(rightMath);
        r.I32(id).I32(count);
    };
    // The container already has count 1 from SetUp, less than the two operands that will hold it.
    const int c = container->registryId;
    RecordBytes r;
    r.I32(1).I32(3).I32(3);
    definition(r, 0, 0, CMathOperand::kDataTrace, c, -1, CMathOperand::kMemory, c, -1);
    definition(r, 1, 1, CMathOperand::kMath, -1, 0, CMathOperand::kNone, -1, -1);
    definition(r, 2, 1, CMathOperand::kMath, -1, 0, CMathOperand::kNone, -1, -1);
    CTraceMathMgr back(&registry);
    Load(back, r.b);
    // The count is raised to the number of operands holding the container and not increased by it:
    // 1 becomes 2, not 3.
    EXPECT_EQ(container->refCount, 2);
    ASSERT_NE(back.Get(0), nullptr);
    EXPECT_EQ(back.Get(0)->GetRefCount(), 2);
    // Both holders of definition 0 let go: it goes with the second, and so do its operands'
    // references.
    container->refCount = 3; // the test's own reference, kept through the releases below
    // Definition 1 has count 1, so this removes it and its operand lets go of definition 0, whose
    // count falls from 2 to 1.
    back.Get(1)->Release();
    ASSERT_NE(back.Get(0), nullptr);
    back.Get(2)->Release();
    EXPECT_EQ(back.Get(0), nullptr);
    // Both operands of definition 0 released the container: 3 - 2 = 1.
    EXPECT_EQ(container->refCount, 1);
}

} // namespace
