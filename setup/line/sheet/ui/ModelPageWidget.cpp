/*
 * Lets the operator pick the measurement model and its options, bound to the sheet's modelPage
 * through the PageWidget helpers. A click goes to the sheet's ClickModel first, and the
 * description and enabled states are then derived from the model number the page holds. Code that
 * changes the model some other way has to call Load and UpdateDescription to bring the page up to
 * date, as Activate does.
 */
#include "setup/line/sheet/ui/ModelPageWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ModelPageWidget::ModelPageWidget(CLineSetup& sheet, QWidget* parent)
    : PageWidget(sheet, SheetPage::Model, parent) {
    CModel& page = sheet.modelPage;
    auto* layout = new QHBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Measurement model"), this);
    auto* groupLayout = new QVBoxLayout(group);
    std::vector<QWidget*> radios;
    // The array index is the model number and becomes the button's id in Radios. kButtonOrder
    // below affects only the placing, so the visual order can change without changing what a click
    // stores.
    for (int m = 0; m < 10; ++m) {
        buttons[m] = new QRadioButton(Qs(CModel::kButtonCaptions[m]), group);
        radios.push_back(buttons[m]);
    }
    for (int m : CModel::kButtonOrder) {
        groupLayout->addWidget(buttons[m]);
    }
    // The HT model cannot be chosen here; a channel that uses it shows its description.
    buttons[9]->hide();
    // With a callback given, Radios neither stores the id nor calls Modified, so this handler
    // passes the click to the sheet and notifies onModified itself.
    Radios(page.model, radios, [this](int m) {
        sheet_.ClickModel(m);
        UpdateDescription();
        if (onModified) {
            onModified();
        }
    });
    auto* right = new QVBoxLayout;
    description = new QLabel(this);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setMinimumWidth(360);
    right->addWidget(description, 1);
    orderGroup = new QGroupBox(QStringLiteral("Polynomial Options"), this);
    auto* orderLayout = new QHBoxLayout(orderGroup);
    orderLayout->addWidget(new QLabel(QStringLiteral("Order"), orderGroup));
    order = Index(page.orderChoice, std::vector<std::string>(std::begin(CModel::kOrderChoices),
                                                             std::end(CModel::kOrderChoices)));
    orderLayout->addWidget(order);
    right->addWidget(orderGroup);
    verify = Check(QStringLiteral("Verify Estimate"), page.verifyEstimate);
    statistics = Check(QStringLiteral("Show Statistical Results"), page.showStatistics);
    right->addWidget(verify);
    right->addWidget(statistics);
    layout->addWidget(group);
    layout->addLayout(right, 1);
    // Shows the page's fields before Initialise runs. If that asks for the fallback, the second
    // Load moves the selection to model 0.
    Load();
    if (page.Initialise()) {
        // The precision model needs both directions: the channel falls back to model 0.
        sheet_.ClickModel(0);
        Load();
    }
    buttons[1]->setEnabled(!page.precisionUnavailable);
}

// Works from the page's model, not from the checked button, so it must run after ClickModel.
// Disabling the group also disables the order combo box inside it.
void ModelPageWidget::UpdateDescription() {
    const int model = sheet_.modelPage.model;
    const bool order = CModel::OrderOptionsEnabled(model);
    orderGroup->setEnabled(order);
    statistics->setEnabled(CModel::StatisticsEnabled(model));
    description->setText(Qs(CModel::Description(model)));
}

// Load checks buttons from code, which does not fire the click handler, so the description has to
// be refreshed separately.
void ModelPageWidget::Activate() {
    Load();
    UpdateDescription();
}
