/*
 * Shows a finished report text between two fixed paragraphs, with OK to close. The dialog computes
 * nothing; the caller passes the report as one string, which the label copies. ShowFitReport
 * creates the dialog, runs it and lets it go.
 */
#include "setup/line/sheet/ui/FitReportDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr const char* kHeading = "The values below indicate how well the s-parameters calculated "
                                 "from the assumed polynomal material values match the measured "
                                 "s-parameters.";
constexpr const char* kTransferNote =
    "The buttons below will transfer the measured or calculated transmisssion or reflection "
    "data to the analyzer.  The data is referenced to the surfaces of the sample.  The "
    "correction will be turned off.   ";

// The label belongs to the given parent, which deletes it.
QLabel* FixedText(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
} // namespace

FitReportDialog::FitReportDialog(const std::string& report, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Measurement Statistics"));
    auto* layout = new QVBoxLayout(this);
    heading_ = FixedText(kHeading, this);
    layout->addWidget(heading_);
    text_ = new QLabel(QString::fromStdString(report), this);
    // Set explicitly, since a label otherwise guesses the format and could take characters in the
    // report for markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text_);
    transferNote_ = FixedText(kTransferNote, this);
    layout->addWidget(transferNote_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Blocks until the dialog is closed. Closing it without OK returns 0.
int ShowFitReport(QWidget* parent, const std::string& report) {
    FitReportDialog dialog(report, parent);
    return dialog.exec();
}
