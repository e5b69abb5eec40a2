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
