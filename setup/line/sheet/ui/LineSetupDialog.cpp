/*
 * Runs the setup sheet as a non-modal tab window over one CLineSetup that is made on first use and
 * outlives the window. SyncTabs brings the tabs into line with the sheet's page list, and the
 * sheet calls it back whenever that list changes. On a change of tab, TabChanged stores and checks
 * the page being left before the new one is activated; Apply stores all pages and then lets the
 * sheet apply them. While switching_ is set, TabChanged ignores tab changes made by the code
 * itself.
 */
#include "setup/line/sheet/ui/LineSetupDialog.h"

#include "setup/line/sheet/ui/BandPageWidget.h"
#include "setup/line/sheet/ui/CorrectionPageWidgets.h"
#include "setup/line/sheet/ui/HolderPageWidget.h"
#include "setup/line/sheet/ui/ModelPageWidget.h"
#include "setup/line/sheet/ui/SweepPageWidget.h"

#include "platform/ui/TextFit.h"

#include <QPointer>
#include <QRect>
#include <QVBoxLayout>
#include <memory>

namespace {

const char* Caption(SheetPage page) {
    switch (page) {
    case SheetPage::Band:
        return CLookUpTable::kCaption;
    case SheetPage::Ports:
        return CSelectPorts::kCaption;
    case SheetPage::Sweep:
        return CSetup::kCaption;
    case SheetPage::Model:
        return CModel::kCaption;
    case SheetPage::CoaxCorrection:
        return CCoaxCorrection::kCaption;
    case SheetPage::WaveguideCorrection:
        return CWaveGuideCorr::kCaption;
    case SheetPage::Gating:
        return CGatingPropertyPage::kCaption;
    default:
        return HolderPageBase::kCaption;
    }
}

std::unique_ptr<CLineSetup>& Instance() {
    static std::unique_ptr<CLineSetup> sheet;
    return sheet;
}

// A QPointer turns null by itself when the dialog is deleted, so a window that has gone is never
// returned.
QPointer<LineSetupDialog>& Window() {
    static QPointer<LineSetupDialog> window;
    return window;
}

// Where the last window was when it closed: the next one opens there, at least as large.
QRect& KeptPlace() {
    // A default QRect is not valid, which is how the first opening knows that no place has been
    // kept.
    static QRect place;
    return place;
}

} // namespace

LineSetupDialog::LineSetupDialog(CLineSetup& sheet, QWidget* parent)
    : QDialog(parent), sheet_(sheet) {
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 1);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    apply_ = buttons->addButton(QDialogButtonBox::Apply);
    layout->addWidget(buttons);
    // OK closes the window only if everything was stored and applied; otherwise it stays open.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (Apply()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
    sheet_.onPagesChanged = [this] { SyncTabs(); };
    sheet_.onSweepRefreshed = [this] {
        if (PageWidget* sweep = Widget(SheetPage::Sweep)) {
            sweep->Load(); // what the analyzer ended up with, after a measurement
        }
    };
    Rebuild();
}

// The sheet lives on after the window, and its callbacks hold this pointer, so they must be taken
// back.
LineSetupDialog::~LineSetupDialog() {
    sheet_.onPagesChanged = nullptr;
    sheet_.onSweepRefreshed = nullptr;
}

PageWidget* LineSetupDialog::Widget(SheetPage page) const {
    const auto at = widgets_.find(page);
    return at == widgets_.end() ? nullptr : at->second;
}

