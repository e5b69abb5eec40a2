/*
 * Keeps one result slot's arrays, frequencies, flags and drawing settings, and moves them to and
 * from an archive. StoreResult fills the data and sets both flags in one go; Clear reverses that
 * but leaves the label and drawing settings alone. Serialize holds the writing and the reading
 * side, and the two must list the fields in the same order, because nothing in the stored form
 * names them.
 */
#include "chart/results/MyTrace.h"

#include "model/archive/Archive.h"

namespace {
const char* CaptionOf(int id) {
    switch (id) {
    case CMyTrace::kDataCaptionId:
        return "< Data";
    case CMyTrace::kMemory1CaptionId:
        return "< Memory 1";
    case CMyTrace::kMemory2CaptionId:
        return "< Memory 2";
    case CMyTrace::kMemory3CaptionId:
        return "< Memory 3";
    default:
        return "";
    }
}

// The pointer refers to the array's own storage, so it is for immediate use, before the array is
// resized. For 201 points, index 200 is the last one found; -1 and 201 give null, which the
// getters turn into 0.0.
const CComplex* PointOf(const CData& array, int i) {
    return i >= 0 && i < array.GetSize() ? &array.GetData()[i] : nullptr;
}
} // namespace

CMyTrace::CMyTrace(int captionId) : label(CaptionOf(captionId)) {}

double CMyTrace::GetReal(int i, bool u) const {
    const CComplex* p = PointOf(u ? uArray : eArray, i);
    return p != nullptr ? p->re : 0.0;
}

double CMyTrace::GetImag(int i, bool u) const {
    const CComplex* p = PointOf(u ? uArray : eArray, i);
    return p != nullptr ? p->im : 0.0;
}

void CMyTrace::StoreResult(const CData& permittivity, const CData& permeability,
                           const CFreqList& list) {
    eArray.Copy(permittivity);
    uArray.Copy(permeability);
    frequencies.Copy(list);
    shown = true;
    hasData = true;
}

void CMyTrace::Clear() {
    eArray.SetSize(0);
    uArray.SetSize(0);
    frequencies.SetSize(0);
    shown = false;
    hasData = false;
}

void CMyTrace::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(lineMode ? 1 : 0);
        ar.WriteInt32(secondFlag ? 1 : 0);
        ar.WriteInt32(lineWidth);
        ar.WriteInt32(lineStyle);
        ar.WriteUInt32(color);
        ar.WriteBlock(logFont.data(), logFont.size());
        ar.WriteInt32(shown ? 1 : 0);
        ar.WriteInt32(hasData ? 1 : 0);
        ar.WriteString(label);
        eArray.Serialize(ar);
        uArray.Serialize(ar);
        frequencies.Serialize(ar);
        return;
    }
    // Read everything first, so a short record leaves the slot as it was.
    CMyTrace in;
    in.lineMode = ar.ReadInt32() == 1;
    in.secondFlag = ar.ReadInt32() == 1;
    in.lineWidth = ar.ReadInt32();
    in.lineStyle = ar.ReadInt32();
    in.color = ar.ReadUInt32();
    ar.ReadBlock(in.logFont.data(), in.logFont.size());
    in.shown = ar.ReadInt32() == 1;
    in.hasData = ar.ReadInt32() == 1;
    std::string storedLabel = ar.ReadString();
    in.eArray.Serialize(ar);
    in.uArray.Serialize(ar);
    in.frequencies.Serialize(ar);

    // A field added to the record needs its read above this point and its copy below, otherwise a
    // read that throws halfway would leave the slot with mixed old and new settings.
    lineMode = in.lineMode;
    secondFlag = in.secondFlag;
    lineWidth = in.lineWidth;
    lineStyle = in.lineStyle;
    color = in.color;
    logFont = in.logFont;
    shown = in.shown;
    hasData = in.hasData;
    if (storedLabel != kPageTitle) {
        label = std::move(storedLabel);
    }
    eArray.Copy(in.eArray);
    uArray.Copy(in.uArray);
    frequencies.Copy(in.frequencies);
}
