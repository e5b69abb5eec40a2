/*
 * Lets the operator set up a series of measurements and follow it to its end. The buttons act on
 * run_, which carries out the series, while a timer calls Tick to advance it and refreshes the
 * texts from its counters. SetState decides which controls are usable: idle leads to running in
 * OnStart, running to stopping in OnStop, and the return to idle happens in OnTimer once Tick
 * reports the end. Closing the dialog takes its own route, stopping the series and waiting for it
 * in reject.
 */
#include "programs/vovur/MultipleMeasurementsDialog.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "methods/probe/document/VovurDoc.h"
#include "platform/text/Printf.h"
#include "platform/ui/core/FileDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

namespace vovur {

namespace {
constexpr int kIdle = 0, kRunning = 1, kStopping = 2;
const char* const kIdleStatus = "Please press \"Start Measurements\" button to start.";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A typed value outside the range empties the box instead of being clamped to the range; the
// arrows step within it as usual.
class EmptyingSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Clearing input and answering Intermediate lets the line edit take the emptied text; Invalid
    // would make it refuse the keystroke and keep the old digits. In the count box, whose range is
    // 1 to 9999, typing 0 or a fifth digit as in 12345 empties it at once.
    QValidator::State validate(QString& input, int& pos) const override {
        if (input.isEmpty())
            return QValidator::Intermediate;
        bool number = false;
        // Text too large for an int also fails the conversion, so it is emptied like any other
        // non-number.
        const int value = input.toInt(&number);
        if (!number || value < minimum() || value > maximum()) {
            input.clear();
            pos = 0;
            return QValidator::Intermediate;
        }
        return QValidator::Acceptable;
    }
};
} // namespace

