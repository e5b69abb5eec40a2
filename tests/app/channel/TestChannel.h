#pragma once

#include "model/archive/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

class CTamrixDoc;
class IMeas;

// A small channel type with the members the manager calls, writing each instrument call
// into a journal so that tests can check the hand-over order.
class TestChannel {
public:
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }
    // Names the fake instrument pointers in the journal.
    static std::string Name(const IMeas* p) {
        if (p == nullptr)
            return "null";
        return "analyzer" + std::to_string(reinterpret_cast<std::uintptr_t>(p) & 0xff);
    }

    void SetDocument(CTamrixDoc* doc) { document = doc; }
    void SetChannelNumber(int n) { number = n; }
    int GetChannelNumber() const { return number; }
    void BuildFrequencyList() { ++frequencyBuilds; }
    // Like the real channels: everything but description and number, the lent instrument
    // pointer included.
    void CopySettingsFrom(const TestChannel& source) {
        setting = source.setting;
        instrument = source.instrument;
        document = source.document;
    }
    void Serialize(CArchive& ar) {
        if (ar.IsStoring()) {
            ar << number << setting << description;
        } else {
            ar >> number >> setting >> description;
        }
    }
    IMeas* GetInstrument() const { return instrument; }
    void SetInstrument(IMeas* p) {
        Log("set " + Name(p));
        instrument = p;
    }
    void DetachInstrument() {
        Log("read back calibration of " + Name(instrument));
        instrument = nullptr;
    }
    void ActivateInstrument() { Log("activate with " + Name(instrument)); }
    void SetStartFrequency(double f) { start = f; }
    void SetStopFrequency(double f) { stop = f; }
    void SetNumPoints(int n) { points = n; }
    void SetSweepType(int type) { sweepType = type; }
    void SetFrequencyList(const std::vector<double>& f) { frequencies = f; }

    int number = 0;
    std::int32_t setting = 0;
    std::string description;
    CTamrixDoc* document = nullptr;
    IMeas* instrument = nullptr;
    int frequencyBuilds = 0;
    double start = 0, stop = 0;
    int points = 0, sweepType = -1;
    std::vector<double> frequencies;

private:
    void Log(const std::string& what) {
        Journal().push_back("ch" + std::to_string(number) + ": " + what);
    }
};

// A channel type that forgets its instrument under another name and reads nothing back,
// as the probe channel does; it reuses the manager through a traits specialisation.
class ForgetfulChannel : public TestChannel {
public:
    void ClearInstrument() { instrument = nullptr; }
    void DetachInstrument() = delete;
};

template <> struct ChannelTraits<ForgetfulChannel> : ChannelTraitsByMember<ForgetfulChannel> {
    static void DetachInstrument(ForgetfulChannel& c) { c.ClearInstrument(); }
};
