#include "setup/line/sheet/ui/WaveguideChooserDialog.h"

#include "setup/line/sheet/ui/BandPageWidget.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

WaveguideChooserDialog::WaveguideChooserDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(CWgLookUpDlg::kCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Please select a waveguide from the list below:"), this));
    list = new QTreeWidget(this);
    FillBandList(list, true);
    layout->addWidget(list, 1);
    auto* use = new QGroupBox(QStringLiteral("Use these settings"), this);
    auto* useLayout = new QHBoxLayout(use);
    range = new QCheckBox(QStringLiteral("Operating Frequency Range"), use);
    width = new QCheckBox(QStringLiteral("Waveguide Width"), use);
    range->setChecked(true);
    width->setChecked(true);
    useLayout->addWidget(range);
    useLayout->addWidget(width);
    layout->addWidget(use);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &WaveguideChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(600, 420);
}

void WaveguideChooserDialog::accept() {
    const int row = list->selectedItems().isEmpty() ? -1 : list->currentIndex().row();
    if (auto refused = choice_.Accept(row, range->isChecked(), width->isChecked())) {
        ShowSheetMessage(*refused);
        return;
    }
    QDialog::accept();
}
