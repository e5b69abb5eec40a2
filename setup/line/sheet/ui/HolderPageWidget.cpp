/*
 * Serves three sheet pages with one widget. The constructor binds the common controls to the field
 * object that Fields() picks and adds the rows that only the holder or the stack page has. What
 * depends on the holder kind is settled in ApplyKind, which asks the sheet for a layout and shows,
 * hides or enables controls by it; it runs after a click on a kind and from Activate, which brings
 * the page up to date when it comes to the front. Controls that only the holder page has stay null
 * on the others, so code that touches them must check first.
 */
#include "setup/line/sheet/ui/HolderPageWidget.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The reference leads into the sheet itself, so the controls bound through it need the sheet to
// outlive this widget. Any page other than Thickness and Stack gets the holder page's fields.
HolderPageBase& HolderPageWidget::Fields() {
    switch (Page()) {
    case SheetPage::Thickness:
        return sheet_.thicknessPage;
    case SheetPage::Stack:
        return sheet_.stackPage;
    default:
        return sheet_.holderPage;
    }
}

HolderPageWidget::HolderPageWidget(CLineSetup& sheet, SheetPage page, QWidget* parent)
    : PageWidget(sheet, page, parent) {
    HolderPageBase& fields = Fields();
    const bool holder = page == SheetPage::Holder;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* kindBox = new QGroupBox(this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    const char* captions[4] = {"Coax/TEM", "Waveguide", "Freespace",
                               "Corrugated circular\nwaveguide"};
    if (page == SheetPage::Thickness) {
        captions[0] = "Coax";
        captions[2] = "Free space";
    }
    std::vector<QWidget*> kindButtons;
    for (int k = 0; k < 4; ++k) {
        kinds[k] = new QRadioButton(QString::fromUtf8(captions[k]), kindBox);
        kindLayout->addWidget(kinds[k]);
        kindButtons.push_back(kinds[k]);
    }
    // The sheet hears of the click before ApplyKind asks it for the layout. onModified comes last,
    // when both are up to date; it is tested because the dialog sets it only after construction.
    Radios(fields.holderKind, kindButtons, [this](int k) {
        sheet_.ClickHolderKind(Page(), k);
        ApplyKind(k);
        if (onModified) {
            onModified();
        }
    });
    auto* unitBox = new QGroupBox(QStringLiteral("units"), this);
    auto* unitLayout = new QVBoxLayout(unitBox);
    std::vector<QWidget*> unitButtons;
    for (const char* unit : {"inch", "mil", "cm", "mm"}) {
        auto* b = new QRadioButton(QString::fromLatin1(unit), unitBox);
        unitLayout->addWidget(b);
        unitButtons.push_back(b);
    }
    Radios(fields.lengthUnit, unitButtons);
    top->addWidget(kindBox);
    top->addWidget(unitBox);
    layout->addLayout(top);

    rows_ = new QFormLayout;
    holderLength = Number(fields.holderLength);
    holderLengthLabel = new QLabel(QStringLiteral("Sample holder length"), this);
    rows_->addRow(holderLengthLabel, holderLength);
    if (holder) {
        distance = Number(sheet.holderPage.distance);
        rows_->addRow(QStringLiteral("Distance to sample"), distance);
    }
    thickness = Number(fields.thickness);
    rows_->addRow(page == SheetPage::Thickness ? QStringLiteral("Single sample thickness")
                                               : QStringLiteral("Sample thickness"),
                  thickness);
    if (page == SheetPage::Stack) {
        StackValues& s = sheet.stackPage.stack;
        rows_->addRow(QStringLiteral("Backing thickness"), Number(s.backingThickness));
        rows_->addRow(QStringLiteral("Dielectric thickness"), Number(s.dielectricThickness));
        // Puts two number fields in one widget, so that a complex value fills a single form row.
        // The "-j" is only a label: 2.1 and 0.02 read as 2.1 -j 0.02, and the second field holds
        // 0.02 without a sign.
        auto pair = [this](double& re, double& im) {
            auto* w = new QWidget(this);
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(Number(re));
            h->addWidget(new QLabel(QStringLiteral("-j"), w));
            h->addWidget(Number(im));
            return w;
        };
        rows_->addRow(QStringLiteral("Backing permittivity"),
                      pair(s.backingEpsReal, s.backingEpsImag));
        rows_->addRow(QStringLiteral("Dielectric permittivity"),
                      pair(s.dielectricEpsReal, s.dielectricEpsImag));
    }
    // Value and unit share a row but remain separate members, because ApplyKind enables them one
    // by one.
    auto* cutoffRow = new QWidget(this);
    auto* cutoffLayout = new QHBoxLayout(cutoffRow);
    cutoffLayout->setContentsMargins(0, 0, 0, 0);
    cutoff = Number(fields.cutoffValue);
    cutoffUnit = Texts(fields.cutoffUnit,
                       std::vector<std::string>(std::begin(HolderPageBase::kCutoffUnits),
                                                std::end(HolderPageBase::kCutoffUnits)),
                       false);
    cutoffLayout->addWidget(cutoff);
    cutoffLayout->addWidget(cutoffUnit);
    rows_->addRow(QStringLiteral("Cutoff frequency:"), cutoffRow);
    layout->addLayout(rows_);

    if (holder) {
        CHolder1& h = sheet.holderPage;
        deembed = new QCheckBox(QStringLiteral("Deembed"), this);
        // The field is toggled here and the box is then set from the field in ShowDeembedRows, so
        // the two agree after each click.
        connect(deembed, &QCheckBox::clicked, this, [this] {
            sheet_.holderPage.deembed = !sheet_.holderPage.deembed;
            ShowDeembedRows();
            Modified();
        });
        layout->addWidget(deembed);
        auto* ports = new QFormLayout;
        auto pair = [this](double& re, double& im) {
            auto* w = new QWidget(this);
            auto* hl = new QHBoxLayout(w);
            hl->setContentsMargins(0, 0, 0, 0);
            hl->addWidget(Number(re));
            hl->addWidget(new QLabel(QStringLiteral("-j"), w));
            hl->addWidget(Number(im));
            return w;
        };
        // Label and field both go into portRows_, so that ShowDeembedRows can hide a row without
        // leaving its caption behind.
        auto addPortRow = [&](const char* label, QWidget* field) {
            auto* l = new QLabel(QString::fromLatin1(label), this);
            ports->addRow(l, field);
            portRows_.push_back(l);
            portRows_.push_back(field);
        };
        addPortRow("Port 1 thickness", Number(h.port1Thickness));
        addPortRow("Port 2 thickness", Number(h.port2Thickness));
        addPortRow("Port 1 permittivity", pair(h.port1EpsReal, h.port1EpsImag));
        addPortRow("Port 2 permittivity", pair(h.port2EpsReal, h.port2EpsImag));
        layout->addLayout(ports);
        adjust = Check(
            QStringLiteral("Adjust distance to sample based on the two reflection measurements"),
            h.adjustDistance);
        layout->addWidget(adjust);
    }
    // Showing the sheet on a measurement is no setting of the measurement: it marks nothing.
    showWhen =
        Check(page == SheetPage::Stack ? QStringLiteral("Show when recalculating")
                                       : QStringLiteral("Show when measuring or recalculating"),
              fields.showWhen, page == SheetPage::Thickness);
    layout->addWidget(showWhen);
    note = new QLabel(this);
    note->setWordWrap(true);
    if (page == SheetPage::Stack) {
        note->setText(Qs(CStackPP::kNote));
    }
    note->setVisible(page == SheetPage::Stack);
    layout->addWidget(note);
    layout->addStretch(1);
    // Only the values are loaded here. The layout for the holder kind and the enabling by model
    // wait for Activate.
    Load();
}

// Hides the label together with the field. The field must be the widget that was added to rows_;
// for another one no label is found and only the field changes.
void HolderPageWidget::SetRowVisible(QWidget* field, bool visible) {
    field->setVisible(visible);
    if (QWidget* label = rows_->labelForField(field)) {
        label->setVisible(visible);
    }
}

// For the holder page only, as the check box is null on the others.
void HolderPageWidget::ShowDeembedRows() {
    const bool on = sheet_.holderPage.deembed;
    deembed->setChecked(on);
    for (QWidget* w : portRows_) {
        w->setVisible(on);
    }
}

void HolderPageWidget::ApplyKind(int kind) {
    const HolderLayout layout = sheet_.ApplyHolderKind(Page(), kind);
    // A kind outside 0 to 3 leaves every control as it was, although the sheet has already been
    // asked.
    if (kind < 0 || kind > 3) {
        return;
    }
    cutoff->setEnabled(layout.cutoffEnabled);
    cutoffUnit->setEnabled(layout.cutoffEnabled);
    if (layout.cutoffRewritten) {
        // Stops the field's signals during the rewrite, so that this text does not pass for an
        // edit by the operator.
        const QSignalBlocker quiet(cutoff);
        cutoff->setText(QStringLiteral("0.0"));
    }
    if (!layout.lengthLabel.empty()) {
        holderLengthLabel->setText(Qs(layout.lengthLabel));
    }
    // Any arrangement other than Template hides the holder length and, where the page has it, the
    // distance.
    const bool moved = layout.rows != HolderLayout::Rows::Template;
    SetRowVisible(holderLength, !moved);
    if (distance) {
        SetRowVisible(distance, !moved);
    }
    // Without noteChanges the present note stays as it is. With it, a missing note both hides and
    // empties the label.
    if (layout.noteChanges) {
        note->setVisible(layout.note.has_value());
        note->setText(layout.note ? Qs(*layout.note) : QString());
    }
}

// The order matters. Load comes first so that the kind and the deembed state are shown from
// current fields, and the operator's lock comes last because the steps before it enable controls
// again.
void HolderPageWidget::Activate() {
    Load();
    if (Page() == SheetPage::Holder) {
        // The model is chosen on another page and may have changed since this page was last in
        // front, so it is read anew each time.
        const int model = sheet_.modelPage.model;
        deembed->setEnabled(CHolder1::DeembedEnabled(model));
        ShowDeembedRows();
        adjust->setEnabled(CHolder1::AdjustDistanceEnabled(model));
    }
    ApplyKind(Fields().holderKind);
    if (Page() == SheetPage::Holder && sheet_.operatorMode) {
        // The operator may only enter the sample thickness.
        for (QWidget* w : findChildren<QWidget*>()) {
            w->setEnabled(false);
        }
        thickness->setEnabled(true);
        if (QWidget* label = rows_->labelForField(thickness)) {
            label->setEnabled(true);
        }
    }
}
