/*
 * Shows the calibration sheet as two tabs and writes the entries back on OK. The constructor
 * builds both pages from the sheet, then UpdateControls fits the controls to each standard's
 * model. A model change goes to the sheet's own rules and the controls are redrawn from the sheet,
 * with updating_ keeping that redraw from counting as another change. Numbers and radio choices
 * stay in the widgets until accept reads them into copies, which replace the sheet's data only
 * when the numbers it reads all parse.
 */
#include "methods/probe/dialogs/ui/ConfigureCalDialog.h"

#include "methods/probe/models/DielectricStandards.h"
#include "platform/operator/Operator.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace velloran::probe {
namespace {

// Each button's id is its position in names, so checkedId() later gives back the stored value
// directly. The group is handed out through the reference for accept to read and belongs to the
// box.
QGroupBox* RadioGroup(const QString& title, const std::vector<std::string>& names, int checked,
                      QButtonGroup*& group, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* b = new QRadioButton(QString::fromStdString(names[i]), box);
        group->addButton(b, static_cast<int>(i));
        layout->addWidget(b);
    }
    // A value with no matching button leaves the group unchecked, and checkedId() is then -1.
    if (auto* b = group->button(checked))
        b->setChecked(true);
    return box;
}

QString Text(double v) {
    // Twelve significant digits: 1/3 shows as 0.333333333333, and OK reads back that rounded text.
    return QString::number(v, 'g', 12);
}

bool Number(const QLineEdit* edit, double& out) {
    const std::string text = edit->text().trimmed().toStdString();
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ChooseWithDialog(QWidget* parent, std::string& path) {
    const QString file =
        QFileDialog::getOpenFileName(parent, QString(), QString(),
                                     "User standard file (*.prn);;All files (*.*)");
    // Cancel yields an empty name; path then keeps its old value.
    if (file.isEmpty())
        return false;
    path = file.toStdString();
    return true;
}

} // namespace

ConfigureCalDialog::ConfigureCalDialog(ConfigureCalSheet& sheet, UserStdsPage::ChooseFile choose,
                                       QWidget* parent)
    : QDialog(parent), sheet_(sheet), choose_(std::move(choose)), tabs_(new QTabWidget(this)) {
    if (!choose_)
        choose_ = [this](std::string& path) { return ChooseWithDialog(this, path); };
    setWindowTitle(QString::fromStdString(sheet_.caption));
    auto* layout = new QVBoxLayout(this);
    tabs_->addTab(CalTypePage(), "Calibration type");
    tabs_->addTab(UserStdsPageWidget(), "User Defined Standards");
    // Tab 0 is the calibration type and tab 1 the user standards, so the order of the addTab calls
    // must match sheet_.page.
    tabs_->setCurrentIndex(std::clamp(sheet_.page, 0, 1));
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Runs last, since it works through models_ and fields_, which the page builders fill.
    UpdateControls();
}

QWidget* ConfigureCalDialog::CalTypePage() {
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    const CalTypeValues& c = sheet_.calType;
    layout->addWidget(RadioGroup("Calibration type", {std::begin(kCalTypeNames), std::end(kCalTypeNames)},
                                 c.calType, calTypes_, page),
                      0, 0);
    layout->addWidget(RadioGroup("Vovur type", {std::begin(kProbeTypeNames), std::end(kProbeTypeNames)},
                                 c.probeType, probeTypes_, page),
                      0, 1);
    // Held in a variable because begin() and end() must come from the same container.
    const auto refreshNames = RefreshStandardNames(c.builtIn);
    layout->addWidget(RadioGroup("Refresh standard type", {refreshNames.begin(), refreshNames.end()},
                                 c.refreshStd, refresh_, page),
                      1, 0);
    auto* waterBox = new QGroupBox("Water temperature (C)", page);
    auto* waterLayout = new QVBoxLayout(waterBox);
    water_ = new QLineEdit(Text(c.waterTemp), waterBox);
    waterLayout->addWidget(water_);
    layout->addWidget(waterBox, 1, 1);
    // The twin lead's button stays hidden and disabled; the values travel with the sheet.
    twin_ = new QPushButton("Configure twin", page);
    twin_->setVisible(false);
    twin_->setEnabled(false);
    layout->addWidget(twin_, 2, 0);
    return page;
}

