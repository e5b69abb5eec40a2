#pragma once

#include "model/data/PortPair.h"

class CArchive;

// Identifier of one data set: the channel (setup) it belongs to, the kind of set, and the
// port pair it was measured on. Identity is setup and kind only, so a data set keeps it when
// the channel's ports change.
class CMeasDataId {
public:
    static constexpr int kSchema = 2;

    CPortPair ports;  // (-1, -1) when not applicable
    int kind = 0;     // which set of the channel (0 results, 1 forward, 2 reverse, ...)
    int setupId = -1; // 1-based channel number; -1 when unset

    CMeasDataId() = default;
    CMeasDataId(int setup, int setKind) : kind(setKind), setupId(setup) {}

    bool operator==(const CMeasDataId& other) const {
        return setupId == other.setupId && kind == other.kind;
    }

    // Schema 2: port1, port2, kind, setupId as int32. Schema 1 records lack setupId and
    // load as channel 1; any other schema throws badSchema and leaves this unchanged.
    void Serialize(CArchive& ar);
};
