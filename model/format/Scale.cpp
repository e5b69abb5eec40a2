/*
 * Loads, stores and sets axis limits; loading fills a temporary record first, so an error midway
 * keeps the old limits.
 */
#include "model/format/Scale.h"

#include "model/archive/Archive.h"

void CScale::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteDouble(xMin);
        ar.WriteDouble(xMax);
        ar.WriteDouble(yMin);
        ar.WriteDouble(yMax);
        return;
    }
    ar.ReadSchema({1});
    CScale s;
    s.xMin = ar.ReadDouble();
    s.xMax = ar.ReadDouble();
    s.yMin = ar.ReadDouble();
    s.yMax = ar.ReadDouble();
    *this = s;
}

void CScale::SetXRange(double minimum, double maximum) {
    // Equal ends would leave an axis of zero length: 5 and 5 become 4 and 6. Reversed ends are
    // kept as given.
    if (minimum == maximum) {
        minimum -= 1.0;
        maximum += 1.0;
    }
    xMin = minimum;
    xMax = maximum;
}

void CScale::SetYRange(double minimum, double maximum) {
    if (minimum == maximum) {
        minimum -= 1.0;
        maximum += 1.0;
    }
    yMin = minimum;
    yMax = maximum;
}