QWidget* ConfigureCalDialog::UserStdsPageWidget() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    const UserStdsPage& u = sheet_.userStds;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        auto* box = new QGroupBox(QString("Standard %1").arg(k + 1), page);
        auto* boxLayout = new QVBoxLayout(box);
        models_[i] = new QComboBox(box);
        for (const char* m : UserStdsPage::kModels)
            models_[i]->addItem(m);
        boxLayout->addWidget(models_[i]);
        StandardFields& f = fields_[i];
        // One parent for the parameter fields, so a model without parameters hides them in a
        // single step.
        f.parameters = new QWidget(box);
        auto* form = new QFormLayout(f.parameters);
        f.epsS = new QLineEdit(Text(u.epsS[i]), f.parameters);
        f.epsInf = new QLineEdit(Text(u.epsInf[i]), f.parameters);
        f.alpha = new QLineEdit(Text(u.alpha[i]), f.parameters);
        f.tau = new QLineEdit(Text(u.tau[i]), f.parameters);
        f.label = new QLineEdit(QString::fromStdString(u.labels[i]), f.parameters);
        f.alphaCaption = new QLabel("Alpha", f.parameters);
        form->addRow("Eo", f.epsS);
        form->addRow("Einf", f.epsInf);
        form->addRow(f.alphaCaption, f.alpha);
        form->addRow("Tau", f.tau);
        form->addRow("Std label", f.label);
        boxLayout->addWidget(f.parameters);
        f.file = new QLabel(box);
        boxLayout->addWidget(f.file);
        layout->addWidget(box);
        // Connected after the items are added, because adding the first item already moves the
        // index from -1 to 0 and would look like a user's choice.
        connect(models_[i], &QComboBox::currentIndexChanged, this, [this, k](int model) {
            if (!updating_)
                OnModelChange(k, model);
        });
    }
    return page;
}

void ConfigureCalDialog::UpdateControls() {
    // setCurrentIndex emits its signal at once; without the flag a redraw that moves the index
    // would run the model rules again, with the file chooser passed along.
    updating_ = true;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        models_[i]->setCurrentIndex(sheet_.userStds.models[i]);
        const UserStdsPage::Layout l = sheet_.userStds.LayoutOf(k);
        StandardFields& f = fields_[i];
        f.parameters->setVisible(l.parameters);
        f.parameters->setEnabled(l.parameters);
        f.alpha->setVisible(l.alpha);
        f.alpha->setEnabled(l.alpha);
        f.alphaCaption->setVisible(l.alpha);
        f.alphaCaption->setText(QString::fromStdString(l.alphaCaption));
        f.file->setVisible(l.file);
        f.file->setText(QString::fromStdString(l.fileText));
    }
    updating_ = false;
}

void ConfigureCalDialog::OnModelChange(int k, int model) {
    sheet_.userStds.OnModelChange(k, model, choose_);
    // Sets the combo box from the sheet again, so it shows the model the rules left there,
    // whatever was picked.
    UpdateControls();
}

void ConfigureCalDialog::accept() {
    // Work goes on in copies, so a bad number leaves the sheet's values as they were and the
    // dialog open.
    CalTypeValues c = sheet_.calType;
    UserStdsPage u = sheet_.userStds;
    bool numbers = Number(water_, c.waterTemp);
    for (std::size_t i = 0; i < 3; ++i) {
        const StandardFields& f = fields_[i];
        if (u.models[i] == kTable)
            continue; // its parameters are hidden and keep their values
        // The chain stops at the first bad number, as the copies are then dropped anyway. Debye
        // does not need alpha, so that field is not parsed and the stored value stays.
        numbers = numbers && Number(f.epsS, u.epsS[i]) && Number(f.epsInf, u.epsInf[i]) &&
                  Number(f.tau, u.tau[i]) && (u.models[i] == kDebye || Number(f.alpha, u.alpha[i]));
        u.labels[i] = f.label->text().toStdString();
    }
    if (!numbers) {
        op::Current().MessageBox("Please enter a number.", sheet_.caption,
                                 op::kOk | op::kIconExclamation);
        return;
    }
    c.calType = calTypes_->checkedId();
    c.probeType = probeTypes_->checkedId();
    c.refreshStd = refresh_->checkedId();
    for (std::size_t i = 0; i < 3; ++i)
        u.models[i] = models_[i]->currentIndex();
    sheet_.calType = c;
    sheet_.userStds = u;
    sheet_.page = tabs_->currentIndex();
    QDialog::accept();
}

ShowConfigureCal ConfigureCalInDialog(QWidget* parent) {
    // The parent is captured as a bare pointer and must outlive the use of the returned function.
    // The empty chooser selects the default file dialog.
    return [parent](ConfigureCalSheet& sheet) {
        ConfigureCalDialog dialog(sheet, {}, parent);
        return dialog.exec() == QDialog::Accepted;
    };
}

} // namespace velloran::probe
