#pragma once
// CShowDataPane: the docking pane "Trace Data" that holds the trace-data table.

#include <QDockWidget>

class CNewView;

namespace tracedata {

class CShowDataDlg;

class CShowDataPane : public QDockWidget {
public:
    static constexpr int kPaneId = 1000001;

    explicit CShowDataPane(CNewView* view, QWidget* parent = nullptr);

    // Without a view nothing happens. Without an active chart or active trace the table is
    // emptied and the caption is "Trace Data"; otherwise "Trace Data - <label>". With an
    // active chart the table then follows it (rebuild: columns and rows anew).
    void UpdateFromActiveTrace(bool rebuild);
    CShowDataDlg& Dialog() const { return *dialog_; }

private:
    CNewView* view_;
    CShowDataDlg* dialog_;
};

} // namespace tracedata
