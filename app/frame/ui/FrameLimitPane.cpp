/*
 * Connects the limit-line pane to the view and to the limit-line files. The host given to the pane
 * converts between the chart's lines and the file module's records on each save, load or import,
 * so neither side needs the other's types. Installing creates host and pane, ties their lifetimes
 * together and hands the pane to the frame's panes with a refresh callback.
 */
#include "app/frame/ui/FrameLimitPane.h"

#include "app/datafiles/LimitLineFile.h"
#include "app/frame/ui/FramePanes.h"
#include "chart/limit/ui/LimitLinePane.h"
#include "chart/limit/ui/ViewLimitLineHost.h"

#include <QDockWidget>
#include <memory>

namespace frame {

namespace {

// Copies field by field and keeps the order of lines and points; a field added to either type must
// be added here and in FromRecords.
std::vector<datafiles::LimitLineRecord> ToRecords(const std::vector<LimitLine>& lines) {
    std::vector<datafiles::LimitLineRecord> records;
    records.reserve(lines.size());
    for (const LimitLine& line : lines) {
        datafiles::LimitLineRecord r;
        r.type = line.type;
        r.format = line.format;
        for (const LimitPoint& p : line.points) {
            r.points.push_back({p.stimulus, p.response, p.connect});
        }
        records.push_back(std::move(r));
    }
    return records;
}

// An absent result stays absent, while a file read with no lines gives an empty list, so the
// caller can tell the two apart.
std::optional<std::vector<LimitLine>>
FromRecords(const std::optional<std::vector<datafiles::LimitLineRecord>>& records) {
    if (!records) {
        return std::nullopt;
    }
    std::vector<LimitLine> lines;
    lines.reserve(records->size());
    for (const datafiles::LimitLineRecord& r : *records) {
        LimitLine line;
        line.type = r.type;
        line.format = r.format;
        for (const datafiles::LimitPointRecord& p : r.points) {
            line.points.push_back({p.stimulus, p.response, p.connect});
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

class FrameLimitHost : public CViewLimitLineHost {
public:
    using CViewLimitLineHost::CViewLimitLineHost;

    bool SaveLimitLines(const std::string& path, const std::vector<LimitLine>& lines) override {
        return datafiles::SaveLimitLineFile(path, ToRecords(lines));
    }
    std::optional<std::vector<LimitLine>> LoadLimitLines(const std::string& path) override {
        return FromRecords(datafiles::LoadLimitLineFile(path));
    }
    std::optional<std::vector<LimitLine>> ImportLimitLines(const std::string& path) override {
        return FromRecords(datafiles::ImportLimitLinesFromPrn(path));
    }
};

// Owns the host; made a child of the pane after the pane's own children, so it goes last.
class HostHolder : public QObject {
public:
    // The host gets a function that returns the view's address; the view must therefore still
    // exist whenever the host calls it.
    explicit HostHolder(CNewView& view) : host([&view] { return &view; }) {}
    FrameLimitHost host;
};

} // namespace

void InstallLimitTestPane(FramePanes& panes) {
    QDockWidget& dock = panes.LimitTestPane();
    // The pane needs the host at its creation, so the holder starts without a parent and is given
    // to the pane two steps later.
    auto* holder = new HostHolder(panes.View());
    QWidget* pane = CreateLimitLinePane(&dock, holder->host);
    holder->setParent(pane);
    panes.SetLimitTestPaneWidget(pane);
    panes.SetLimitTestRefresh(
        [pane](bool force, bool reload) { UpdateLimitLinePane(pane, force, reload); });
}

} // namespace frame
