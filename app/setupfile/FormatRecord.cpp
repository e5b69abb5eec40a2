/*
 * Reads or writes one display-format record, with the archive's direction deciding which, so a
 * single sequence of calls serves both and they cannot drift apart.
 */
#include "app/setupfile/FormatRecord.h"

#include "model/archive/Archive.h"

namespace {

void Texts(CArchive& ar, std::string* texts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (ar.IsLoading())
            texts[i] = ar.ReadString();
        else
            ar.WriteString(texts[i]);
    }
}

void Doubles(CArchive& ar, FormatRecord::Limits& limits) {
    for (double& v : limits) {
        if (ar.IsLoading())
            v = ar.ReadDouble();
        else
            ar.WriteDouble(v);
    }
}

} // namespace

// The order of these calls is the stored layout and differs from the order of the members;
// swapping two would misread existing files.
void FormatRecord::Serialize(CArchive& ar) {
    Doubles(ar, limits1);
    for (std::int32_t& v : values) {
        if (ar.IsLoading())
            v = ar.ReadInt32();
        else
            ar.WriteInt32(v);
    }
    // A single string is passed as an array of one.
    Texts(ar, &extraText, 1);
    Texts(ar, texts.data(), texts.size());
    Texts(ar, units1.data(), units1.size());
    Doubles(ar, limits2);
    Texts(ar, units2.data(), units2.size());
    Doubles(ar, limits3);
    Texts(ar, units3.data(), units3.size());
}
