/*
 * Creates, deletes and overwrites trace memories in the shared memory store and keeps the charts
 * in step. A memory taken out of the store is held in savedMemory with one reference until undo or
 * redo gives it back or the destructor releases it. Traces follow the memory: a new one is shown
 * by a child run after the store has it, and a deleted one first loses the traces that show it.
 * Overwriting keeps the traces and makes them read their data again.
 */
#include "chart/viewcmd/MemoryCommands.h"

#include "chart/document/ChartDocument.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataMemoryMgr.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Memories are keyed by 16-bit source ids; any other number names no memory.
bool IsSource(int memorySource) {
    return memorySource >= 0 && memorySource <= 0xFFFF;
}

// Call only after IsSource has passed: the cast would turn 65537 into 1 and address another
// source's memories.
std::uint16_t Source(int memorySource) {
    return static_cast<std::uint16_t>(memorySource);
}

// Clearing the caller's pointer makes a second call harmless, so undo, redo and the destructor can
// all use it.
void ReleaseHeld(CDataContainer*& held) {
    if (held != nullptr)
        held->Release();
    held = nullptr;
}

// Gives a taken memory back to its slot. The store adds its own reference, so the command's
// one is released; a slot taken meanwhile leaves the memory with the command.
void GiveBack(int source, int index, CDataContainer*& held) {
    // A held memory also proves the source number valid, because TakeMemory is reached only after
    // an IsSource check; the casts below rely on that.
    if (held == nullptr)
        return;
    if (GetDataMemoryMgr()->GetMemory(Source(source), index) != nullptr)
        return;
    // Any result other than 1 leaves the reference with the command, for a later try or the
    // destructor.
    if (GetDataMemoryMgr()->RestoreMemory(Source(source), index, held) == 1)
        ReleaseHeld(held);
}

} // namespace

CNewMemoryCommand::CNewMemoryCommand(int memorySource, CDataContainer* sourceContainer, bool show,
                                     IChartDocumentSource* charts, const std::string& memoryName)
    : memorySource(memorySource), sourceContainer(sourceContainer), show(show),
      doc(ChartDocumentOf(charts)), memoryName(memoryName) {}

// Matters when the command is dropped while undone, with the memory still in its hands.
CNewMemoryCommand::~CNewMemoryCommand() {
    ReleaseHeld(savedMemory);
}

int CNewMemoryCommand::DoExecute() {
    // With no container or a source outside 16 bits memoryIndex stays -1, which turns the later
    // steps into no-ops.
    if (sourceContainer != nullptr && IsSource(memorySource))
        memoryIndex = GetDataMemoryMgr()->AddMemory(Source(memorySource), sourceContainer);
    return 0;
}

int CNewMemoryCommand::OnAfterExecute() {
    if (!show || doc == nullptr || memoryIndex < 1)
        return 0;
    // The trace is made from the stored memory, so this cannot run before DoExecute. It is
    // inserted without being activated.
    std::unique_ptr<CNewTrace> trace(
        CreateMemoryTrace(*GetDataMemoryMgr(), Source(memorySource), memoryIndex));
    if (!trace)
        return 0;
    trace->SetName(memoryName);
    return ExecuteChildAfter(
        new CNewTraceCommand(doc, doc->GetActivePlotIndex(), std::move(trace), false));
}

int CNewMemoryCommand::DoUndo() {
    // Taking again while a memory is held would overwrite the pointer and lose its reference.
    if (memoryIndex >= 1 && savedMemory == nullptr)
        GetDataMemoryMgr()->TakeMemory(Source(memorySource), memoryIndex, &savedMemory);
    return 0;
}

int CNewMemoryCommand::DoRedo() {
    // Puts the same container back instead of adding a new one, so the memory keeps its index and
    // its values even if the source has been measured again.
    GiveBack(memorySource, memoryIndex, savedMemory);
    return 0;
}

CDeleteMemoryCommand::CDeleteMemoryCommand(IChartDocumentSource* charts, int memorySource,
                                           int memoryIndex)
    : doc(ChartDocumentOf(charts)), memorySource(memorySource), memoryIndex(memoryIndex) {}

