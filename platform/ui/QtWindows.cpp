#include "platform/ui/QtWindows.h"

#include "platform/operator/ModalLoop.h"
#include "platform/ui/QtOperator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace velloran::ui {

namespace {
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), text.size());
}

// Widest a status text may make its window before it wraps, in pixels.
constexpr int kMaxTextWidth = 640;
// Room the window manager's frame takes from the title bar: buttons, icon, margins.
constexpr int kTitleBarExtra = 120;

// Sizes a status or progress window to its texts: the label as wide as its longest line
// (within the bounds), the window wide enough for its title, then tall enough for the
// wrapped text.
void FitToText(QDialog* dialog, QLabel* label, int minTextWidth) {
    const QFontMetrics metrics(label->font());
    int longest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
        longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    label->setMinimumWidth(std::clamp(longest + 2, minTextWidth, kMaxTextWidth));
    const QFontMetrics titleMetrics(QApplication::font("QMdiSubWindowTitleBar"));
    dialog->setMinimumWidth(titleMetrics.horizontalAdvance(dialog->windowTitle()) +
                            kTitleBarExtra);
    // The wrapped label's height depends on its width: let the layout settle it.
    if (QLayout* layout = dialog->layout()) {
        layout->activate();
    }
    dialog->adjustSize();
    dialog->resize(dialog->size().expandedTo(dialog->minimumSizeHint()));
}

// A window the work that follows will keep the event loop from serving must carry its text
// now: wait (briefly) until the platform has mapped it, then paint it at once.
void PaintNow(QDialog* dialog) {
    if (!dialog->isVisible()) {
        return;
    }
    // The work goes on after the paint: no call from another process may run in between.
    const op::ModalLoop modal;
    QElapsedTimer waited;
    waited.start();
    while ((!dialog->windowHandle() || !dialog->windowHandle()->isExposed()) &&
           waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    dialog->repaint();
}
} // namespace

// The close box only raises the window's flag: the sequence that owns the window ends it.
// A close that the program itself asks for (the application quitting) goes through, so that
// an open status window never keeps the application from ending.
static void ClosePolicy(QCloseEvent* event) {
    if (event->spontaneous()) {
        event->ignore();
    } else {
        event->accept();
    }
}

void CenterWindow(QWidget* window) {
    if (!window) {
        return;
    }
    window->adjustSize();
    QRect area;
    if (QWidget* parent = window->parentWidget(); parent && parent->isVisible()) {
        area = parent->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (!area.isValid()) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

QtStatusDialog::QtStatusDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StatusWindow"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    text = new QLabel(this);
    text->setObjectName(QStringLiteral("statusText"));
    text->setMinimumWidth(kStatusTextWidth);
    text->setWordWrap(true);
    layout->addWidget(text);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setVisible(false);
    cancel->setEnabled(false);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, [this] { cancelPressed = true; });
}

void QtStatusDialog::reject() {
    if (cancel->isVisible() && cancel->isEnabled()) {
        cancelPressed = true;
    }
}

void QtStatusDialog::closeEvent(QCloseEvent* event) {
    reject();
    ClosePolicy(event);
}

QtStatusWindow::QtStatusWindow(QtOperator& owner, int dialogId)
    : owner_(owner), dialog_(new QtStatusDialog(owner.MainWindow())) {
    dialog_->setProperty("dialogId", dialogId);
    owner_.RegisterLive(dialog_);
}

QtStatusWindow::~QtStatusWindow() {
    if (dialog_) {
        owner_.UnregisterLive(dialog_);
        delete dialog_.data();
    }
}

void QtStatusWindow::SetTitle(std::string_view title) {
    if (dialog_) {
        dialog_->setWindowTitle(Text(title));
        FitToText(dialog_, dialog_->text, kStatusTextWidth);
    }
}

void QtStatusWindow::SetText(std::string_view text) {
    if (dialog_) {
        dialog_->text->setText(Text(text));
        FitToText(dialog_, dialog_->text, kStatusTextWidth);
        PaintNow(dialog_);
    }
}

void QtStatusWindow::Center() {
    CenterWindow(dialog_);
}

void QtStatusWindow::Show() {
    if (dialog_) {
        FitToText(dialog_, dialog_->text, kStatusTextWidth);
        dialog_->show();
        PaintNow(dialog_);
    }
}

void QtStatusWindow::Hide() {
    if (dialog_) {
        dialog_->hide();
    }
}

bool QtStatusWindow::IsVisible() const {
    return dialog_ && dialog_->isVisible();
}

