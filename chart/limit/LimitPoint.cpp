/*
 * Writes a limit point field by field and reads it back in that order into a local, assigned only
 * after the last read.
 */
#include "chart/limit/LimitPoint.h"

#include "model/archive/Archive.h"

void LimitPoint::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteDouble(stimulus);
        ar.WriteDouble(response);
        ar.WriteByteFlag(connect);
        return;
    }
    ar.ReadSchema({kSchema});
    LimitPoint in;
    in.stimulus = ar.ReadDouble();
    in.response = ar.ReadDouble();
    in.connect = ar.ReadByteFlag();
    *this = in;
}
