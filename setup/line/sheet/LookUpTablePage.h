#pragma once
// The "Lookup table" page, which copies a band's nominal values into the other pages, and the
// waveguide chooser of the sample-length calculator.

#include "setup/line/sheet/BandTable.h"
#include "setup/line/sheet/SheetMessage.h"

#include <optional>

class CLineSetup;

class CLookUpTable {
public:
    static constexpr const char* kCaption = "Lookup table";
    bool setStartStop = true;
    bool setCutoff = true;
    bool setAirGap = true;
    BandEntry currentRow;

    // "Apply" with the selected list row (-1: none). Without a sheet or a row nothing happens;
    // false then.
    bool Apply(CLineSetup* sheet, int selectedRow);
};

// "Rectangular Waveguides Widely Used".
class CWgLookUpDlg {
public:
    static constexpr const char* kCaption = "Rectangular Waveguides Widely Used";
    // OK with the selected row (position among the waveguide rows, -1 none) and the two boxes;
    // a message when nothing is selected (the dialog then stays).
    std::optional<SheetMessage> Accept(int selectedRow, bool frequencyRange, bool width);
    bool UseFrequencyRange() const { return useFrequencyRange_; }
    bool UseWidth() const { return useWidth_; }
    void GetSelectedBand(BandEntry& row) const;

private:
    int chosen_ = -1;
    bool useFrequencyRange_ = true;
    bool useWidth_ = true;
};
