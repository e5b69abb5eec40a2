#pragma once
// CMyTrace: one of the document's four result slots ("Data", "Memory 1" to "Memory 3").
// The calculation drivers write a result's permittivity and permeability here (losses
// positive, one point per frequency); the setup file stores the slot with its drawing
// settings. This is the slot's data; its "Trace Information" page belongs to the chart GUI.

#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <array>
#include <cstdint>
#include <string>

class CArchive;

class CMyTrace {
public:
    // String ids of the four slots' captions.
    static constexpr int kDataCaptionId = 61448;    // "< Data"
    static constexpr int kMemory1CaptionId = 61449; // "< Memory 1"
    static constexpr int kMemory2CaptionId = 61450; // "< Memory 2"
    static constexpr int kMemory3CaptionId = 61451; // "< Memory 3"
    static constexpr const char* kPageTitle = "Trace Information";

    // A slot with default drawing settings and no data; its label is the caption of the string
    // id (empty for any other id).
    explicit CMyTrace(int captionId = 0);

    // Point i of the e array, or of the u array when uArray is set; outside the array 0.
    double GetReal(int i, bool uArray) const;
    double GetImag(int i, bool uArray) const;

    // Both display flags set: the slot holds a result that is shown.
    bool IsFilled() const { return shown && hasData; }
    // Stores a result: copies the arrays and frequencies and sets both flags.
    void StoreResult(const CData& permittivity, const CData& permeability,
                     const CFreqList& frequencies);
    // Empties the slot's data and clears both flags.
    void Clear();

    // The stored form: line-mode flag, second flag, width, style, colour, the 60-byte font
    // record, shown flag, data flag, label, e array, u array, frequency list. Flags read back
    // set only when stored as exactly 1; a stored label "Trace Information" keeps the slot's
    // own label. Loading changes nothing when the record is cut short.
    void Serialize(CArchive& ar);

    std::string label;
    bool lineMode = false;
    bool secondFlag = false;
    std::int32_t lineWidth = 1;
    std::int32_t lineStyle = 0;
    std::uint32_t color = 0; // 0x00BBGGRR, 0 = black
    std::array<std::uint8_t, 60> logFont{};
    bool shown = false;
    bool hasData = false;
    CFreqList frequencies; // Hz
    CData eArray;          // (e', e'')
    CData uArray;          // (u', u'')
};
