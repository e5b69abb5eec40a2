#include "model/data/MeasDataId.h"

#include "model/archive/Archive.h"

void CMeasDataId::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(ports.port1);
        ar.WriteInt32(ports.port2);
        ar.WriteInt32(kind);
        ar.WriteInt32(setupId);
        return;
    }
    const std::int32_t schema = ar.ReadSchema({1, 2});
    CMeasDataId loaded;
    loaded.ports.port1 = ar.ReadInt32();
    loaded.ports.port2 = ar.ReadInt32();
    loaded.kind = ar.ReadInt32();
    // Records of the first schema predate several channels: they belong to the first.
    loaded.setupId = schema >= 2 ? ar.ReadInt32() : 1;
    *this = loaded;
}
