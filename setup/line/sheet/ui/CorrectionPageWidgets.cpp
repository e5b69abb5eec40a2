/*
 * Builds the four small pages, each wholly in its constructor. Every control is bound by reference
 * to a field of the sheet's own page object, so the widgets hold no copies of the values. Controls
 * are created and laid out first, and the closing Load() brings them to the fields' values; a
 * control added later belongs before that call.
 */
#include "setup/line/sheet/ui/CorrectionPageWidgets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Builds the column of unit buttons for one page and hands them to bind together with the field
// they stand for. The buttons reach bind in the order listed here, the same order the holder pages
// use, so the texts must not be reordered on their own.
QGroupBox* Units(PageWidget& page, int& field,
                 const std::function<QButtonGroup*(int&, const std::vector<QWidget*>&)>& bind) {
    auto* box = new QGroupBox(QStringLiteral("units"), &page);
    auto* layout = new QVBoxLayout(box);
    std::vector<QWidget*> buttons;
    for (const char* unit : {"inch", "mil", "cm", "mm"}) {
        auto* b = new QRadioButton(QString::fromLatin1(unit), box);
        layout->addWidget(b);
        buttons.push_back(b);
    }
    bind(field, buttons);
    return box;
}
} // namespace

CoaxCorrectionWidget::CoaxCorrectionWidget(CLineSetup& sheet, QWidget* parent)
    : PageWidget(sheet, SheetPage::CoaxCorrection, parent) {
    CCoaxCorrection& page = sheet.coaxPage;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check(QStringLiteral("Correction on"), page.correctionOn));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Conductor inner diameter"), Number(page.conductorInner));
    form->addRow(QStringLiteral("Conductor outer diameter"), Number(page.conductorOuter));
    form->addRow(QStringLiteral("Sample inner diameter"), Number(page.sampleInner));
    form->addRow(QStringLiteral("Sample outer diameter"), Number(page.sampleOuter));
    layout->addLayout(form);
    // Radios is also called with a third argument elsewhere; the lambda fixes it to the two that
    // the bind parameter of Units passes.
    layout->addWidget(
        Units(*this, page.lengthUnit, [this](int& f, const auto& b) { return Radios(f, b); }));
    layout->addStretch(1);
    Load();
}

WaveguideCorrectionWidget::WaveguideCorrectionWidget(CLineSetup& sheet, QWidget* parent)
    : PageWidget(sheet, SheetPage::WaveguideCorrection, parent) {
    CWaveGuideCorr& page = sheet.waveguidePage;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check(QStringLiteral("Correction on"), page.correctionOn));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Small width of waveguide"), Number(page.waveguideWidth));
    form->addRow(QStringLiteral("Small width of sample"), Number(page.sampleWidth));
    layout->addLayout(form);
    layout->addWidget(
        Units(*this, page.lengthUnit, [this](int& f, const auto& b) { return Radios(f, b); }));
    layout->addStretch(1);
    Load();
}

GatingPageWidget::GatingPageWidget(CLineSetup& sheet, QWidget* parent)
    : PageWidget(sheet, SheetPage::Gating, parent) {
    CGatingPropertyPage& page = sheet.gatingPage;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckInt(QStringLiteral("Gating On"), page.gatingOn));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Center (nsecs):"), Number(page.gateCenter));
    form->addRow(QStringLiteral("Span (nsecs): "), Number(page.gateSpan));
    // The gate shape is bound as text and not as a position in the list, so sorting the list does
    // not change what a stored shape means. The entries are copied from the page class's table.
    form->addRow(QStringLiteral("Gate Shape: "),
                 Texts(page.shapeText,
                       std::vector<std::string>(std::begin(CGatingPropertyPage::kShapesSorted),
                                                std::end(CGatingPropertyPage::kShapesSorted)),
                       true));
    layout->addLayout(form);
    layout->addStretch(1);
    Load();
}

PortsPageWidget::PortsPageWidget(CLineSetup& sheet, QWidget* parent)
    : PageWidget(sheet, SheetPage::Ports, parent) {
    CSelectPorts& page = sheet.portsPage;
    // Asked for before the boxes are made, because both are filled from this one list.
    const std::vector<std::string> entries = page.Initialise();
    auto* form = new QFormLayout(this);
    first = Index(page.firstPort, entries);
    second = Index(page.secondPort, entries);
    form->addRow(QStringLiteral("Select 1st Port:"), first);
    form->addRow(QStringLiteral("Select 2nd Port:"), second);
    Load();
}
