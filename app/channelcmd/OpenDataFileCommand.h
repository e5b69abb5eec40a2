#pragma once
// "Open Data File": a data file's results (permittivity and permeability at its own
// frequencies) shown in a new channel, as a trace named by the label, optionally with the
// file's chart title and subtitle. Everything is done by children, so one undo takes the
// channel, its results, its trace and the titles away.

#include "chart/results/MyTrace.h"
#include "model/command/Q7360RCommand.h"

#include <string>

class CChannelMgr;
class CChartDocument;
class IChartDocumentSource;

class COpenDataFileCommand : public CQ7360RCommand {
public:
    // The record is copied: the caller may free it at once. An empty label leaves the new
    // channel without description.
    COpenDataFileCommand(IChartDocumentSource* view, CChannelMgr& channels, const CMyTrace& record,
                         bool useTitle, const std::string& title, bool useSubtitle,
                         const std::string& subtitle, bool useLabel, const std::string& label);
    int OnBeforeExecute() override;
    int DoExecute() override;
    int OnAfterExecute() override;

    int GetNewChannel() const { return newChannel; }

private:
    CChartDocument* view; // the charts the commands change (may be null)
    CChannelMgr& channelMgr;
    CMyTrace record;
    bool useTitle;
    std::string title;
    bool useSubtitle;
    std::string subtitle;
    bool useLabel;
    std::string label;
    int newChannel = -1;
};
