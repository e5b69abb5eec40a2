/*
 * Pins the binary contract of the IMeas interface, where callers reach a method by its position
 * and not by its name. A hand-written table fixes the position of every method, and the operation
 * list that generates the interface is then checked against the same numbers, both by slot and by
 * late-bound dispatch id. The table of calls used by the module tests is compared with that list,
 * and the interface identifier is compared with a literal. Moving, inserting or removing an
 * operation therefore fails here even though everything still compiles.
 */
#include "instruments/core/IMeas.h"
#include "instruments/core/MeasOperations.h"
#include "tests/instruments/core/MeasCalls.h"
#include "tests/instruments/core/SlotOf.h"

#include <gtest/gtest.h>

// The slot numbers the applications and the modules agree on, written out
// independently of the header's declaration order.
TEST(IMeasSlots, EveryOperationSitsInItsSlot) {
    // The agreed number is typed by hand in slot, while actual is worked out from IMeas itself, so
    // the two can disagree.
    struct Row {
        std::size_t slot;
        const char* name;
        std::size_t actual;
    };
// The name and the member pointer come from the same token, so a failure message cannot name a
// different method from the one measured.
#define ROW(n, op)                                                                                 \
    Row {                                                                                          \
        n, #op, slotOf(&IMeas::op)                                                                 \
    }
    const Row rows[] = {
        ROW(0, QueryInterface),
        ROW(1, AddRef),
        ROW(2, Release),
        ROW(3, GetTypeInfoCount),
        ROW(4, GetTypeInfo),
        ROW(5, GetIDsOfNames),
        ROW(6, Invoke),
        ROW(7, SetCardBSTR),
        ROW(8, OpenCardInst),
        ROW(9, Init),
        ROW(10, Preset),
        ROW(11, Setup_inst),
        ROW(12, MeasStd),
        ROW(13, DownloadCal),
        ROW(14, LabelOkCancel),
        ROW(15, LabelInst),
        ROW(16, SetOkCancel),
        ROW(17, CheckOkCancel),
        ROW(18, KillModelessBox),
        ROW(19, CorrectionOff),
        ROW(20, ClearLabels),
        ROW(21, Continous),
        ROW(22, ReadStartFrequency),
        ROW(23, ReadNumPoints),
        ROW(24, ReadStopFrequency),
        ROW(25, SetS11),
        ROW(26, SetS21),
        ROW(27, SetS12),
        ROW(28, SetS22),
        ROW(29, RetMeas),
        ROW(30, GetMinFreq),
        ROW(31, GetMaxFreq),
        ROW(32, GetMaxPoints),
        ROW(33, Hold),
        ROW(34, SetCardInst),
        ROW(35, GetCardInst),
        ROW(36, GetInstrumentId),
        ROW(37, TwoPortOn),
        ROW(38, OnePortOn),
        ROW(39, GetLearnString),
        ROW(40, SetLearnString),
        ROW(41, GetIdString),
        ROW(42, LabelOk),
        ROW(43, IsRT),
        ROW(44, SetLearnStr),
        ROW(45, GetLearnStr),
        ROW(46, DataToMemory),
        ROW(47, DataDivMemory),
        ROW(48, DisplayData),
        ROW(49, FwdTwoPortOn),
        ROW(50, HasListMode),
        ROW(51, ExternalTrigger),
        ROW(52, CheckExternal),
        ROW(53, Local),
        ROW(54, SweepMode),
        ROW(55, GateOn),
        ROW(56, GateOff),
        ROW(57, TimeDomainOn),
        ROW(58, TimeDomainOff),
        ROW(59, FindTimeDomainPeak),
        ROW(60, SetGate),
        ROW(61, MeasRaw),
        ROW(62, DownloadData),
        ROW(63, DownloadMemory),
        ROW(64, DownloadTwoPortCal),
        ROW(65, UploadTwoPortCal),
        ROW(66, TriggerSweep),
        ROW(67, ContinuousSweep),
        ROW(68, SetTimeDomainRange),
        ROW(69, SaveCalSet),
        ROW(70, CorrectionOn),
        ROW(71, InternalCalOpen),
        ROW(72, InternalCalShort),
        ROW(73, InternalCalLoad),
        ROW(74, InternalCalPort),
        ROW(75, GetCalSetList),
        ROW(76, RecallCalSet),
        ROW(77, RunCalWizard),
        ROW(78, SetCalSetKind),
        ROW(79, LogMagFormat),
        ROW(80, Autoscale),
        ROW(81, Spare81),
        ROW(82, Spare82),
        ROW(83, SetPower),
        ROW(84, SetIFBW),
        ROW(85, SetFrequencySweep),
        ROW(86, CreateTwoPortCalSet),
        ROW(87, Spare87),
        ROW(88, GetMarkerMax),
        ROW(89, CenterOnPeak),
        ROW(90, SetDisplayScale),
        ROW(91, UploadOnePortCal),
        ROW(92, ReadPower),
        ROW(93, ReadIFBW),
        ROW(94, SetPorts),
        ROW(95, GetPortCount),
        ROW(96, SetDisplayFormat),
        ROW(97, SetAverageCount),
    };
#undef ROW
    // Slots 0 to 97 make 98 rows. A method added at the end of the interface needs a new row and a
    // new count here.
    ASSERT_EQ(std::size(rows), 98u);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Requiring each row's number to equal its index rules out gaps, duplicates and swapped
        // rows in the table itself, before it is used to judge the interface.
        EXPECT_EQ(rows[i].slot, i) << "table row " << i;
        EXPECT_EQ(rows[i].actual, rows[i].slot) << rows[i].name;
        // The operation list that declares the interface agrees with the agreed numbers.
        const char* listed = velloran::instruments::measOperationName(static_cast<int>(i));
        // Slots 0 to 6 belong to IUnknown (three methods) and IDispatch (four), which the
        // operation list does not declare, so the lookup must return null for them. From 7 on, a
        // null name would fail the string comparison without crashing it.
        if (i >= 7)
            EXPECT_STREQ(listed, rows[i].name) << "slot " << i;
        else
            EXPECT_EQ(listed, nullptr) << "slot " << i;
    }
}

