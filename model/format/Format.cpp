/*
 * Writes and reads one settings record as a bare run of fields with no schema or length. The order
 * and number of fields are therefore the whole layout: a change on one side alone would shift
 * every later value, including what follows the record in the archive. Small helpers keep the
 * repeated limits and unit groups alike on both sides.
 */
#include "model/format/Format.h"

#include "model/archive/Archive.h"

namespace {

void WriteLimits(CArchive& ar, const CFormat::Limits& l) {
    ar.WriteDouble(l.a);
    ar.WriteDouble(l.b);
    ar.WriteDouble(l.c);
    ar.WriteDouble(l.d);
}

CFormat::Limits ReadLimits(CArchive& ar) {
    CFormat::Limits l;
    l.a = ar.ReadDouble();
    l.b = ar.ReadDouble();
    l.c = ar.ReadDouble();
    l.d = ar.ReadDouble();
    return l;
}

void WriteUnits(CArchive& ar, const CFormat::UnitPair& u) {
    ar.WriteString(u.first);
    ar.WriteString(u.second);
}

CFormat::UnitPair ReadUnits(CArchive& ar) {
    CFormat::UnitPair u;
    u.first = ar.ReadString();
    u.second = ar.ReadString();
    return u;
}

} // namespace

void CFormat::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteLimits(ar, limits[0]);
        ar.WriteInt32(ints[0]);
        ar.WriteInt32(ints[1]);
        ar.WriteString(extraText);
        for (const std::string& t : texts)
            ar.WriteString(t);
        WriteUnits(ar, units[0]);
        WriteLimits(ar, limits[1]);
        WriteUnits(ar, units[1]);
        WriteLimits(ar, limits[2]);
        WriteUnits(ar, units[2]);
        return;
    }
    // Filled completely before the assignment below, so a read that throws leaves the current
    // object untouched.
    CFormat in;
    in.limits[0] = ReadLimits(ar);
    in.ints[0] = ar.ReadInt32();
    in.ints[1] = ar.ReadInt32();
    in.extraText = ar.ReadString();
    for (std::string& t : in.texts)
        t = ar.ReadString();
    in.units[0] = ReadUnits(ar);
    in.limits[1] = ReadLimits(ar);
    in.units[1] = ReadUnits(ar);
    in.limits[2] = ReadLimits(ar);
    in.units[2] = ReadUnits(ar);
    *this = std::move(in);
}
