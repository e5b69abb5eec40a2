#pragma once
// The three "Sample Holder" pages in one widget class: the page for most models, the
// single/double-thickness page and the stack page, each with the rows of its own.

#include "setup/line/sheet/ui/PageWidget.h"

#include <QFormLayout>
#include <QRadioButton>

class HolderPageWidget : public PageWidget {
public:
    // page: SheetPage::Holder, Thickness or Stack.
    HolderPageWidget(CLineSetup& sheet, SheetPage page, QWidget* parent = nullptr);
    void Activate() override;

    QRadioButton* kinds[4] = {};
    QLineEdit* holderLength = nullptr;
    QLabel* holderLengthLabel = nullptr;
    QLineEdit* distance = nullptr; // holder page only
    QLineEdit* thickness = nullptr;
    QLineEdit* cutoff = nullptr;
    QComboBox* cutoffUnit = nullptr;
    QCheckBox* deembed = nullptr; // holder page only
    QCheckBox* adjust = nullptr;  // holder page only
    QCheckBox* showWhen = nullptr;
    QLabel* note = nullptr;

private:
    HolderPageBase& Fields();
    void ApplyKind(int kind);
    void ShowDeembedRows();
    void SetRowVisible(QWidget* field, bool visible);

    QFormLayout* rows_ = nullptr;
    std::vector<QWidget*> portRows_;
};