MultipleMeasurementsDialog::MultipleMeasurementsDialog(CVovurDoc& document, QWidget* parent)
    : QDialog(parent), doc_(document), run_(document) {
    setWindowTitle(QStringLiteral("Multiple Measurements"));
    auto* grid = new QGridLayout(this);
    count_ = new EmptyingSpinBox(this);
    count_->setRange(1, 9999);
    count_->setValue(1);
    interval_ = new EmptyingSpinBox(this);
    interval_->setRange(0, 9999);
    interval_->setValue(0);
    total_ = new QLabel(this);
    memories_ = new QCheckBox(QStringLiteral("Display all measurements as memory traces  (Display "
                                             "only last measurement if unchecked)"),
                              this);
    saveFiles_ = new QCheckBox(QStringLiteral("Save data file for each measurement"), this);
    path_ = new QLineEdit(QString::fromLatin1(kHint), this);
    path_->setReadOnly(true);
    progress_ = new QProgressBar(this);
    // The bar counts in thousandths of the series, the scale OnTimer computes.
    progress_->setRange(0, 1000);
    status_ = new QLabel(this);
    remaining_ = new QLabel(this);
    start_ = new QPushButton(QStringLiteral("Start Measurements"), this);
    stop_ = new QPushButton(QStringLiteral("Stop Measurements"), this);
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    grid->addWidget(new QLabel(QStringLiteral("Number of Measurements"), this), 0, 0);
    grid->addWidget(count_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Interval between Measurements (secs)"), this), 1, 0);
    grid->addWidget(interval_, 1, 1);
    grid->addWidget(total_, 2, 0, 1, 3);
    grid->addWidget(memories_, 3, 0, 1, 3);
    grid->addWidget(saveFiles_, 4, 0, 1, 3);
    grid->addWidget(path_, 5, 0, 1, 3);
    grid->addWidget(progress_, 6, 0, 1, 3);
    grid->addWidget(status_, 7, 0, 1, 3);
    grid->addWidget(remaining_, 8, 0, 1, 3);
    grid->addWidget(start_, 9, 0);
    grid->addWidget(stop_, 9, 1);
    grid->addWidget(exit_, 9, 2);
    timer_ = new QTimer(this);
    // OnTimer passes 0.1 to Tick for this interval; change the two together.
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(start_, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(stop_, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(exit_, &QPushButton::clicked, this, [this] { reject(); });
    // Connected after the start values are set and the labels exist, so no handler meets a missing
    // widget. The explicit calls below then fill in the first texts.
    connect(count_, &QSpinBox::valueChanged, this, [this] { UpdateTotal(); });
    connect(interval_, &QSpinBox::valueChanged, this, [this] { UpdateTotal(); });
    connect(saveFiles_, &QCheckBox::toggled, this, [this](bool on) { OnSaveFiles(on); });
    UpdateTotal();
    SetState(kIdle);
}

MultipleMeasurementsDialog::~MultipleMeasurementsDialog() = default;

// An empty path shows the hint in the box while filePath_ stays empty, so the hint cannot be taken
// for a file name.
void MultipleMeasurementsDialog::SetFilePath(const std::string& path) {
    filePath_ = path;
    path_->setText(path.empty() ? QString::fromLatin1(kHint) : Q(path));
}

// Without an active probe the estimate is made for 0 frequency points.
void MultipleMeasurementsDialog::UpdateTotal() {
    const CProbe* probe = doc_.Active();
    const int points = probe ? probe->m_freqs.GetSize() : 0;
    const std::int64_t total = TotalRequired(points, interval_->value(), count_->value());
    total_->setText(Q("Total Time Required: " + TimeSpanText(total)));
}

// While stopping, both Stop and the idle controls are disabled, so the operator can only wait or
// close the dialog. Entering the running state leaves the status text to the first tick.
void MultipleMeasurementsDialog::SetState(int state) {
    state_ = state;
    const bool idle = state == kIdle;
    for (QWidget* w :
         std::initializer_list<QWidget*>{count_, interval_, memories_, saveFiles_, start_, exit_})
        w->setEnabled(idle);
    stop_->setEnabled(state == kRunning);
    if (idle) {
        status_->setText(QString::fromLatin1(kIdleStatus));
        progress_->setValue(0);
    } else if (state == kStopping) {
        status_->setText(QStringLiteral("Please wait while stopping measurements..."));
    }
    if (state != kRunning)
        remaining_->setText(
            QStringLiteral("Total time remaining: 0 Days : 00 Hrs : 00 Mins : 00 Secs"));
}

void MultipleMeasurementsDialog::OnSaveFiles(bool checked) {
    if (!checked) {
        SetFilePath("");
        return;
    }
    velloran::ui::FileRequest request;
    request.open = false;
    request.defaultExt = "prn";
    request.filter = "PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||";
    if (const auto path = velloran::ui::CurrentFileChooser().Choose(request)) {
        SetFilePath(*path);
    } else {
        // Keeps the untick below from calling this handler a second time.
        const QSignalBlocker block(saveFiles_);
        saveFiles_->setChecked(false);
        SetFilePath("");
    }
}

void MultipleMeasurementsDialog::OnStart() {
    if (state_ != kIdle)
        return;
    // An emptied box holds no number to start with.
    for (QSpinBox* box : {count_, interval_}) {
        // The spin box still reports a number through value() when its text is empty, so the text
        // itself is checked.
        if (box->text().isEmpty()) {
            box->setFocus();
            return;
        }
    }
    if (!doc_.EnsureInstrument())
        return;
    const CProbe* probe = doc_.Active();
    const std::int64_t total =
        TotalRequired(probe ? probe->m_freqs.GetSize() : 0, interval_->value(), count_->value());
    // The path is passed on only with the box ticked; an empty string stands for no files. A
    // refused start leaves the dialog idle and the timer off.
    if (!run_.Start(count_->value(), interval_->value(),
                    saveFiles_->isChecked() ? filePath_ : std::string(), memories_->isChecked(),
                    total))
        return;
    SetState(kRunning);
    timer_->start();
}

// Only requests the stop. The timer keeps running, because its ticks find out when the series has
// really ended.
void MultipleMeasurementsDialog::OnStop() {
    if (state_ != kRunning)
        return;
    SetState(kStopping);
    run_.Stop();
}

void MultipleMeasurementsDialog::OnTimer() {
    using velloran::text::Sprintf;
    if (!run_.Tick(0.1)) {
        timer_->stop();
        // Must come before the failure text, since going idle writes the idle status and would
        // overwrite it.
        SetState(kIdle);
        if (run_.Failed() > 0)
            status_->setText(
                Q(Sprintf("Measurement %d failed; the series stopped.", run_.Failed())));
        return;
    }
    // Ticks continue while stopping, but the request to wait stays on display.
    if (state_ != kRunning)
        return;
    // Integer thousandths: 3 of 8 completed gives 3000 / 8 = 375. The largest product, 9999 *
    // 1000, fits an int, and a count of 0 shows 0 instead of dividing by it.
    progress_->setValue(run_.Count() > 0 ? run_.Completed() * 1000 / run_.Count() : 0);
    if (run_.Waiting())
        status_->setText(Q(Sprintf("Time before measurement %d starts: ", run_.Completed() + 1) +
                           TimeSpanText(static_cast<std::int64_t>(run_.Countdown()), false)));
    else
        status_->setText(Q(Sprintf("Measurement %d in progress.", run_.Completed() + 1)));
    remaining_->setText(
        Q("Total time remaining: " + TimeSpanText(static_cast<std::int64_t>(run_.Remaining()))));
}

void MultipleMeasurementsDialog::reject() {
    // The worker never outlives the dialog: a running series is stopped and waited for, its
    // pending document step carried out here.
    run_.Stop();
    // Passes 0.0 so that no waiting time is counted, and blocks the window's thread until the
    // series is over. Exit is enabled when idle, so this also runs with no series started.
    while (run_.Tick(0.0))
        QThread::msleep(10);
    timer_->stop();
    QDialog::reject();
}

} // namespace vovur
