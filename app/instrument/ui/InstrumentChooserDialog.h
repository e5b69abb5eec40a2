#pragma once
// The instrument chooser: the registered "Network analyzer" modules and the analyzer's
// address (a VISA resource text such as TCPIP0::192.168.1.20::5025::SOCKET).

#include "instruments/core/InstrumentChoice.h"
#include "platform/registry/Store.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace instrumentui {

// What the chooser says when no module is registered.
extern const char* const kNoModulesHint;

class InstrumentChooserDialog : public QDialog {
public:
    // The module whose CLSID is `clsid` and the address are preselected.
    InstrumentChooserDialog(std::vector<InstrumentModule> modules, const std::string& clsid,
                            const std::string& address, QWidget* parent = nullptr);

    // The choice after OK: the selected module, the address trimmed, the VISA card.
    std::optional<InstrumentChoice> Choice() const;

    QListWidget* Modules() const { return list_; }
    QLineEdit* Address() const { return address_; }
    // The hint shown when no module is registered; null otherwise.
    QLabel* NoModulesHint() const { return empty_; }

private:
    void UpdateOk();

    std::vector<InstrumentModule> modules_;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Runs the chooser modally over parent; nothing after Cancel, and nothing without a dialog
// while a call from another program runs (nobody would answer it).
std::optional<InstrumentChoice> ChooseInstrument(QWidget* parent,
                                                 const velloran::registry::Store& store,
                                                 const std::string& clsid,
                                                 const std::string& address);

} // namespace instrumentui
