#pragma once
// The undoable record of a new arch measurement ("Trigger Measurement"): executing it stores
// the channel's result and reflectivity data sets from the channel and the result slot; undo
// puts the sets' earlier contents back and redo the new ones. After each step the host redraws
// the channel's traces; a channel no chart showed gets its result traces first. A new
// measurement scales the active chart to its readings (the marks left out), as a data file
// opened does.

#include "app/frame/MeasurementCommand.h"

#include <string>

class CArchDoc;

class ArchMeasCommand : public frame::CMeasurementCommand {
public:
    ArchMeasCommand(const std::string& name, CArchDoc& document, int channel);

protected:
    int DoExecute() override;
    bool Store() override;
    void Stored() override;
    void Refresh() override;

private:
    CArchDoc& doc_;
};
