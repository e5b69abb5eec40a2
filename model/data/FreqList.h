#pragma once

#include "model/data/PodArray.h"

class CArchive;

// Growable list of doubles: a sweep's frequencies in hertz, or a trace's value list.
class CFreqList : public velloran::PodArray<double> {
public:
    // Empties this list, then appends every value of source.
    void Copy(const CFreqList& source) { CopyFrom(source); }

    // Count in the archive's count form, then the doubles. Loading replaces the list only
    // when every value was read; on an error it is left as it was.
    void Serialize(CArchive& ar) { SerializeElements(ar); }
};
