#pragma once
// The Define Measurement sheet's window: a modeless dialog with one tab per page of the
// sheet's page set, and OK, Cancel and Apply. Tabs follow the page set as the model and the
// holder kind change it; leaving a tab runs its page's check and stays on a refused page.
// The sheet itself (CLineSetup) outlives its window.

#include "setup/line/sheet/LineSetup.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <map>

class PageWidget;

class LineSetupDialog : public QDialog {
public:
    LineSetupDialog(CLineSetup& sheet, QWidget* parent = nullptr);
    ~LineSetupDialog() override;

    CLineSetup& Sheet() { return sheet_; }
    QTabWidget* Tabs() { return tabs_; }
    QPushButton* ApplyButton() { return apply_; }
    QPushButton* OkButton() { return ok_; }
    PageWidget* Widget(SheetPage page) const;
    // Rebuilds every tab from the sheet's pages (after SetLine).
    void Rebuild();
    // Shows a page by its index in the sheet's page set; false when there is none.
    bool ShowPage(int index);
    bool Apply();

protected:
    void done(int result) override;

private:
    PageWidget* Create(SheetPage page);
    void SyncTabs();
    void TabChanged(int index);
    void UpdateApply();
    bool StorePages();

    CLineSetup& sheet_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* apply_ = nullptr;
    std::map<SheetPage, PageWidget*> widgets_;
    int shown_ = -1;
    bool switching_ = false;
};

// The one sheet of the application, bound to the given channel and shown on page (-1: the
// sheet's own choice); nothing when its window is already visible.
void ShowLineSetupSheet(QWidget* parent, CLine& line, int page, bool operatorMode);
// The sheet's single instance and its window (null when closed).
CLineSetup& GetLineSetup();
LineSetupDialog* LineSetupWindow();
// Forgets the window and deletes the sheet.
void DestroyLineSetup();
