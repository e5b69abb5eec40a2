#pragma once
// "Import SNP": a two-port Touchstone set in a new channel, a copy of the active one described
// by the file's name, whose measured S-parameters become the set's and whose results are
// calculated and stored. The new channel's children do the undoable part: undo takes the
// channel, its results and its traces away, and puts the document's result slots back.

#include "chart/results/MyTrace.h"
#include "model/command/Q7360RCommand.h"

#include <array>
#include <string>

class CChartDocument;
class IChartDocumentSource;
class CSnPData;
class CTamrixDoc;

class CImportSnPCommand : public CQ7360RCommand {
public:
    // The data set is used during the first execution only. One without S11, S21, S12 and S22
    // at one value per frequency, or without frequencies, imports nothing.
    CImportSnPCommand(IChartDocumentSource* view, CTamrixDoc& document, const std::string& text,
                      const CSnPData& dataSet);
    int OnBeforeExecute() override;
    int DoExecute() override;
    int DoUndo() override;
    int DoRedo() override;

    int GetNewChannel() const { return newChannel; }
    // The set can be imported.
    static bool IsComplete(const CSnPData& dataSet);

private:
    void SwapSlots();

    CChartDocument* view; // the charts the commands change (may be null)
    CTamrixDoc& document;
    int newChannel = -1;
    std::string newText;
    const CSnPData* dataSet;
    std::array<CMyTrace, 3> otherSlots; // the result slots of the state not in the document
};
