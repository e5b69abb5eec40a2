/*
 * Puts up the engine's modal dialogs over one stored window and hands the answers back as plain
 * values. The ports prompt, the file choosers and the failure box first ask velloran::op and
 * return without a dialog when it says so. Both path questions run through AskPath, which starts
 * in the stored folder and stores the new one after a choice. SetWindow supplies the parent of the
 * dialogs and the callback that Changed() runs.
 */
#include "methods/cavity/engine/ui/QtCavityEngineUi.h"

#include "app/instrument/ui/InstrumentChooserDialog.h"
#include "platform/operator/CallOperator.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>

namespace cavity {

void QtCavityEngineUi::SetWindow(QWidget* window, std::function<void()> refresh) {
    // window_ is a QPointer: it turns null when the window is deleted, after which dialogs open
    // without a parent and Changed() does nothing.
    window_ = window;
    refresh_ = std::move(refresh);
}

std::optional<InstrumentChoice> QtCavityEngineUi::ChooseInstrument(const std::string& clsid,
                                                                   const std::string& address) {
    return instrumentui::ChooseInstrument(window_, store_, clsid, address);
}

// The ports go in as the starting values and are written back only on OK, so a cancel or a refused
// prompt leaves the caller's numbers as they were.
bool QtCavityEngineUi::AskPorts(int& port1, int& port2, int portCount) {
    if (velloran::op::NoteForCall("The choice of ports needs the operator.")) {
        return false;
    }
    QDialog dialog(window_);
    dialog.setWindowTitle(QStringLiteral("Ports"));
    auto* form = new QFormLayout(&dialog);
    auto* first = new QSpinBox(&dialog);
    auto* second = new QSpinBox(&dialog);
    for (QSpinBox* box : {first, second})
        box->setRange(1, portCount);
    // The range is already set, so setValue clamps the number to it: with portCount 2 a port 4
    // shows as 2, and OK then returns 2.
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

// A value that can't be read gives an empty folder, with which QFileDialog starts in the working
// directory.
std::string QtCavityEngineUi::LastFolder() const {
    std::string folder;
    if (store_.getString(kEngineKey, kLastFolder, folder) != velloran::registry::Status::Ok)
        return {};
    return folder;
}

// Returns an empty string for a refused window and for a cancel alike, so callers can't tell the
// two apart.
std::string QtCavityEngineUi::AskPath(bool open, const std::string& filter,
                                      const std::string& extension) {
    // Matters only when opening: a filter that contains "*.cav" titles the chooser "Open Setup",
    // another one "Open".
    const bool setup = filter.find("*.cav") != std::string::npos;
    const QString title = open ? (setup ? QStringLiteral("Open Setup") : QStringLiteral("Open"))
                               : QStringLiteral("Save As");
    if (velloran::op::RefuseWindow(title.toStdString()))
        return {};
    QFileDialog dialog(window_, title, QString::fromStdString(LastFolder()),
                       QString::fromStdString(filter) + QStringLiteral(";;All Files (*)"));
    dialog.setObjectName(QStringLiteral("cavityFileDialog"));
    // With Qt's own dialog the object name set above belongs to the window that is really on
    // screen.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The extension is taken to start with its dot, which mid(1) drops: ".cav" becomes "cav".
    // AskOpenPath passes none.
    if (!extension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(extension).mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().front();
    // The next chooser opens where this file is, in this process and the next.
    const std::string folder = QFileInfo(chosen).absolutePath().toStdString();
    // Reached only after a choice, for opening and saving alike; neither result is checked, so a
    // failed write still returns the chosen path.
    store_.createKey(kEngineKey);
    store_.setString(kEngineKey, kLastFolder, folder);
    return chosen.toStdString();
}

std::string QtCavityEngineUi::AskOpenPath(const std::string& filter) {
    return AskPath(true, filter, {});
}

std::string QtCavityEngineUi::AskSavePath(const std::string& filter, const std::string& extension) {
    return AskPath(false, filter, extension);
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

void QtCavityEngineUi::ShowFailure(const std::string& why) {
    if (velloran::op::NoteForCall(why)) {
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Resonant Cavity Method"),
                    QString::fromStdString(why), QMessageBox::Ok, window_);
    box.setObjectName(QStringLiteral("cavityFailure"));
    box.exec();
}

// Qt stacks override cursors, so every SetBusy(true) needs its own SetBusy(false), or the wait
// cursor stays.
void QtCavityEngineUi::SetBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtCavityEngineUi::Changed() {
    // Calling an empty std::function throws, hence the test of refresh_ as well.
    if (window_ && refresh_)
        refresh_();
}

} // namespace cavity
