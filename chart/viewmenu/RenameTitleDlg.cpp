/*
 * Edits one line of text in a modal dialog. Ask is the usual way in: it loads the caller's string,
 * runs the dialog and writes the result back on OK.
 */
#include "chart/viewmenu/RenameTitleDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

CRenameTitleDlg::CRenameTitleDlg(const std::string& prompt, QWidget* parent)
    : QDialog(parent), edit(new QLineEdit(this)) {
    setWindowTitle(QString::fromStdString(prompt));
    setObjectName(QStringLiteral("dialog110"));
    edit->setObjectName(QStringLiteral("edit1166"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    resize(360, 100);
}

void CRenameTitleDlg::SetText(const std::string& text) {
    edit->setText(QString::fromStdString(text));
}

std::string CRenameTitleDlg::GetText() const {
    return edit->text().toStdString();
}

void CRenameTitleDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus and selection are set on each showing, so that typing replaces the old text at once.
    edit->setFocus();
    edit->selectAll();
}

bool CRenameTitleDlg::Ask(const std::string& prompt, std::string& text, QWidget* parent) {
    CRenameTitleDlg dialog(prompt, parent);
    dialog.SetText(text);
    // Cancel returns before text is assigned, so the caller's string survives. An empty text is
    // accepted and returned like any other.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.GetText();
    return true;
}
