#pragma once
// "Open Data File" of the arch application: a ".prn" file's TE and TM reflectivity shown in a
// new channel, a copy of the active one described by the file's label, with its result traces
// and, when the operator chose them, the file's chart title and subtitle. Everything it makes
// is a child step, so one undo takes the channel, its results, its traces and the titles away
// and redo brings the same channel back.

#include "model/command/Q7360RCommand.h"

#include <string>
#include <vector>

class CArchDoc;

class ArchOpenDataFileCommand : public CQ7360RCommand {
public:
    struct Contents {
        std::vector<double> frequencies; // Hz
        std::vector<double> te, tm;      // dB, one per frequency
        std::string label;               // the new channel's description and trace name
        bool useTitle = false, useSubtitle = false;
        std::string title, subtitle;
    };
    ArchOpenDataFileCommand(CArchDoc& document, Contents contents);

    int OnBeforeExecute() override;
    int DoExecute() override;
    int OnAfterExecute() override;
    int DoUndo() override;
    int DoRedo() override;

    // The new channel's number, -1 before the command ran.
    int NewChannel() const { return newChannel_; }

private:
    CArchDoc& doc_;
    Contents contents_;
    int newChannel_ = -1;
};
