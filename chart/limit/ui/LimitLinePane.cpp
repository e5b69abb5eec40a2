#include "chart/limit/ui/LimitLinePane.h"

#include "chart/limit/ui/LimitLineDlg.h"
#include "chart/limit/ui/LimitLineHost.h"
#include "platform/text/Printf.h"

#include <QDockWidget>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Lines of a fiftieth and pages of a tenth of the range; the bar stays visible, disabled,
// while there is nothing to scroll. Qt sets its own steps whenever it lays the area out.
class StepScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool done = QScrollArea::eventFilter(watched, event);
        SetSteps();
        return done;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        SetSteps();
    }

private:
    void SetSteps() {
        QScrollBar* bar = verticalScrollBar();
        const int range = bar->maximum();
        bar->setSingleStep(std::max(1, range / 50));
        bar->setPageStep(std::max(1, range / 10));
        bar->setEnabled(range > 0);
    }
};

} // namespace

CLimitLinePane::CLimitLinePane(ILimitLineHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_scroll(new StepScrollArea(this)),
      m_dialog(new CLimitLineDlg(host)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // The editor keeps its first height; a shorter pane scrolls it.
    m_dialog->setMinimumHeight(m_dialog->sizeHint().height());
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setWidget(m_dialog);
    // Never narrower than the editor: a narrower pane would cut its right side, and scrolling
    // sideways to a button would take its switches out of view.
    m_scroll->setMinimumWidth(m_dialog->minimumSizeHint().width() + 2 * m_scroll->frameWidth() +
                              m_scroll->verticalScrollBar()->sizeHint().width());
    SetCaption("Limit Test");
    if (parent != nullptr)
        parent->installEventFilter(this);
}

bool CLimitLinePane::eventFilter(QObject* watched, QEvent* event) {
    // A dock takes its caption from the pane once the pane is put into it.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest)
        if (auto* dock = qobject_cast<QDockWidget*>(watched))
            if (dock->windowTitle() != windowTitle())
                dock->setWindowTitle(windowTitle());
    return QWidget::eventFilter(watched, event);
}

void CLimitLinePane::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            dock->setWindowTitle(caption);
            break;
        }
    }
}

void CLimitLinePane::UpdateFromActiveChart(bool force, bool fromChart) {
    if (!m_host.HasActiveView())
        return;
    const int chart = m_host.GetActiveChartIndex();
    SetCaption(chart >= 0 ? QString::fromStdString(
                                velloran::text::Sprintf("Limit Test - Chart %d", chart + 1))
                          : QStringLiteral("Limit Test"));
    m_dialog->Reload(force, fromChart);
}

QWidget* CreateLimitLinePane(QWidget* parent, ILimitLineHost& host) {
    return new CLimitLinePane(host, parent);
}

void UpdateLimitLinePane(QWidget* pane, bool force, bool fromChart) {
    if (auto* p = qobject_cast<CLimitLinePane*>(pane))
        p->UpdateFromActiveChart(force, fromChart);
}