// Each operation of the list sits in the slot the list gives it, and the late-bound names are
// those of slots 7-54.
TEST(IMeasSlots, TheGeneratedInterfaceFollowsTheList) {
    struct Generated {
        int slot;
        const char* name;
        std::size_t actual;
    };
    // The list is included with the macro defined to emit one initializer per operation, so an
    // operation added to the list enters this check with no edit here. Its params, args and answer
    // are dropped.
    const Generated generated[] = {
#define MEAS_OPERATION(slot, name, params, args, answer) {slot, #name, slotOf(&IMeas::name)},
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION
    };
    // The 98 slots less the 7 inherited ones leave 91 operations.
    ASSERT_EQ(std::size(generated), 91u);
    for (const Generated& g : generated) {
        EXPECT_EQ(g.actual, static_cast<std::size_t>(g.slot)) << g.name;
        EXPECT_EQ(velloran::instruments::measOperationSlot(g.name), g.slot) << g.name;
        // Dispatch ids start at 1 for slot 7, so the id is the slot less 6: SetCardBSTR in slot 7
        // gets 1 and SweepMode in slot 54 gets 48. Later slots have no id and answer -1, which
        // leaves them reachable through the interface pointer only.
        EXPECT_EQ(velloran::instruments::measDispId(g.name), g.slot <= 54 ? g.slot - 6 : -1)
            << g.name;
    }
    // Late-bound lookup ignores case, as IDispatch clients expect, while the slot lookup needs the
    // exact spelling. GateOn, in slot 55, is the first operation past the late-bound range.
    EXPECT_EQ(velloran::instruments::measDispId("sweepmode"), 48);
    EXPECT_EQ(velloran::instruments::measDispId("GateOn"), -1);
    EXPECT_EQ(velloran::instruments::measOperationSlot("sweepmode"), -1);
}

// The call table of the module tests calls every operation once, in slot order.
TEST(IMeasSlots, TheTestCallTableCoversTheList) {
    const auto& calls = measCalls();
    // A fatal check, because the loop indexes both tables by the same counter and would run past
    // the end of the shorter list.
    ASSERT_EQ(calls.size(), std::size(velloran::instruments::kMeasOperations));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].slot, velloran::instruments::kMeasOperations[i].slot) << calls[i].name;
        EXPECT_STREQ(calls[i].name, velloran::instruments::kMeasOperations[i].name);
    }
}

TEST(IMeasSlots, InterfaceIdentifier) {
    // COM clients ask for the interface by this identifier, so a changed value would turn away
    // callers built with the old one even if every slot stayed in place.
    EXPECT_EQ(velloran::com::toString(IMeas::iid), "{F6C91E5D-EFF4-11D2-9508-E759F1224F5A}");
}
