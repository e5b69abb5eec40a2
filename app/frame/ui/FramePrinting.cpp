#include "app/frame/ui/FramePrinting.h"

#include "chart/view/NewView.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

namespace frame {

FramePrinting::FramePrinting(CNewView& view, QWidget* parent, const FrameCommandIds& commands)
    : view_(view), parent_(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      map_{
          velloran::ui::OnCommand(commands.print, &FramePrinting::OnPrint),
          velloran::ui::OnCommand(commands.printPreview, &FramePrinting::OnPrintPreview),
          velloran::ui::OnCommand(commands.printSetup, &FramePrinting::OnPrintSetup),
      } {}

FramePrinting::~FramePrinting() = default;

bool FramePrinting::ExecuteCommand(velloran::ui::CommandId id) {
    return id != 0 && map_.Execute(*this, id);
}

velloran::ui::UpdateResult FramePrinting::UpdateCommand(velloran::ui::CommandUi& ui) {
    return ui.Id() == 0 ? velloran::ui::UpdateResult::NoHandler : map_.Update(*this, ui);
}

void FramePrinting::OnPrint() {
    QPrintDialog dialog(printer_.get(), parent_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    view_.PrintActiveChart(*printer_);
}

void FramePrinting::OnPrintPreview() {
    QPrintPreviewDialog dialog(printer_.get(), parent_);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [this](QPrinter* printer) { view_.PrintActiveChart(*printer); });
    dialog.exec();
}

void FramePrinting::OnPrintSetup() {
    // Qt's page set-up serves only a printer of the system and leaves a file unserved; the
    // print dialog serves both, and its acceptance only takes the choices into the printer.
    QPrintDialog dialog(printer_.get(), parent_);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // Nothing prints from here, so its acceptance is no "Print".
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* accept = buttons->button(QDialogButtonBox::Ok))
            accept->setText(QStringLiteral("OK"));
    }
    dialog.exec();
}

} // namespace frame