PageWidget* LineSetupDialog::Create(SheetPage page) {
    PageWidget* widget = nullptr;
    switch (page) {
    case SheetPage::Band: {
        auto* band = new BandPageWidget(sheet_, this);
        // Pages already shown take the band's values into their controls at once, so that
        // Apply, which takes every shown page's controls, keeps them.
        band->onBandApplied = [this] {
            for (auto& [page, shown] : widgets_) {
                if (page != SheetPage::Band) {
                    shown->Load();
                }
            }
        };
        widget = band;
        break;
    }
    case SheetPage::Ports:
        widget = new PortsPageWidget(sheet_, this);
        break;
    case SheetPage::Sweep:
        widget = new SweepPageWidget(sheet_, this);
        break;
    case SheetPage::Model:
        widget = new ModelPageWidget(sheet_, this);
        break;
    case SheetPage::CoaxCorrection:
        widget = new CoaxCorrectionWidget(sheet_, this);
        break;
    case SheetPage::WaveguideCorrection:
        widget = new WaveguideCorrectionWidget(sheet_, this);
        break;
    case SheetPage::Gating:
        widget = new GatingPageWidget(sheet_, this);
        break;
    // The three holder pages share one class, which needs the page to know which of them it is.
    default:
        widget = new HolderPageWidget(sheet_, page, this);
        break;
    }
    widget->onModified = [this] { UpdateApply(); };
    return widget;
}

void LineSetupDialog::Rebuild() {
    switching_ = true;
    // clear() takes the tabs away but does not delete their widgets, so that is done separately
    // below.
    tabs_->clear();
    for (auto& [page, widget] : widgets_) {
        delete widget;
    }
    widgets_.clear();
    switching_ = false;
    setWindowTitle(Qs(sheet_.Title()));
    SyncTabs();
    // SyncTabs selects the active tab with TabChanged muted, so that page has not been activated
    // yet. ShowPage finds it already current and does so.
    ShowPage(sheet_.IndexOf(sheet_.ActivePage()));
    UpdateApply();
}

void LineSetupDialog::SyncTabs() {
    switching_ = true;
    const std::vector<SheetPage>& pages = sheet_.Pages();
    // Tabs of removed pages go; their widgets go too, so a page added again shows its fields
    // afresh (a removed page loses its window).
    for (int i = tabs_->count() - 1; i >= 0; --i) {
        auto* widget = static_cast<PageWidget*>(tabs_->widget(i));
        if (!sheet_.HasPage(widget->Page())) {
            tabs_->removeTab(i);
            widgets_.erase(widget->Page());
            // Deletion waits for the event loop, since this can run from the sheet's callback
            // while a page is still being activated.
            widget->deleteLater();
        }
    }
    // Puts the tabs in the sheet's order from the left. With pages A, B, C and tabs A, C, B is
    // inserted at 1, which moves C to 2, where it belongs. The places before i are already right,
    // so a widget found elsewhere lies further on and can be removed without disturbing them.
    for (size_t i = 0; i < pages.size(); ++i) {
        PageWidget* widget = Widget(pages[i]);
        if (!widget) {
            widget = Create(pages[i]);
            widgets_[pages[i]] = widget;
        }
        const int at = tabs_->indexOf(widget);
        if (at != static_cast<int>(i)) {
            if (at >= 0) {
                tabs_->removeTab(at);
            }
            tabs_->insertTab(static_cast<int>(i), widget, QString::fromUtf8(Caption(pages[i])));
        }
    }
    const int active = sheet_.IndexOf(sheet_.ActivePage());
    if (active >= 0 && tabs_->currentIndex() != active) {
        tabs_->setCurrentIndex(active);
    }
    shown_ = tabs_->currentIndex();
    switching_ = false;
    // Every tab caption and every page's texts whole at the sheet's size.
    velloran::ui::FitToText(this);
}

bool LineSetupDialog::ShowPage(int index) {
    if (index < 0 || index >= tabs_->count()) {
        return false;
    }
    // Selecting the current tab again emits no signal, so TabChanged would not run; its part is
    // done here.
    if (tabs_->currentIndex() == index) {
        sheet_.SetActivePageIndex(index);
        shown_ = index;
        static_cast<PageWidget*>(tabs_->widget(index))->Activate();
        return true;
    }
    tabs_->setCurrentIndex(index);
    // TabChanged may have refused the switch and put the old tab back, so the result is read from
    // the tab widget.
    return tabs_->currentIndex() == index;
}

