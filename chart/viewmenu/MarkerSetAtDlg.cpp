/*
 * Asks for one frequency in megahertz in a small modal dialog. Ask fills the edit, runs the dialog
 * and reads the value back; OnOk stands between the OK button and acceptance, so the dialog is
 * accepted only with a text that parses as a number.
 */
#include "chart/viewmenu/MarkerSetAtDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QVBoxLayout>

CMarkerSetAtDlg::CMarkerSetAtDlg(QWidget* parent) : QDialog(parent), edit(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Set Marker At..."));
    setObjectName(QStringLiteral("dialog207"));
    edit->setObjectName(QStringLiteral("edit1166"));
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(new QLabel(QStringLiteral("MHz"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to OnOk rather than directly to accept, which is what lets the check keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CMarkerSetAtDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void CMarkerSetAtDlg::SetValue(double megahertz) {
    // Up to 12 significant digits, without trailing zeros: 2450 appears as "2450". QString::number
    // writes a decimal point in any locale, which matches how GetValue reads.
    edit->setText(QString::number(megahertz, 'g', 12));
}

bool CMarkerSetAtDlg::GetValue(double& megahertz) const {
    bool ok = false;
    // The C locale's decimal point, whatever the process locale.
    const double value = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    // On failure the caller's value is left untouched.
    if (ok)
        megahertz = value;
    return ok;
}

void CMarkerSetAtDlg::OnOk() {
    double value = 0;
    if (!GetValue(value)) {
        // The dialog stays open for a text that is not a number.
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Please enter a number."));
        return;
    }
    accept();
}

void CMarkerSetAtDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edit->setFocus();
    edit->selectAll();
}

bool CMarkerSetAtDlg::Ask(double& megahertz, QWidget* parent) {
    CMarkerSetAtDlg dialog(parent);
    dialog.SetValue(megahertz);
    // After Cancel the second operand is not evaluated, so megahertz keeps the value passed in.
    return dialog.exec() == QDialog::Accepted && dialog.GetValue(megahertz);
}
