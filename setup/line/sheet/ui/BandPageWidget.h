#pragma once
// "Lookup table": the band table as a list; "Apply" copies the chosen row's nominal values
// into the other pages.

#include "setup/line/sheet/ui/PageWidget.h"

#include <QPushButton>
#include <QTreeWidget>

class BandPageWidget : public PageWidget {
public:
    BandPageWidget(CLineSetup& sheet, QWidget* parent = nullptr);
    QTreeWidget* list = nullptr;
    QPushButton* apply = nullptr;
    // After a row was applied: the other pages show the values it set.
    std::function<void()> onBandApplied;
};

// Fills a list with the band rows (name, type, range), or with the waveguide rows of the
// chooser (band, width, cutoff, range).
void FillBandList(QTreeWidget* list, bool waveguidesOnly);
