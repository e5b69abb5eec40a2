#include "app/update/ui/UpdateProgressDlg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velloran::update {

CUpdateProgressDlg::CUpdateProgressDlg(int mode, CSoftwareUpdater& updater, QWidget* parent)
    : QDialog(parent), mode_(mode), updater_(updater) {
    setWindowTitle(QStringLiteral("Software Update"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    text = new QLabel(this);
    progress = new QProgressBar(this);
    stop = new QPushButton(QStringLiteral("Stop"), this);
    layout->addWidget(text);
    layout->addWidget(progress);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    connect(stop, &QPushButton::clicked, this, [this] { OnStop(); });
    if (mode_ == 0) {
        // Stop stays: a server that drips would otherwise hold the operator until the
        // check's time limit.
        text->setText(QStringLiteral("Checking for Updates..."));
        text->setAlignment(Qt::AlignCenter);
        progress->hide();
    } else {
        text->setText(QStringLiteral("Downloading Updates..."));
        progress->setRange(0, 1000);
        progress->setValue(0);
    }
    setMinimumWidth(320);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_->start();
}

bool CUpdateProgressDlg::ThreadEnded(int& result) const {
    if (mode_ == 0) {
        std::string version;
        result = updater_.GetCheckResult(version);
    } else {
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        result = updater_.GetDownloadProgress(done, total);
    }
    return result != CSoftwareUpdater::kRunning;
}

void CUpdateProgressDlg::Tick() {
    int result = 0;
    if (mode_ == 0) {
        if (!ThreadEnded(result)) {
            text->setText(text->text() + QLatin1Char('.'));
            return;
        }
    } else {
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        result = updater_.GetDownloadProgress(done, total);
        if (result == CSoftwareUpdater::kRunning) {
            const int position = done == 0 || total == 0
                                     ? 0
                                     : static_cast<int>(static_cast<double>(done) /
                                                        static_cast<double>(total) * 1000.0);
            progress->setValue(position < 0 ? 0 : (position > 1000 ? 1000 : position));
            return;
        }
        if (result == 0) {
            progress->setValue(1000);
        }
    }
    done_ = true;
    timer_->stop();
    accept();
}

void CUpdateProgressDlg::OnStop() {
    text->setText(mode_ == 0 ? QStringLiteral("Cancelling Check...")
                             : QStringLiteral("Cancelling Download..."));
    updater_.Stop();
}

void CUpdateProgressDlg::reject() {
    if (done_) {
        QDialog::reject();
    }
}

void CUpdateProgressDlg::closeEvent(QCloseEvent* event) {
    if (done_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

} // namespace velloran::update
