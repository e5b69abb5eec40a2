/*
 * Asks the operator for an analyzer, for ports and for files in modal Qt dialogs, and reports a
 * refusal or cancel as an empty optional, false or an empty path. The analyzer list is read from
 * the class registry each time the chooser opens, so it shows what is registered at that moment.
 * The choosers for analyzer and ports consult velloran::op before they build a dialog. SetWindow
 * supplies the parent of the dialogs and the callback that Changed() runs.
 */
#include "methods/cavity/engineui/QtCavityEngineUi.h"

#include "instruments/core/MeasModuleInfo.h"
#include "platform/com/ClassRegistry.h"
#include "platform/operator/CallOperator.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cavity {
namespace {

// Goes into the third field of the InstrumentChoice returned below; the dialog offers no control
// for it.
constexpr const char* kVisaCard = "{00000000-0000-0000-0000-000000000000}";

// One row of the chooser: the description is shown, the class id text is what the choice returns.
struct Module {
    std::string clsid;
    std::string description;
};

// Lists the classes registered in the network analyzer category, in the order the registry gives
// them. A class with an empty description appears under its class id text, so its row is never
// blank.
std::vector<Module> Modules(const velloran::registry::Store& store) {
    namespace com = velloran::com;
    std::vector<Module> modules;
    for (const com::CLSID& clsid :
         com::classesInCategory(store, velloran::instruments::kNetworkAnalyzerCategory)) {
        std::string description;
        store.getString(com::classKey(clsid), "", description);
        const std::string text = com::toString(clsid);
        modules.push_back({text, description.empty() ? text : description});
    }
    return modules;
}

} // namespace

void QtCavityEngineUi::SetWindow(QWidget* window, std::function<void()> refresh) {
    // The dialogs take window_ as their parent, and Changed() calls the callback only while
    // window_ is set.
    window_ = window;
    refresh_ = std::move(refresh);
}

// The class id and address passed in only preselect a row and fill the edit; the answer is built
// from what the dialog holds on OK.
std::optional<InstrumentChoice> QtCavityEngineUi::ChooseInstrument(const std::string& clsid,
                                                                   const std::string& address) {
    // Nobody answers a dialog during a call from another program.
    if (velloran::op::NoteForCall(
            "No analyzer could be used, and choosing one needs the operator.")) {
        return std::nullopt;
    }
    const std::vector<Module> modules = Modules(store_);
    QDialog dialog(window_);
    dialog.setWindowTitle(QStringLiteral("Select Instrument"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Network analyzer modules:"), &dialog));
    auto* list = new QListWidget(&dialog);
    // Starts on the first row, or on -1 when nothing is registered, and moves to the module whose
    // class id text equals the one passed in. With three modules and a match on the last, row ends
    // at 2; without a match it stays 0. Rows are added in the order of modules, so a row number is
    // also an index into it.
    int row = modules.empty() ? -1 : 0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        list->addItem(QString::fromStdString(modules[i].description));
        if (modules[i].clsid == clsid)
            row = static_cast<int>(i);
    }
    layout->addWidget(list);
    auto* form = new QFormLayout();
    auto* edit = new QLineEdit(QString::fromStdString(address), &dialog);
    edit->setPlaceholderText(QStringLiteral("TCPIP0::host::5025::SOCKET"));
    form->addRow(QStringLiteral("Address:"), edit);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Keeps OK disabled until a module is current and the address holds more than blanks. The
    // lambda copies the widget pointers, and the connections below end with the dialog that owns
    // those widgets.
    const auto update = [=] {
        ok->setEnabled(list->currentRow() >= 0 && !edit->text().trimmed().isEmpty());
    };
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::currentRowChanged, &dialog, update);
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, update);
    // Called after the connections are made, yet an empty list already stands at -1 and emits no
    // signal, so update() is also run by hand to set the first state of OK.
    list->setCurrentRow(row);
    update();
    // The row is checked again since -1, cast to size_t, would index far past the end of modules.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return std::nullopt;
    return InstrumentChoice{modules[static_cast<std::size_t>(list->currentRow())].clsid,
                            edit->text().trimmed().toStdString(), kVisaCard};
}

// Both references serve as input and output, and are written only after OK; the caller's ports
// survive a cancel.
bool QtCavityEngineUi::AskPorts(int& port1, int& port2, int portCount) {
    if (velloran::op::NoteForCall("The choice of ports needs the operator.")) {
        return false;
    }
    QDialog dialog(window_);
    dialog.setWindowTitle(QStringLiteral("Ports"));
    auto* form = new QFormLayout(&dialog);
    auto* first = new QSpinBox(&dialog);
    auto* second = new QSpinBox(&dialog);
    // Each box accepts 1 to portCount, and the setValue calls that follow are clamped to it: for
    // portCount 4, a port 7 is shown as 4.
    for (QSpinBox* box : {first, second})
        box->setRange(1, portCount);
    first->setValue(port1);
    second->setValue(port2);
    form->addRow(QStringLiteral("Source port (port 1):"), first);
    form->addRow(QStringLiteral("Receiver port (port 2):"), second);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    port1 = first->value();
    port2 = second->value();
    return true;
}

// On cancel Qt returns a null QString, which becomes an empty std::string.
std::string QtCavityEngineUi::AskOpenPath(const std::string& filter) {
    return QFileDialog::getOpenFileName(window_, QStringLiteral("Open Setup"), QString(),
                                        QString::fromStdString(filter) +
                                            QStringLiteral(";;All Files (*)"))
        .toStdString();
}

std::string QtCavityEngineUi::AskSavePath(const std::string& filter, const std::string& extension) {
    QFileDialog dialog(window_, QStringLiteral("Save As"), QString(),
                       QString::fromStdString(filter) + QStringLiteral(";;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Drops the first character, taken to be the dot: ".txt" gives "txt", which Qt appends to a
    // name typed without a suffix. An empty extension gives an empty suffix, and nothing is
    // appended.
    dialog.setDefaultSuffix(QString::fromStdString(extension).mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

void QtCavityEngineUi::ShowAbout() {
    QMessageBox::about(window_, QStringLiteral("About Resonant Cavity Method"),
                       QStringLiteral("Resonant Cavity Method\nCavity measurement engine 1.0\n\n"
                                      "The resonance and Q of a cavity from an S21 sweep; the "
                                      "permittivity by cavity perturbation (ASTM D2520) or with "
                                      "a split-post dielectric resonator."));
}

void QtCavityEngineUi::ShowNoHelp() {
    QMessageBox::information(window_, QStringLiteral("Help Topics"),
                             QStringLiteral("There is no help content for the Resonant Cavity "
                                            "Method."));
}

// Calls must come in pairs: each true pushes a cursor on Qt's stack and each false pops one.
void QtCavityEngineUi::SetBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Does nothing before SetWindow has supplied both a window and a callback.
void QtCavityEngineUi::Changed() {
    if (window_ && refresh_)
        refresh_();
}

} // namespace cavity
