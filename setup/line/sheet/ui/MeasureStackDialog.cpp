/*
 * Shows the stack's values in line edits, takes measurements through a CMeasureStack rule object
 * and hands the edited values back to the caller. The constructor fills the controls from
 * rules_.settings, which stays the shared state for the whole life of the window. The measurement
 * buttons run the rules directly, while Calculate goes through accept, which needs the rules'
 * consent before it copies the seven edits into the settings. Accepting and cancelling both end in
 * done, which reads the two hidden port correction controls. RunMeasureStackDialog assigns the
 * caller's settings only after an accepted end.
 */
#include "setup/line/sheet/ui/MeasureStackDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The unit buttons left to right, in the order of the length-unit index, with their ids.
constexpr const char* kUnitNames[4] = {"inch", "mil", "cm", "mm"};
// Paired with kUnitNames by position, so the ids are not in ascending order: index 1 is "mil" with
// id 3503. Reordering one array without the other would attach ids to the wrong units.
constexpr const char* kUnitIds[4] = {"3500", "3503", "3501", "3502"};

// The stack as the model takes it: the sample, the backing behind it, the dielectric last,
// each block named under it. A column is as wide as its block or its name in font, whichever
// is wider, so that the names stand apart in any font.
QPixmap StackPicture(const QFont& font) {
    constexpr int kBlock = 40;  // a block's width, pixels
    constexpr int kHeight = 60; // a block's height
    constexpr int kMargin = 10;
    constexpr int kGap = 8; // between columns
    const struct {
        const char* name;
        QColor colour;
    } layers[] = {{"Sample", QColor(200, 120, 90)},
                  {"Backing", QColor(150, 170, 200)},
                  {"Dielectric", QColor(170, 200, 150)}};
    const QFontMetrics m(font);
    int columns[3] = {};
    // Starts one gap short because the loop adds a gap after each column, the last included. With
    // three columns of 40 pixels this gives 20 - 8 + 3 * 48 = 156, which is two margins, three
    // blocks and two gaps.
    int width = 2 * kMargin - kGap;
    for (int i = 0; i < 3; ++i) {
        columns[i] = std::max(kBlock, m.horizontalAdvance(QString::fromLatin1(layers[i].name)));
        width += columns[i] + kGap;
    }
    const int textTop = kMargin + kHeight + 2;
    QPixmap picture(width, textTop + m.height() + 2);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setFont(font);
    int x = kMargin;
    for (int i = 0; i < 3; ++i) {
        // Centres the fixed-width block in a column widened by its name: a name 58 pixels wide
        // moves the block 9 pixels to the right of x.
        const int block = x + (columns[i] - kBlock) / 2;
        p.fillRect(block, kMargin, kBlock, kHeight, layers[i].colour);
        p.drawRect(block, kMargin, kBlock, kHeight);
        p.drawText(QRect(x, textTop, columns[i], m.height()), Qt::AlignCenter,
                   QString::fromLatin1(layers[i].name));
        x += columns[i] + kGap;
    }
    return picture;
}

// Parses the whole text with a decimal point, independent of the locale. Empty text, "abc" or
// "1,5" fails and yields previous, so an unreadable field keeps its earlier value without a
// message.
double Read(const QLineEdit* edit, double previous) {
    bool ok = false;
    const double value = edit->text().toDouble(&ok);
    return ok ? value : previous;
}

} // namespace