CDeleteMemoryCommand::~CDeleteMemoryCommand() {
    ReleaseHeld(savedMemory);
}

int CDeleteMemoryCommand::OnBeforeExecute() {
    if (!IsSource(memorySource))
        return 0;
    const CDataContainer* memory = GetDataMemoryMgr()->GetMemory(Source(memorySource), memoryIndex);
    if (memory == nullptr || doc == nullptr)
        return 0;
    // Traces are matched by the registry id of the container they show, across all charts. They
    // are collected before any is deleted, since deletion would change the counts being looped
    // over.
    const int registryId = memory->registryId;
    std::vector<std::pair<int, int>> shown;
    for (int c = 0; c < doc->GetPlotCount(); ++c) {
        const CPlotModel* plot = doc->GetPlot(c);
        for (int t = 0; t < plot->GetTraceCount(); ++t) {
            const CNewTrace* trace = plot->GetTrace(t);
            if (trace->GetType() == CNewTrace::kTypeMemory &&
                trace->GetDataContainer() != nullptr &&
                trace->GetDataContainer()->registryId == registryId)
                shown.emplace_back(c, trace->GetId());
        }
    }
    DeleteTracesAsChildren(*this, doc, shown);
    return 0;
}

int CDeleteMemoryCommand::DoExecute() {
    // The memory leaves the store even when there is no view; just the search for traces needs
    // one.
    if (savedMemory == nullptr && IsSource(memorySource))
        GetDataMemoryMgr()->TakeMemory(Source(memorySource), memoryIndex, &savedMemory);
    return 0;
}

int CDeleteMemoryCommand::DoUndo() {
    GiveBack(memorySource, memoryIndex, savedMemory);
    return 0;
}

COverwriteMemoryCommand::COverwriteMemoryCommand(IChartDocumentSource* charts, int memorySource,
                                                 int memoryIndex, CDataContainer* sourceContainer)
    : doc(ChartDocumentOf(charts)), memorySource(memorySource), memoryIndex(memoryIndex),
      sourceContainer(sourceContainer) {}

COverwriteMemoryCommand::~COverwriteMemoryCommand() {
    ReleaseHeld(savedMemory);
}

int COverwriteMemoryCommand::DoExecute() {
    if (sourceContainer == nullptr || !IsSource(memorySource) ||
        GetDataMemoryMgr()->GetMemory(Source(memorySource), memoryIndex) == nullptr)
        return 0;
    // Redo comes through here too. The checks above return first, so a held memory is dropped only
    // when a new one is about to be saved. The command takes no reference on sourceContainer, so
    // it must still exist at redo.
    ReleaseHeld(savedMemory);
    GetDataMemoryMgr()->OverwriteMemory(Source(memorySource), memoryIndex, sourceContainer,
                                        &savedMemory);
    RefreshView();
    return 0;
}

int COverwriteMemoryCommand::DoUndo() {
    if (savedMemory == nullptr)
        return 0;
    // The overwritten values are not kept, because redo takes them from the source container
    // again. Clearing savedMemory afterwards makes a repeated undo do nothing.
    GetDataMemoryMgr()->OverwriteMemory(Source(memorySource), memoryIndex, savedMemory, nullptr);
    ReleaseHeld(savedMemory);
    RefreshView();
    return 0;
}

// Updates every memory trace, not just those of the overwritten memory, and then has all charts
// redrawn.
void COverwriteMemoryCommand::RefreshView() {
    if (doc == nullptr)
        return;
    // The memory traces hold their values, not the memory: they read it again.
    for (int c = 0; c < doc->GetPlotCount(); ++c) {
        const CPlotModel* plot = doc->GetPlot(c);
        for (int t = 0; t < plot->GetTraceCount(); ++t) {
            CNewTrace* trace = plot->GetTrace(t);
            if (trace->GetType() == CNewTrace::kTypeMemory)
                trace->UpdateData();
        }
    }
    doc->InvalidateAllPlots();
}
