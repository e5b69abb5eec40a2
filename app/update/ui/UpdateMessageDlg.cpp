/*
 * Builds the message dialog for one code: all three buttons are made and wired up first, then
 * hidden or relabelled to suit the code. Yes accepts and No rejects, which is how the caller
 * learns the answer.
 */
#include "app/update/ui/UpdateMessageDlg.h"

#include "app/update/UpdateFlow.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velloran::update {

CUpdateMessageDlg::CUpdateMessageDlg(int code, const std::string& version,
                                     std::string downloadsPage, QWidget* parent)
    : QDialog(parent), downloadsPage_(std::move(downloadsPage)) {
    setWindowTitle(QStringLiteral("Software Update"));
    auto* layout = new QVBoxLayout(this);
    text = new QLabel(QString::fromStdString(MessageText(code, version)), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    yes = new QPushButton(QStringLiteral("Yes"), this);
    no = new QPushButton(QStringLiteral("No"), this);
    more = new QPushButton(QStringLiteral("More Information"), this);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addWidget(more);
    layout->addLayout(buttons);
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // Opens the downloads page without closing the dialog, so the question still awaits its
    // answer.
    connect(more, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(QString::fromStdString(downloadsPage_))); });
    if (code == kDownloadDone) {
        more->hide();
    } else if (code == kLatest || code == kCommFailure) {
        // The OK button is the No button renamed, so it still rejects. It also takes over as
        // default, because the hidden Yes held that role.
        yes->hide();
        no->setText(QStringLiteral("OK"));
        no->setDefault(true);
    }
    setMinimumWidth(360);
}

} // namespace velloran::update
