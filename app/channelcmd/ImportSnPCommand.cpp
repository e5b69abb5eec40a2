/*
 * Brings a Touchstone set in as a new measured channel. OnBeforeExecute checks the set and, if it
 * is complete, makes and describes the channel through child commands; DoExecute then copies the
 * frequencies and S-parameters into it, calculates, and stores the results. A null data set
 * pointer tells DoExecute to do nothing, and this command's own undo and redo exchange the
 * document's three result slots with a saved copy.
 */
#include "app/channelcmd/ImportSnPCommand.h"

#include "app/channelcmd/ChannelDescCommand.h"
#include "app/channelcmd/ChannelTraces.h"
#include "app/channelcmd/ChartedMeasCommand.h"
#include "app/channelcmd/NewChannelCommand.h"
#include "app/document/TamrixDoc.h"
#include "chart/document/ChartDocument.h"
#include "model/touchstone/SParameter.h"
#include "model/touchstone/SnPData.h"

#include <utility>

using namespace channelcmd;

namespace {
constexpr const char* kNames[] = {"S11", "S21", "S12", "S22"};
} // namespace

CImportSnPCommand::CImportSnPCommand(IChartDocumentSource* v, CTamrixDoc& doc,
                                     const std::string& text, const CSnPData& data)
    : view(ChartDocumentOf(v)), document(doc), newText(text), dataSet(&data) {
    SetName("Import SNP");
}

// Each parameter needs as many values as there are frequencies, because DoExecute indexes them all
// with one counter: 201 frequencies with 200 S12 values are refused.
bool CImportSnPCommand::IsComplete(const CSnPData& data) {
    if (data.GetSize() == 0)
        return false;
    for (const char* name : kNames) {
        const CSParameter* p = data.Lookup(name);
        if (p == nullptr || p->values.GetSize() != data.GetSize())
            return false;
    }
    return true;
}

int CImportSnPCommand::OnBeforeExecute() {
    if (dataSet == nullptr || !IsComplete(*dataSet)) {
        // With the pointer null and newChannel still -1, execute, undo and redo all change
        // nothing.
        dataSet = nullptr;
        return 0;
    }
    auto* add = new CNewChannelCommand(
        view, document.channels, document.channels.GetActiveChannelNumber(), false, false, true);
    ExecuteChildBefore(add);
    newChannel = add->GetNewChannel();
    ExecuteChildBefore(new CChannelDescCommand(document.channels, newChannel, newText));
    return 0;
}

int CImportSnPCommand::DoExecute() {
    CLine* line = document.channels.GetChannel(newChannel);
    if (dataSet == nullptr || line == nullptr)
        return 0;
    const CSnPData& data = *dataSet;
    // The caller's data need not outlive the first execution, so the member lets go of it here and
    // the local reference serves the rest.
    dataSet = nullptr;
    // Saved before the results are calculated and stored, so the copy holds the slots as they
    // were.
    for (int k = 0; k < 3; ++k)
        otherSlots[static_cast<std::size_t>(k)] = document.legacyTraces[k];

    std::vector<double> f;
    for (int i = 0; i < data.GetSize(); ++i)
        f.push_back(data[i]);
    document.channels.SetChannelFrequencies(*line, f);
    const CSParameter* s[4];
    for (int p = 0; p < 4; ++p)
        s[p] = data.Lookup(kNames[p]);
    CData* measured[] = {&line->measured.s11, &line->measured.s21, &line->measured.s12,
                         &line->measured.s22};
    // The channel began as a copy of the active one, so its measured values are emptied first; Add
    // would otherwise append to them.
    for (CData* m : measured)
        m->RemoveAll();
    for (int i = 0; i < data.GetSize(); ++i) {
        for (int p = 0; p < 4; ++p)
            measured[p]->Add(s[p]->values[i]);
    }
    line->options.measuredModel = line->options.model;
    line->hasMeasurement = 1;
    line->Calculate();

    int port1 = 1, port2 = 2;
    document.GetActivePorts(port1, port2);
    CChartedMeasCommand store("", document, newChannel, CPortPair(port1, port2), view);
    store.Execute();
    return 0;
}

// One swap serves both directions: after undo otherSlots holds the imported results, and redo
// exchanges them back.
void CImportSnPCommand::SwapSlots() {
    for (int k = 0; k < 3; ++k)
        std::swap(otherSlots[static_cast<std::size_t>(k)], document.legacyTraces[k]);
}

int CImportSnPCommand::DoUndo() {
    if (newChannel > 0)
        SwapSlots();
    return 0;
}

int CImportSnPCommand::DoRedo() {
    if (newChannel > 0)
        SwapSlots();
    return 0;
}
