/*
 * Turns clicks in a modeless dialog into flags that the measuring sequence reads through
 * BackingStepDialog. A step button raises a request, which the caller can clear, and a done mark,
 * which stays set for the life of the window and decides whether Calculate is enabled. No button
 * handler hides the window; the caller does that with Hide().
 */
#include "programs/vudo/BackingStepWindow.h"

#include "platform/ui/QtOperator.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

namespace vudo {

BackingStepWindow::BackingStepWindow(QWidget* parent, velloran::ui::QtOperator& op)
    : op_(op), window_(new QDialog(parent)) {
    op_.RegisterLive(window_);
    window_->setWindowTitle(QStringLiteral("Measure/Retrieve"));
    auto* layout = new QHBoxLayout(window_);
    sample_ = new QPushButton(QStringLiteral("Sample && backing"), window_);
    backing_ = new QPushButton(QStringLiteral("Backing only"), window_);
    calculateButton_ = new QPushButton(QStringLiteral("Calculate"), window_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), window_);
    for (QPushButton* b : {sample_, backing_, calculateButton_, cancel}) {
        layout->addWidget(b);
    }
    QObject::connect(sample_, &QPushButton::clicked, window_, [this] {
        sampleRequest_ = sampleDone_ = true;
        UpdateCalculate();
    });
    QObject::connect(backing_, &QPushButton::clicked, window_, [this] {
        backingRequest_ = backingDone_ = true;
        UpdateCalculate();
    });
    QObject::connect(calculateButton_, &QPushButton::clicked, window_,
                     [this] { calculate_ = sampleDone_ && backingDone_; });
    QObject::connect(cancel, &QPushButton::clicked, window_, [this] { cancel_ = true; });
    // Escape and the close box end in rejected without a click on Cancel, so they are caught here
    // as well.
    QObject::connect(window_, &QDialog::rejected, window_, [this] { cancel_ = true; });
    UpdateCalculate();
}

BackingStepWindow::~BackingStepWindow() {
    // Unregistered while the window still exists, so op_ is not left with a pointer to a deleted
    // one.
    op_.UnregisterLive(window_);
    delete window_;
}

void BackingStepWindow::UpdateCalculate() {
    calculateButton_->setEnabled(sampleDone_ && backingDone_);
}

void BackingStepWindow::SetCaption(const std::string& caption) {
    window_->setWindowTitle(QString::fromStdString(caption));
}

void BackingStepWindow::SetBackingMeasured() {
    backingDone_ = true;
    UpdateCalculate();
}

void BackingStepWindow::SetStepLabels(const std::string& sample, const std::string& backing) {
    sample_->setText(QString::fromStdString(sample));
    backing_->setText(QString::fromStdString(backing));
}

void BackingStepWindow::Show() {
    window_->show();
    if (QWidget* p = window_->parentWidget()) {
        // Moved after show(), when the layout has sized the window: a 300 by 60 dialog over a
        // parent centred at (500, 400) goes to (351, 371).
        window_->move(p->geometry().center() - window_->rect().center());
    }
}

void BackingStepWindow::Hide() {
    window_->hide();
}

} // namespace vudo
