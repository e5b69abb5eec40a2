#pragma once
// The undoable trace-memory commands over the process's memory store: a new memory (and its
// trace), deleting a memory with every trace that shows it, and overwriting a memory with the
// current data of its source. Memories are named by their source container's registry id and
// their index (1 and up). A memory a command has taken out keeps one reference, which the
// command gives back or releases.

#include "model/command/Q7360RCommand.h"

#include <string>

class CDataContainer;
class CChartDocument;
class IChartDocumentSource;

class CNewMemoryCommand : public CQ7360RCommand {
public:
    // The view may be null when show is false.
    CNewMemoryCommand(int memorySource, CDataContainer* sourceContainer, bool show,
                      IChartDocumentSource* charts, const std::string& memoryName);
    ~CNewMemoryCommand() override;
    std::string GetName() const override { return "New Memory"; }
    int DoExecute() override;
    int OnAfterExecute() override;
    int DoRedo() override;
    int DoUndo() override;

    // The slot the memory went into; -1 before the first execution.
    int GetMemoryIndex() const { return memoryIndex; }

private:
    int memorySource;
    CDataContainer* sourceContainer;
    int memoryIndex = -1;
    CDataContainer* savedMemory = nullptr;
    bool show;
    CChartDocument* doc;
    std::string memoryName;
};

class CDeleteMemoryCommand : public CQ7360RCommand {
public:
    CDeleteMemoryCommand(IChartDocumentSource* charts, int memorySource, int memoryIndex);
    ~CDeleteMemoryCommand() override;
    std::string GetName() const override { return "Delete Memory"; }
    int OnBeforeExecute() override;
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    CChartDocument* doc;
    int memorySource;
    int memoryIndex;
    CDataContainer* savedMemory = nullptr;
};

class COverwriteMemoryCommand : public CQ7360RCommand {
public:
    COverwriteMemoryCommand(IChartDocumentSource* charts, int memorySource, int memoryIndex,
                            CDataContainer* sourceContainer);
    ~COverwriteMemoryCommand() override;
    std::string GetName() const override { return "Overwrite Memory"; }
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    void RefreshView();

    CChartDocument* doc;
    int memorySource;
    int memoryIndex;
    CDataContainer* sourceContainer;
    CDataContainer* savedMemory = nullptr;
};
