/*
 * Builds the frame from the resource tables, then reacts to events. The constructor sets up menu,
 * tool bar, accelerators and status bar; UpdatePanes later turns the document's engine state into
 * pane texts through SetPane. Size changes and destruction are passed on through two optional
 * callbacks, so the frame needs no knowledge of the view or of who shuts the engine down.
 */
#include "methods/cavity/shell/ui/CavityMainFrame.h"

#include "methods/cavity/shell/CavityShellIds.h"
#include "methods/cavity/shell/CavityWrapperDoc.h"
#include "methods/cavity/shell/PaneTexts.h"
#include "methods/cavity/shell/ui/CavityResources.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

namespace cavity {

CMainFrame::CMainFrame(const velloran::ui::CommandRouter& router,
                       const velloran::ui::StringTable& strings)
    : MainFrame(router, strings) {
    setObjectName(QStringLiteral("cavityMainFrame"));
    resize(kWidth, kHeight);
    setWindowTitle(QString::fromStdString(FrameTitle()));
    SetMenu(MainMenu());
    SetToolBar(MainToolBar());
    ToolBar()->setMovable(true);
    ToolBar()->setAllowedAreas(Qt::AllToolBarAreas);
    SetAccelerators(MainAccelerators());
    AddStatusPane(kPortPane, QStringLiteral("Port 1,2"));
    AddStatusPane(kStatePane, QStringLiteral("Offline"));
    // The lock indicators: the platform offers no portable reading of the lock keys, so they
    // stay greyed as when the locks are off.
    for (auto [id, text] : {std::pair{59137u, "CAP"}, {59138u, "NUM"}, {59139u, "SCRL"}}) {
        AddStatusPane(id, QString::fromLatin1(text));
        StatusPane(id)->setEnabled(false);
    }
    statusBar()->showMessage(QString::fromStdString(strings.Load(kIdleString)));
    SetTopmost(true);
}

CMainFrame::~CMainFrame() {
    // Runs in this destructor's body, while the callback members and the base frame still exist.
    if (destroying_)
        destroying_();
}

// Qt's show functions end up here, so this one check covers them; hiding passes even while the
// lock is set.
void CMainFrame::setVisible(bool visible) {
    // While the lock is set the frame neither appears nor comes to the front.
    if (visible && hiddenLock_)
        return;
    MainFrame::setVisible(visible);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    MainFrame::resizeEvent(event);
    if (sized_)
        sized_();
}

void CMainFrame::SetPane(std::uint32_t id, const std::string& text) {
    QLabel* pane = StatusPane(id);
    if (!pane)
        return;
    const QString t = QString::fromStdString(text);
    pane->setText(t);
    // The width follows the text: 40 pixels of text with a margin of 2 gives a pane 44 wide.
    pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(t) + 2 * pane->margin());
}

void CMainFrame::UpdatePanes(const CCavityWrapperDoc* document) {
    int port1 = 0, port2 = 0;
    // The null test comes first, so EnginePorts is called only with a document; the zeros are not
    // shown if it fails.
    if (document && document->EnginePorts(port1, port2))
        SetPane(kPortPane, PortPaneText(port1, port2));
    SetPane(kStatePane, StatePaneText(document ? document->EngineStatusText() : std::string()));
}

} // namespace cavity
