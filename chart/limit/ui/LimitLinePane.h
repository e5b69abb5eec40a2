#pragma once
// The "Limit Test" pane of the main frame: the limit-line editor over its whole client area,
// scrolled vertically when the pane is shorter than the editor.
//
// Use: the main frame makes a dock and puts CreateLimitLinePane(dock, host) into it; when a
// chart becomes active it calls UpdateLimitLinePane(pane, true, true), when a trace is
// activated or removed UpdateLimitLinePane(pane, false, false). The pane's caption (and that
// of a dock it sits in) follows the active chart: "Limit Test - Chart 2".

#include <QWidget>

class CLimitLineDlg;
class ILimitLineHost;
class QScrollArea;

class CLimitLinePane : public QWidget {
    Q_OBJECT
public:
    // host outlives the pane.
    CLimitLinePane(ILimitLineHost& host, QWidget* parent = nullptr);

    // Nothing without an active chart view; otherwise the caption follows the active chart
    // and the editor reloads with the two flags.
    void UpdateFromActiveChart(bool force, bool fromChart);
    CLimitLineDlg* Dialog() const { return m_dialog; }
    QScrollArea* ScrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCaption(const QString& caption);

    ILimitLineHost& m_host;
    QScrollArea* m_scroll;
    CLimitLineDlg* m_dialog;
};

// The pane as the dock takes it; the host outlives it.
QWidget* CreateLimitLinePane(QWidget* parent, ILimitLineHost& host);
// UpdateFromActiveChart on a pane CreateLimitLinePane made; nothing for any other widget.
void UpdateLimitLinePane(QWidget* pane, bool force, bool fromChart);
