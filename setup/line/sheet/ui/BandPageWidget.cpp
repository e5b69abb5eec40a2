/*
 * Builds the band table page and applies the chosen band to the line setup. The list is filled
 * once from the band table, with columns sized to their contents, and the check boxes are bound to
 * flags in the sheet's band page. A click on Apply stores the page, passes the selected row to the
 * band page and, if that succeeds, calls the callbacks that have been set.
 */
#include "setup/line/sheet/ui/BandPageWidget.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Room a cell takes besides its text: the item margins on both sides and a little air.
constexpr int kCellPadding = 16;
} // namespace

// Can be called again on the same list, since the old rows are cleared first. The flag selects
// both the columns and the rows.
void FillBandList(QTreeWidget* list, bool waveguidesOnly) {
    list->clear();
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    const QStringList headers =
        waveguidesOnly ? QStringList{QStringLiteral("Band"), QStringLiteral("Width (mm)"),
                                     QStringLiteral("Cutoff frequency (GHz)"),
                                     QStringLiteral("Operating frequency range (GHz)")}
                       : QStringList{QStringLiteral("Name"), QStringLiteral("Type"),
                                     QStringLiteral("Frequency Range (GHz)")};
    // Minimum widths in pixels, one for each heading; the sizing loop uses the same index for
    // both, so the two lists must stay equally long.
    const std::vector<int> widths =
        waveguidesOnly ? std::vector<int>{110, 100, 130, 210} : std::vector<int>{80, 80, 160};
    list->setHeaderLabels(headers);
    list->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    for (int i = 0; i < GetBandCount(); ++i) {
        const BandEntry row = GetBandEntry(i);
        // Skipped bands make row numbers in the waveguide list differ from band indices. In the
        // full list the two are equal.
        if (waveguidesOnly && !row.IsWaveguide()) {
            continue;
        }
        QStringList texts;
        if (waveguidesOnly) {
            for (const auto& t : WaveguideListTexts(row)) {
                texts << Qs(t);
            }
        } else {
            texts << Qs(BandListName(row)) << Qs(row.GetType()) << Qs(BandListRange(row));
        }
        // Constructing the item with the list as parent appends it and gives the list ownership.
        auto* item = new QTreeWidgetItem(list, texts);
        for (int c = 0; c < texts.size(); ++c) {
            item->setTextAlignment(c, Qt::AlignCenter);
        }
    }
    // Each column at least as wide as its longest entry or heading, so no name is cut; the
    // list as wide as its columns.
    int total = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        const int column = static_cast<int>(c);
        // Measured over every row: the view's own measure sees only the rows on screen.
        int widest = list->header()->fontMetrics().horizontalAdvance(headers[column]) + 24;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            widest = std::max(
                widest, list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(column)) +
                            kCellPadding);
        }
        // The fixed width is only a lower limit: with 80 given and a widest text of 100 pixels,
        // the padding makes the column 116, provided the heading needs less.
        list->setColumnWidth(column, std::max(widths[c], widest));
        list->headerItem()->setTextAlignment(column, Qt::AlignCenter);
        total += list->columnWidth(column);
    }
    // Adds both frame edges and the width of a vertical scroll bar, so the columns still fit when
    // the bar appears.
    list->setMinimumWidth(total + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
}

BandPageWidget::BandPageWidget(CLineSetup& sheet, QWidget* parent)
    : PageWidget(sheet, SheetPage::Band, parent) {
    CLookUpTable& page = sheet.bandPage;
    auto* layout = new QVBoxLayout(this);
    list = new QTreeWidget(this);
    FillBandList(list, false);
    layout->addWidget(list, 1);
    auto* bottom = new QHBoxLayout;
    auto* nominal = new QGroupBox(QStringLiteral("Set to nominal:"), this);
    auto* boxes = new QHBoxLayout(nominal);
    // The three boxes choose what Apply sets; they change no setting themselves.
    boxes->addWidget(Check(QStringLiteral("Start/Stop freq."), page.setStartStop, false));
    boxes->addWidget(Check(QStringLiteral("Cut-off freq."), page.setCutoff, false));
    boxes->addWidget(Check(QStringLiteral("Air gap parms."), page.setAirGap, false));
    bottom->addWidget(nominal);
    apply = new QPushButton(QStringLiteral("Apply"), this);
    bottom->addWidget(apply);
    layout->addLayout(bottom);
    connect(apply, &QPushButton::clicked, this, [this] {
        // Must run before Apply(), which is given the sheet and a row but none of the widgets.
        Store();
        const QModelIndex at = list->currentIndex();
        // The current index can outlive the selection, so the selection is tested first; -1 stands
        // for no row.
        const int row = list->selectedItems().isEmpty() ? -1 : at.row();
        // A false result ends the click here: neither callback runs, so the page is not reported
        // as modified.
        if (!sheet_.bandPage.Apply(&sheet_, row)) {
            return;
        }
        if (onBandApplied) {
            onBandApplied();
        }
        if (onModified) {
            onModified();
        }
    });
    // Comes last, when the list, the boxes and the button exist.
    Load();
}