// Called when the new tab is already in front, so a refusal has to switch back to shown_, the last
// page that was accepted.
void LineSetupDialog::TabChanged(int index) {
    if (switching_ || index < 0) {
        return;
    }
    if (shown_ >= 0 && shown_ < tabs_->count() && shown_ != index) {
        auto* leaving = static_cast<PageWidget*>(tabs_->widget(shown_));
        std::optional<SheetMessage> refused;
        // The controls go into the fields first, because the sheet can only check what has been
        // stored.
        const bool stored = leaving->Store();
        if (stored) {
            refused = sheet_.CheckPage(leaving->Page());
        }
        if (!stored || refused) {
            if (refused) {
                ShowSheetMessage(*refused);
            }
            switching_ = true;
            tabs_->setCurrentIndex(shown_);
            switching_ = false;
            return;
        }
    }
    auto* arriving = static_cast<PageWidget*>(tabs_->widget(index));
    // Set before Activate: if activation changes the page set, SyncTabs selects the sheet's active
    // page and would otherwise return to the page just left.
    sheet_.SetActivePage(arriving->Page());
    shown_ = index;
    arriving->Activate();
    // Activation may change the page set (a holder page adds its correction page).
    shown_ = tabs_->indexOf(arriving);
    UpdateApply();
}

bool LineSetupDialog::StorePages() {
    // The page in front first, so that a refused number shows where the operator is.
    if (auto* current = static_cast<PageWidget*>(tabs_->currentWidget());
        current && !current->Store()) {
        return false;
    }
    for (int i = 0; i < tabs_->count(); ++i) {
        if (!static_cast<PageWidget*>(tabs_->widget(i))->Store()) {
            tabs_->setCurrentIndex(i);
            return false;
        }
    }
    return true;
}

// The sheet is asked to apply only once every page has been stored. The Apply button is refreshed
// whether or not applying succeeded.
bool LineSetupDialog::Apply() {
    if (!StorePages()) {
        return false;
    }
    const bool applied = sheet_.OnApplyNow();
    UpdateApply();
    return applied;
}

void LineSetupDialog::UpdateApply() {
    apply_->setEnabled(sheet_.IsApplyEnabled());
}

// Accepting and rejecting both end here, so tab and place are kept after Cancel too.
void LineSetupDialog::done(int result) {
    sheet_.settings.lastActivePage = tabs_->currentIndex();
    KeptPlace() = geometry();
    QDialog::done(result);
    // Closing ends the window, not the sheet: the next opening builds fresh pages.
    deleteLater();
}

CLineSetup& GetLineSetup() {
    auto& sheet = Instance();
    if (!sheet) {
        sheet = std::make_unique<CLineSetup>();
    }
    return *sheet;
}

LineSetupDialog* LineSetupWindow() {
    return Window().data();
}

// The window goes first, because its destructor still writes to the sheet.
void DestroyLineSetup() {
    delete Window().data();
    Instance().reset();
}

void ShowLineSetupSheet(QWidget* parent, CLine& line, int page, bool operatorMode) {
    CLineSetup& sheet = GetLineSetup();
    QPointer<LineSetupDialog>& window = Window();
    // While the window is visible the call changes nothing, neither the line nor the operator
    // mode.
    if (window && window->isVisible()) {
        return;
    }
    // Mode and line are set before any page is built, since activating the first page already
    // reads them.
    sheet.operatorMode = operatorMode;
    sheet.SetLine(&line);
    if (!window) {
        window = new LineSetupDialog(sheet, parent);
        if (const QRect kept = KeptPlace(); kept.isValid()) {
            // Each dimension takes the larger value: a kept 800 by 500 and a new 700 by 600 give
            // 800 by 600.
            window->setGeometry(QRect(kept.topLeft(), kept.size().expandedTo(window->size())));
        }
    } else {
        window->Rebuild();
    }
    window->show();
    window->raise();
    // -1 leaves the page that Rebuild selected.
    if (page != -1) {
        window->ShowPage(page);
    }
}
