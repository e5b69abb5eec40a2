#pragma once

#include "instruments/core/MeasDriver.h"
#include "instruments/core/MeasOperations.h"

#include <stdexcept>
#include <string>
#include <vector>

// A driver that records which of its members CMeas called and answers 40 + the
// operation's slot, so that a forwarded result is told from a fixed one.
class RecordingDriverBase : public CMeasDriver {
public:
    std::vector<std::string> calls;
    std::string address;
    std::string identification;
    int initResult = 0;
    std::string throwIn; // a member that throws instead of answering

    static int answerOf(const char* op) {
        return 40 + velloran::instruments::measOperationSlot(op);
    }

    void SetSessionAddress(const char* a) override {
        calls.push_back("SetSessionAddress");
        address = a ? a : "<null>";
    }
    const char* GetIdentification() const override { return identification.c_str(); }
    int Init() override {
        calls.push_back("Init");
        return initResult;
    }
    void OnModelRecognised() override { calls.push_back("OnModelRecognised"); }
    void SetLearnStringLength(short bytes) override {
        calls.push_back("SetLearnStringLength " + std::to_string(bytes));
    }

#define REC(op, params, args)                                                                      \
    int op params override {                                                                       \
        ignoreArguments args;                                                                      \
        calls.push_back(#op);                                                                      \
        if (throwIn == #op)                                                                        \
            throw std::out_of_range(#op);                                                          \
        return answerOf(#op);                                                                      \
    }
#define REC_Meas(op, params, args)
#define REC_Custom REC
#define REC_0 REC
#define REC_1 REC
#define REC_3 REC
#define MEAS_OPERATION(slot, name, params, args, answer) REC_##answer(name, params, args)
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION
#undef REC_3
#undef REC_1
#undef REC_0
#undef REC_Custom
#undef REC_Meas
#undef REC

    std::string recalled;
    int RecallCalSet(const char* name) override {
        calls.push_back("RecallCalSet");
        recalled = name;
        return answerOf("RecallCalSet");
    }
};

// ... whose cal-set list is a text of the test's choosing.
class RecordingDriver final : public RecordingDriverBase {
public:
    std::string calSetList = "STATE :a,STATE :b,";
    int GetCalSetList(BSTR* list) override {
        calls.push_back("GetCalSetList");
        velloran::com::BStr fresh(calSetList);
        velloran::com::SysReAllocString(list, fresh.get() ? fresh.get() : u"");
        return answerOf("GetCalSetList");
    }
};
