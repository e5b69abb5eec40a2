/*
 * Edits one channel's settings in place: a change of a control runs StoreSettings, which writes
 * all four values back and then calls the refresh callback for the channel. There is nothing to
 * cancel, as Close merely ends the dialog. The settings are held by reference and must outlive it.
 * The tolerance field is the one control that code also rewrites while it is in use, and the
 * showing_ flag tells such rewrites from typing.
 */
#include "setup/line/sheet/ui/DiscontinuityDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

using namespace discontinuity;

DiscontinuityDialog::DiscontinuityDialog(int channel, DiscontinuitySettings& settings,
                                         std::function<void(int)> refresh, QWidget* parent)
    : QDialog(parent), channel_(channel), settings_(settings), refresh_(std::move(refresh)) {
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* status = new QGroupBox(QStringLiteral(" Status "), this);
    auto* statusLayout = new QVBoxLayout(status);
    detection = new QCheckBox(QStringLiteral("Turn on Discontinuity Detection"), status);
    omit = new QCheckBox(QStringLiteral("Omit Discontinuity"), status);
    statusLayout->addWidget(detection);
    statusLayout->addWidget(omit);
    layout->addWidget(status);
    auto* group = new QGroupBox(QStringLiteral(" Settings "), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(
        new QLabel(QStringLiteral("Range of tolerance (% of total frequency range):"), group));
    auto* edit = new QHBoxLayout;
    tolerance = new QLineEdit(group);
    up = new QToolButton(group);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(group);
    down->setArrowType(Qt::DownArrow);
    edit->addWidget(tolerance);
    edit->addWidget(up);
    edit->addWidget(down);
    groupLayout->addLayout(edit);
    groupLayout->addWidget(new QLabel(QStringLiteral("Sensitivity:"), group));
    auto* slider = new QHBoxLayout;
    sensitivity = new QSlider(Qt::Horizontal, group);
    sensitivity->setRange(kSliderMin, kSliderMax);
    slider->addWidget(new QLabel(QStringLiteral("Low"), group));
    slider->addWidget(sensitivity);
    slider->addWidget(new QLabel(QStringLiteral("High"), group));
    groupLayout->addLayout(slider);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // The controls are filled before anything is connected, so opening the dialog neither stores
    // nor refreshes.
    detection->setChecked(settings_.detectionOn);
    omit->setChecked(settings_.omit);
    // A threshold outside the list shows at the slider's minimum.
    sensitivity->setValue(std::max(SliderPosition(settings_.threshold), kSliderMin));
    ShowPercent(PercentOf(settings_.tolerance));

    connect(detection, &QCheckBox::clicked, this, [this] { StoreSettings(); });
    connect(omit, &QCheckBox::clicked, this, [this] { StoreSettings(); });
    // These signals come from the operator's actions and not from setValue: sliderMoved during a
    // drag, sliderReleased at its end, actionTriggered for steps by key or by a click beside the
    // handle. At actionTriggered the slider's value has not yet followed, which is another reason
    // why StoreSettings reads sliderPosition.
    connect(sensitivity, &QSlider::sliderMoved, this, [this] { StoreSettings(); });
    connect(sensitivity, &QSlider::sliderReleased, this, [this] { StoreSettings(); });
    connect(sensitivity, &QSlider::actionTriggered, this, [this] { StoreSettings(); });
    connect(tolerance, &QLineEdit::textChanged, this, [this] {
        if (showing_) {
            return;
        }
        // A number from 0 to 100 is left as typed, so that the text does not change under the
        // cursor. One outside is passed through ShowPercent at once, and StoreSettings then reads
        // the text that this left behind.
        const int p = ReadPercent(tolerance->text().toStdString());
        if (p < 0 || p > 100) {
            ShowPercent(p);
        }
        StoreSettings();
    });
    // Only tidies the text when editing ends; the value was already stored while it was typed.
    connect(tolerance, &QLineEdit::editingFinished, this,
            [this] { ShowPercent(ReadPercent(tolerance->text().toStdString())); });
    // ShowPercent mutes the textChanged handler, so the arrows must store by themselves. The new
    // text has to be in place first, because StoreSettings reads the field.
    connect(up, &QToolButton::clicked, this, [this] {
        ShowPercent(ReadPercent(tolerance->text().toStdString()) + 1);
        StoreSettings();
    });
    connect(down, &QToolButton::clicked, this, [this] {
        ShowPercent(ReadPercent(tolerance->text().toStdString()) - 1);
        StoreSettings();
    });
}

// setText emits textChanged before it returns. Without the flag the handler would store, or call
// back into this method, in the middle of the rewrite.
void DiscontinuityDialog::ShowPercent(int percent) {
    showing_ = true;
    tolerance->setText(QString::fromStdString(PercentText(percent)));
    showing_ = false;
}

void DiscontinuityDialog::StoreSettings() {
    settings_.detectionOn = detection->isChecked();
    settings_.omit = omit->isChecked();
    // The field shows percent and the setting holds a fraction: 5 is stored as 0.05.
    settings_.tolerance = ReadPercent(tolerance->text().toStdString()) / 100.0;
    // The slider's position during a drag, not only where it was last set.
    settings_.threshold = ThresholdAt(sensitivity->sliderPosition());
    if (refresh_) {
        refresh_(channel_);
    }
}
