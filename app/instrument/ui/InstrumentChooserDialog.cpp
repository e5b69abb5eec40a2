/*
 * Lets the operator pick a registered analyzer module and type its address, and hands both back as
 * one choice. ChooseInstrument settles which module to preselect, runs the dialog and reads its
 * choice after OK. Inside the dialog, each change of row or address goes through UpdateOk, which
 * opens the OK button only for input that Choice would accept. A missing result means that nothing
 * was chosen, whatever the cause.
 */
#include "app/instrument/ui/InstrumentChooserDialog.h"

#include "platform/operator/CallOperator.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/TextFit.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace instrumentui {

namespace {
// The longest address form an operator is likely to type, for the edit's width.
constexpr const char* kLongAddress = "TCPIP0::192.168.100.200::hislip0,4880::INSTR";
// Room an edit takes besides its text: frame and text margins.
constexpr int kEditPadding = 16;
} // namespace

const char* const kNoModulesHint =
    "No network analyzer module is registered. Register the suite's modules with "
    "velloran-regsvr, for example \"velloran-regsvr /usr/lib/velloran/modules/*.so\" for the "
    "installed suite, then choose Select Instrument again.";

// The parameter is moved into modules_ first, so the body must read modules_ and not the emptied
// parameter.
InstrumentChooserDialog::InstrumentChooserDialog(std::vector<InstrumentModule> modules,
                                                 const std::string& clsid,
                                                 const std::string& address, QWidget* parent)
    : QDialog(parent), modules_(std::move(modules)) {
    setWindowTitle(QStringLiteral("Select Instrument"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Network analyzer modules:"), this));
    list_ = new QListWidget(this);
    // List rows and modules_ share one order, and Choice uses the row as an index into modules_.
    // Sorting or filtering the list alone would return the wrong module.
    for (const InstrumentModule& m : modules_) {
        list_->addItem(QString::fromStdString(m.description));
    }
    layout->addWidget(list_);
    if (modules_.empty()) {
        // A first start before any registration: say how to get past it.
        empty_ = new QLabel(QString::fromLatin1(kNoModulesHint), this);
        empty_->setWordWrap(true);
        layout->addWidget(empty_);
    }
    auto* form = new QFormLayout();
    address_ = new QLineEdit(QString::fromStdString(address), this);
    address_->setPlaceholderText(QStringLiteral("TCPIP0::host::5025::SOCKET"));
    form->addRow(QStringLiteral("Address:"), address_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after ok_ is set, because UpdateOk uses the button and setCurrentRow below
    // can already trigger it.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateOk(); });
    connect(address_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    // Falls back to the first module when no CLSID matches, and to -1, no row, when the list is
    // empty. With three modules and an unknown CLSID, row 0 is selected; if several match, the
    // last one wins.
    int row = modules_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        if (modules_[i].clsid == clsid) {
            row = static_cast<int>(i);
        }
    }
    list_->setCurrentRow(row);
    // Needed besides the signals: with no modules the current row stays -1, no change is reported,
    // and OK would keep its initial enabled state.
    UpdateOk();
    // Room for the address given and for a long one of each kind, whole.
    const QFontMetrics metrics(address_->font());
    // Measured in the edit's own font; the widest of the three texts sets the minimum width.
    const int longest = std::max(
        {metrics.horizontalAdvance(address_->text()),
         metrics.horizontalAdvance(QString::fromLatin1(kLongAddress)),
         metrics.horizontalAdvance(address_->placeholderText())});
    address_->setMinimumWidth(longest + kEditPadding);
    velloran::ui::FitToText(this);
}

// Keep this condition equal to the one in Choice, or OK could close the dialog without yielding a
// choice. An address of blanks only counts as empty.
void InstrumentChooserDialog::UpdateOk() {
    ok_->setEnabled(list_->currentRow() >= 0 && !address_->text().trimmed().isEmpty());
}

std::optional<InstrumentChoice> InstrumentChooserDialog::Choice() const {
    const int row = list_->currentRow();
    const QString address = address_->text().trimmed();
    if (row < 0 || address.isEmpty()) {
        return std::nullopt;
    }
    return InstrumentChoice{address.toStdString(), kVisaCardClsid,
                            modules_[static_cast<std::size_t>(row)].clsid};
}

std::optional<InstrumentChoice> ChooseInstrument(QWidget* parent,
                                                 const velloran::registry::Store& store,
                                                 const std::string& clsid,
                                                 const std::string& address) {
    // Must come before the dialog is made, since a modal dialog would hold up the calling program
    // until someone closed it.
    if (velloran::op::NoteForCall(
            "No analyzer could be used, and choosing one needs the operator.")) {
        return std::nullopt;
    }
    // Select Instrument empties the document's choice before asking; the module in use is then
    // the one the suite's last connection stored, and OK without a new pick keeps it.
    std::string current = clsid;
    if (current.empty()) {
        namespace reg = velloran::registry;
        // Read only when the caller gave no CLSID. If the read fails, current stays empty and the
        // dialog falls back to its default row.
        std::string stored;
        if (store.getString(reg::kInstrumentKey, reg::instrument::kInstrumentClsid, stored) ==
            reg::Status::Ok) {
            current = stored;
        }
    }
    InstrumentChooserDialog dialog(ListInstrumentModules(store), current, address, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Choice();
}

} // namespace instrumentui
