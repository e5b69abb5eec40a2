#pragma once
// "Print Chart", "Print Chart Preview" and "Printer Setup..." of every method application:
// the active chart as the view prints it, on Qt's print support. One printer lives for the
// whole run, so that the choices of the set-up and print dialogs are offered again. A printer
// of the system prints through CUPS; "Print to File (PDF)" needs none.

#include "app/frame/FrameCommandIds.h"
#include "platform/ui/core/CommandTarget.h"

#include <memory>

class CNewView;
class QPrinter;
class QWidget;

namespace frame {

class FramePrinting : public velloran::ui::CommandTarget {
public:
    // view: whose active chart is printed; parent: the main window the dialogs open over;
    // commands: the print commands by the application's numbers.
    FramePrinting(CNewView& view, QWidget* parent, const FrameCommandIds& commands);
    ~FramePrinting() override;

    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

    // The print dialog, then the active chart on the chosen printer; nothing without one.
    void OnPrint();
    // The preview window over the same printer; it may print from there.
    void OnPrintPreview();
    // The set-up of the printer: which printer or file, paper, orientation, margins, kept for
    // the later print and preview; it prints nothing.
    void OnPrintSetup();

    QPrinter& Printer() { return *printer_; }

private:
    CNewView& view_;
    QWidget* parent_;
    std::unique_ptr<QPrinter> printer_;
    velloran::ui::CommandMap<FramePrinting> map_;
};

} // namespace frame