// The rules are built before any control, and the controls are filled from rules_.settings rather
// than from the parameter, so the window starts from what the rules hold.
MeasureStackDialog::MeasureStackDialog(CLine& line, const StackSettings& settings, QWidget* parent)
    : QDialog(parent), rules_(line, settings) {
    setWindowTitle(QString::fromLatin1(CMeasureStack::kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    const StackSettings& s = rules_.settings;
    // The position in this table is the index into edits_, and accept writes the edits back in the
    // same order. Both tables and the grid rows below must change together.
    const struct {
        const char* id;
        double value;
    } fields[7] = {{"206", s.sampleThickness},      {"1117", s.backingThickness},
                   {"1118", s.dielectricThickness}, {"1119", s.backingEpsReal},
                   {"1120", s.backingEpsImag},      {"1123", s.dielectricEpsReal},
                   {"1124", s.dielectricEpsImag}};
    for (int i = 0; i < 7; ++i) {
        // Ten significant digits show 0.1 as "0.1" without a binary tail. accept parses this text
        // again, so these digits are also the precision that comes back.
        edits_[i] = new QLineEdit(QString::number(fields[i].value, 'g', 10), this);
        edits_[i]->setObjectName(QString::fromLatin1(fields[i].id));
    }
    const char* thicknesses[3] = {"Sample thickness", "Backing thickness", "Dielectric thickness"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(thicknesses[i]), this), i, 0);
        // Spans three columns so that a thickness field is as wide as the real part, the "-j" and
        // the loss together in the rows below.
        grid->addWidget(edits_[i], i, 1, 1, 3);
    }
    // Each permittivity as its real part "-j" the loss.
    const char* permittivities[2] = {"Backing permittivity", "Dielectric permittivity"};
    // The edits from index 3 on come in pairs of real part and loss: i = 0 puts edits 3 and 4 in
    // row 3, i = 1 puts edits 5 and 6 in row 4.
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(permittivities[i]), this), 3 + i, 0);
        grid->addWidget(edits_[3 + 2 * i], 3 + i, 1);
        grid->addWidget(new QLabel(QStringLiteral("-j"), this), 3 + i, 2);
        grid->addWidget(edits_[4 + 2 * i], 3 + i, 3);
    }
    top->addLayout(grid);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("195"));
    picture->setPixmap(StackPicture(font()));
    top->addWidget(picture);
    layout->addLayout(top);

    // The channel's unit: shown, not chosen here.
    auto* units = new QGroupBox(QStringLiteral("units"), this);
    auto* unitRow = new QHBoxLayout(units);
    for (int i = 0; i < 4; ++i) {
        auto* unit = new QRadioButton(QString::fromLatin1(kUnitNames[i]), units);
        unit->setObjectName(QString::fromLatin1(kUnitIds[i]));
        // A length unit outside 0 to 3 matches no button and leaves the row without a selection.
        unit->setChecked(i == s.lengthUnit);
        unit->setEnabled(false);
        unitRow->addWidget(unit);
    }
    layout->addWidget(units);

    // Kept with the channel, never offered: hidden and disabled as the resource has them.
    portCorrection_ = new QComboBox(this);
    portCorrection_->setObjectName(QStringLiteral("1122"));
    for (const char* name : CMeasureStack::kPortCorrections) {
        portCorrection_->addItem(QString::fromLatin1(name));
    }
    // Although never seen, the combo box and the check box must be filled from the settings,
    // because done writes their state back and would otherwise replace the channel's values with
    // the controls' defaults.
    portCorrection_->setCurrentIndex(s.portCorrectionLength);
    applyCorrection_ = new QCheckBox(QStringLiteral("Apply Correction"), this);
    applyCorrection_->setObjectName(QStringLiteral("1125"));
    applyCorrection_->setChecked(s.portCorrection != 0);
    for (QWidget* w :
         {static_cast<QWidget*>(portCorrection_), static_cast<QWidget*>(applyCorrection_)}) {
        w->setEnabled(false);
        w->setVisible(false);
        layout->addWidget(w);
    }

    auto* buttons = new QHBoxLayout;
    sampleBacking_ = new QPushButton(QString::fromStdString(rules_.sampleBackingCaption), this);
    sampleBacking_->setObjectName(QStringLiteral("1115"));
    sampleBackingDielectric_ =
        new QPushButton(QString::fromStdString(rules_.sampleBackingDielectricCaption), this);
    sampleBackingDielectric_->setObjectName(QStringLiteral("1116"));
    auto* calculate = new QPushButton(QStringLiteral("Calculate"), this);
    calculate->setObjectName(QStringLiteral("1"));
    // Makes Enter in a field act as Calculate.
    calculate->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    for (QPushButton* b : {sampleBacking_, sampleBackingDielectric_, calculate, cancel}) {
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    sampleBacking_->setEnabled(rules_.MeasurementsEnabled());
    sampleBackingDielectric_->setEnabled(rules_.MeasurementsEnabled());
    connect(sampleBacking_, &QPushButton::clicked, this, [this] { Measure(false); });
    connect(sampleBackingDielectric_, &QPushButton::clicked, this, [this] { Measure(true); });
    // QDialog::accept is virtual, so this connection still reaches the override below with its
    // check and its copying of the fields.
    connect(calculate, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs one of the two measurements through the rules, with its own button disabled for the
// duration so that it cannot be clicked again meanwhile. The caption is read again afterwards
// because the rules own that text and the button holds only a copy.
void MeasureStackDialog::Measure(bool withDielectric) {
    QPushButton* button = withDielectric ? sampleBackingDielectric_ : sampleBacking_;
    button->setEnabled(false);
    if (withDielectric) {
        rules_.OnSampleBackingDielectric();
    } else {
        rules_.OnSampleBacking();
    }
    button->setText(QString::fromStdString(withDielectric ? rules_.sampleBackingDielectricCaption
                                                          : rules_.sampleBackingCaption));
    button->setEnabled(true);
}

// A refusal by OnCalculate returns before any edit is copied and leaves the window open with the
// typed text intact. Otherwise each edit replaces its setting, or keeps it where the text is not a
// number, and the base class closes the window through done.
void MeasureStackDialog::accept() {
    if (!rules_.OnCalculate()) {
        return;
    }
    StackSettings& s = rules_.settings;
    double* values[7] = {&s.sampleThickness,  &s.backingThickness, &s.dielectricThickness,
                         &s.backingEpsReal,   &s.backingEpsImag,   &s.dielectricEpsReal,
                         &s.dielectricEpsImag};
    for (int i = 0; i < 7; ++i) {
        *values[i] = Read(edits_[i], *values[i]);
    }
    QDialog::accept();
}

void MeasureStackDialog::done(int result) {
    // The hidden choice and check box are read back however the dialog ends.
    rules_.settings.portCorrectionLength = portCorrection_->currentIndex();
    // Any nonzero value was shown as checked, so it comes back as 1: a stored 2 becomes 1.
    rules_.settings.portCorrection = applyCorrection_->isChecked() ? 1 : 0;
    QDialog::done(result);
}

// The dialog lives on the stack, so its settings have to be copied out before the function
// returns. Cancel and closing the window skip that assignment and give false.
bool RunMeasureStackDialog(QWidget* parent, CLine& line, StackSettings& settings) {
    MeasureStackDialog dialog(line, settings, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    settings = dialog.Settings();
    return true;
}
