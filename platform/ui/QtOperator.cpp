#include "platform/ui/QtOperator.h"

#include "platform/operator/ModalLoop.h"
#include "platform/operator/OperatorAsked.h"
#include "platform/ui/InputEvents.h"
#include "platform/ui/QtWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velloran::ui {

namespace {

QMessageBox::StandardButton ButtonFor(int answer) {
    switch (answer) {
    case op::kAnswerOk:
        return QMessageBox::Ok;
    case op::kAnswerCancel:
        return QMessageBox::Cancel;
    case op::kAnswerAbort:
        return QMessageBox::Abort;
    case op::kAnswerRetry:
        return QMessageBox::Retry;
    case op::kAnswerIgnore:
        return QMessageBox::Ignore;
    case op::kAnswerYes:
        return QMessageBox::Yes;
    case op::kAnswerNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconFor(unsigned style) {
    switch (style & op::kIconMask) {
    case op::kIconStop:
        return QMessageBox::Critical;
    case op::kIconQuestion:
        return QMessageBox::Question;
    case op::kIconExclamation:
        return QMessageBox::Warning;
    case op::kIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

bool IsInputEvent(QEvent::Type type) {
    return IsPointerOrKeyInput(type) || type == QEvent::ShortcutOverride;
}

// Keeps a box open against Escape and its close box, for styles that offer no way out but
// their buttons (Yes/No, Abort/Retry/Ignore); Qt would otherwise pick a button itself.
class NoEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        }
        return false;
    }
};

} // namespace

bool ParseNumber(const QString& text, double& value) {
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

QString FormatNumber(double value) {
    return QLocale::c().toString(value, 'g', 15);
}

QtOperator::QtOperator() = default;

QtOperator::~QtOperator() {
    if (qApp && pumping_) {
        qApp->removeEventFilter(this);
    }
}

int QtOperator::MessageBox(std::string_view text, std::string_view caption, unsigned style) {
    QMessageBox box(IconFor(style), QString::fromUtf8(caption.data(), caption.size()),
                    QString::fromUtf8(text.data(), text.size()), QMessageBox::NoButton,
                    mainWindow_);
    const op::Buttons buttons = op::ButtonsOf(style);
    for (int i = 0; i < buttons.count; ++i) {
        box.addButton(ButtonFor(buttons.answer[i]));
    }
    box.setDefaultButton(ButtonFor(op::DefaultAnswer(style)));
    const int escape = op::EscapeAnswer(style);
    NoEscape keepOpen;
    if (escape != 0) {
        box.setEscapeButton(ButtonFor(escape));
    } else {
        box.installEventFilter(&keepOpen);
    }
    const op::ModalLoop modal;
    const op::OperatorAsked asked;
    // Boxes without a way out other than their buttons keep asking when closed otherwise.
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (clicked) {
            const auto standard = box.standardButton(clicked);
            for (int i = 0; i < buttons.count; ++i) {
                if (ButtonFor(buttons.answer[i]) == standard) {
                    return buttons.answer[i];
                }
            }
        }
        if (escape != 0) {
            return escape;
        }
    }
}

bool QtOperator::AskEstimate(op::EstimatePrompt& prompt) {
    QDialog dialog(mainWindow_);
    dialog.setWindowTitle(QString::fromStdString(prompt.caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto makeGroup = [&](const char* title, double re, double im, QLineEdit*& reEdit,
                         QLineEdit*& imEdit) {
        auto* group = new QGroupBox(QString::fromLatin1(title), &dialog);
        auto* grid = new QGridLayout(group);
        reEdit = new QLineEdit(FormatNumber(re), group);
        imEdit = new QLineEdit(FormatNumber(im), group);
        grid->addWidget(reEdit, 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("-j"), group), 0, 1);
        grid->addWidget(imEdit, 0, 2);
        layout->addWidget(group);
    };
    QLineEdit *epsRe = nullptr, *epsIm = nullptr, *muRe = nullptr, *muIm = nullptr;
    makeGroup("Permittivity", prompt.epsReal, prompt.epsImag, epsRe, epsIm);
    epsRe->setObjectName(QStringLiteral("epsReal"));
    epsIm->setObjectName(QStringLiteral("epsImag"));
    if (prompt.withPermeability) {
        makeGroup("Permeability", prompt.muReal, prompt.muImag, muRe, muIm);
        muRe->setObjectName(QStringLiteral("muReal"));
        muIm->setObjectName(QStringLiteral("muImag"));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    double values[4] = {prompt.epsReal, prompt.epsImag, prompt.muReal, prompt.muImag};
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // An entry that is not a number keeps the dialog open with that entry selected.
        QLineEdit* edits[4] = {epsRe, epsIm, muRe, muIm};
        double parsed[4] = {values[0], values[1], values[2], values[3]};
        for (int i = 0; i < 4; ++i) {
            if (edits[i] && !ParseNumber(edits[i]->text(), parsed[i])) {
                QApplication::beep();
                edits[i]->setFocus();
                edits[i]->selectAll();
                return;
            }
        }
        std::copy(parsed, parsed + 4, values);
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const op::ModalLoop modal;
    const op::OperatorAsked asked;
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    prompt.epsReal = values[0];
    prompt.epsImag = values[1];
    if (prompt.withPermeability) {
        prompt.muReal = values[2];
        prompt.muImag = values[3];
    }
    return true;
}

std::unique_ptr<op::StatusWindow> QtOperator::CreateStatusWindow(int dialogId) {
    return std::make_unique<QtStatusWindow>(*this, dialogId);
}

std::unique_ptr<op::ProgressWindow> QtOperator::CreateProgressWindow(int dialogId) {
    return std::make_unique<QtProgressWindow>(*this, dialogId);
}

void QtOperator::RegisterLive(QWidget* window) {
    live_.push_back(window);
}

void QtOperator::UnregisterLive(QWidget* window) {
    live_.erase(std::remove(live_.begin(), live_.end(), window), live_.end());
}

bool QtOperator::AcceptsInput(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget) {
        // Input to a bare window (QWindow) of another top level: find nothing to accept.
        return false;
    }
    const QWidget* top = widget->window();
    if (top->isModal() || QApplication::activeModalWidget() == top) {
        return true;
    }
    return std::find(live_.begin(), live_.end(), top) != live_.end();
}

bool QtOperator::eventFilter(QObject* watched, QEvent* event) {
    if (!pumping_) {
        return false;
    }
    if (event->type() == QEvent::Quit) {
        quitSeen_ = true;
        return true; // re-posted when the pump ends
    }
    if (IsInputEvent(event->type()) && watched->isWidgetType() && !AcceptsInput(watched)) {
        return true;
    }
    return false;
}

bool QtOperator::PumpMessages() {
    if (!qApp || pumping_) {
        return false;
    }
    pumping_ = true;
    quitSeen_ = false;
    const op::ModalLoop modal;
    qApp->installEventFilter(this);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    pumping_ = false;
    if (quitSeen_) {
        // The main loop must still see the request.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    }
    return quitSeen_;
}

void QtOperator::Beep() {
    QApplication::beep();
}

void QtOperator::BeginWaitCursor() {
    if (waitDepth_++ == 0) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

void QtOperator::EndWaitCursor() {
    if (waitDepth_ > 0 && --waitDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

} // namespace velloran::ui
