#pragma once

#include "model/data/Data.h"
#include "instruments/core/IMeas.h"
#include "tests/app/channel/TestChannel.h"

#include <cstring>
#include <string>

// A channel that talks to its instrument the way the channels of the applications do:
// lending initialises the module and reads its identification; detaching first reads the
// analyzer's active calibration (two-port, else one-port, else nothing) into the channel;
// activation presets the analyzer.
class AnalyzerChannel : public TestChannel {
public:
    void SetInstrument(IMeas* p) {
        instrument = p;
        if (p == nullptr)
            return;
        p->Init();
        char id[200] = {};
        p->GetInstrumentId(id);
        id[sizeof id - 1] = '\0';
        identification = id;
    }
    void DetachInstrument() {
        ReadErrorTerms();
        instrument = nullptr;
    }
    void ActivateInstrument() {
        if (instrument != nullptr)
            instrument->Preset();
    }

    CData errorTerms[12];
    int errorTermKind = 0;
    int numPoints = 3;
    std::string identification;

private:
    void ReadErrorTerms() {
        if (instrument == nullptr)
            return;
        CData* t = errorTerms;
        if (instrument->TwoPortOn() != 0) {
            if (instrument->OnePortOn() != 0)
                return;
            for (int i = 0; i < 12; ++i)
                t[i].SetSize(i < 3 ? numPoints : 0);
            instrument->UploadOnePortCal(&t[0], &t[1], &t[2]);
            errorTermKind = 1;
            return;
        }
        for (auto& term : errorTerms)
            term.SetSize(numPoints);
        instrument->UploadTwoPortCal(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7], &t[8],
                                     &t[9], &t[10], &t[11]);
        errorTermKind = 2;
    }
};