void QtStatusWindow::SetCancelVisible(bool visible) {
    if (dialog_) {
        dialog_->cancel->setVisible(visible);
        dialog_->cancel->setEnabled(visible);
        FitToText(dialog_, dialog_->text, kStatusTextWidth);
        PaintNow(dialog_);
    }
}

bool QtStatusWindow::CancelPressed() const {
    return dialog_ && dialog_->cancelPressed;
}

QtProgressDialog::QtProgressDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setModal(false);
    setWindowTitle(QStringLiteral("Calculating material properties"));
    auto* layout = new QVBoxLayout(this);
    text = new QLabel(this);
    text->setObjectName(QStringLiteral("statusText"));
    text->setMinimumWidth(kProgressTextWidth);
    text->setWordWrap(true);
    layout->addWidget(text);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("progress"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setVisible(false);
    layout->addWidget(bar);
    auto* row = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setEnabled(false);
    abort = new QPushButton(QStringLiteral("Abort"), this);
    abort->setObjectName(QStringLiteral("abort"));
    abort->setEnabled(false);
    row->addWidget(ok);
    row->addWidget(abort);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] {
        ok->setEnabled(false);
        abort->setEnabled(true);
        text->setText(continueText);
        FitToText(this, text, kProgressTextWidth);
        // The work the text announces starts as soon as the sequence sees the press, and
        // paints nothing until it ends: the text is painted now.
        repaint();
        okPressed = true;
    });
    connect(abort, &QPushButton::clicked, this, [this] { abortPressed = true; });
}

void QtProgressDialog::reject() {
    abortPressed = true;
}

void QtProgressDialog::closeEvent(QCloseEvent* event) {
    abortPressed = true;
    ClosePolicy(event);
}

QtProgressWindow::QtProgressWindow(QtOperator& owner, int dialogId)
    : owner_(owner), dialog_(new QtProgressDialog(owner.MainWindow())) {
    dialog_->setProperty("dialogId", dialogId);
    owner_.RegisterLive(dialog_);
}

QtProgressWindow::~QtProgressWindow() {
    if (dialog_) {
        owner_.UnregisterLive(dialog_);
        delete dialog_.data();
    }
}

void QtProgressWindow::SetTitle(std::string_view title) {
    if (dialog_) {
        dialog_->setWindowTitle(Text(title));
        FitToText(dialog_, dialog_->text, kProgressTextWidth);
    }
}

void QtProgressWindow::SetText(std::string_view text) {
    if (dialog_) {
        dialog_->text->setText(Text(text));
        FitToText(dialog_, dialog_->text, kProgressTextWidth);
        PaintNow(dialog_);
    }
}

void QtProgressWindow::SetContinueText(std::string_view text) {
    if (dialog_) {
        dialog_->continueText = Text(text);
        dialog_->ok->setEnabled(true);
        dialog_->abort->setEnabled(true);
    }
}

void QtProgressWindow::SetButtonCaptions(std::string_view ok, std::string_view abort) {
    if (dialog_) {
        dialog_->ok->setText(Text(ok));
        dialog_->abort->setText(Text(abort));
        FitToText(dialog_, dialog_->text, kProgressTextWidth);
    }
}

void QtProgressWindow::StartProgress(int range, int step) {
    if (dialog_) {
        dialog_->bar->setRange(0, std::max(0, range));
        dialog_->step = step;
        dialog_->bar->setVisible(true);
        FitToText(dialog_, dialog_->text, kProgressTextWidth);
        PaintNow(dialog_);
    }
}

void QtProgressWindow::ResetProgress() {
    if (dialog_) {
        dialog_->bar->setValue(0);
    }
}

void QtProgressWindow::StepProgress() {
    if (dialog_) {
        const int next = dialog_->bar->value() + dialog_->step;
        dialog_->bar->setValue(std::clamp(next, 0, dialog_->bar->maximum()));
    }
}

void QtProgressWindow::Center() {
    CenterWindow(dialog_);
}

void QtProgressWindow::Show() {
    if (dialog_) {
        FitToText(dialog_, dialog_->text, kProgressTextWidth);
        dialog_->showNormal();
        PaintNow(dialog_);
    }
}

void QtProgressWindow::Hide() {
    if (dialog_) {
        dialog_->hide();
    }
}

bool QtProgressWindow::IsVisible() const {
    return dialog_ && dialog_->isVisible();
}
bool QtProgressWindow::OkPressed() const {
    return dialog_ && dialog_->okPressed;
}
bool QtProgressWindow::AbortPressed() const {
    return dialog_ && dialog_->abortPressed;
}

} // namespace velloran::ui
