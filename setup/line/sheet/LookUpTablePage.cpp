/*
 * Copies a chosen band row into the sheet's page fields, limited to the value groups ticked on the
 * page, and keeps the choice made in the waveguide dialog. The channel sees none of it before the
 * sheet is applied.
 */
#include "setup/line/sheet/LookUpTablePage.h"

#include "platform/operator/Operator.h"
#include "setup/line/sheet/LineSetup.h"

bool CLookUpTable::Apply(CLineSetup* sheet, int selectedRow) {
    if (!sheet || selectedRow < 0) {
        return false;
    }
    currentRow = GetBandEntry(selectedRow);
    const double cutoff = currentRow.GetCutoffFrequency();
    // A row with zero cutoff also switches the holder to coax, any other to waveguide.
    if (setCutoff) {
        sheet->SetCutoffFromBand(cutoff);
    }
    if (setAirGap) {
        sheet->SetWaveguideGapWidthsMm(currentRow.GetHeight());
        sheet->SetCoaxOuterDiametersMm(currentRow.GetOuterDiameter());
        sheet->SetCoaxInnerDiametersMm(currentRow.GetInnerDiameter());
    }
    if (setStartStop) {
        sheet->SetStartFromBand(currentRow.GetLowerFrequency());
        sheet->SetStopFromBand(currentRow.GetUpperFrequency());
    }
    sheet->SetModified(SheetPage::Band);
    return true;
}

std::optional<SheetMessage> CWgLookUpDlg::Accept(int selectedRow, bool frequencyRange, bool width) {
    if (selectedRow < 0 || selectedRow >= GetWaveguideCount()) {
        return SheetMessage{"Please select a waveguide!", "Error",
                            velloran::op::kOk | velloran::op::kIconStop};
    }
    // Stored only for a valid row; a refusal leaves the earlier choice and boxes unchanged.
    chosen_ = selectedRow;
    useFrequencyRange_ = frequencyRange;
    useWidth_ = width;
    return std::nullopt;
}

void CWgLookUpDlg::GetSelectedBand(BandEntry& row) const {
    GetWaveguideBand(chosen_, row);
}
