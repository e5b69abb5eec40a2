#include "setup/line/sheet/ui/FitReportDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

FitReportDialog::FitReportDialog(const std::string& report, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Measurement Statistics"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QString::fromStdString(report), this);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int ShowFitReport(QWidget* parent, const std::string& report) {
    FitReportDialog dialog(report, parent);
    return dialog.exec();
}
