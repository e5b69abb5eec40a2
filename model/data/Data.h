#pragma once

#include "model/data/Complex.h"
#include "model/data/PodArray.h"

class CArchive;

// Array of complex points, one per frequency of the sweep. Points are contiguous 16-byte
// (re, im) pairs, so the whole array is stored, loaded and filled by an instrument module as
// one block.
class CData : public velloran::PodArray<CComplex> {
public:
    // Empties this array (growth step kept), then appends every point of source.
    void Copy(const CData& source) { CopyFrom(source); }

    // Point count in the archive's count form, then count x 16 bytes. Loading replaces the
    // array only when every point was read; on an error it is left as it was.
    void Serialize(CArchive& ar) { SerializeElements(ar); }
};
