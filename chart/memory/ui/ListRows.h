#pragma once
// Fills a list widget with the rows' texts and the selection, without signalling the change.

#include "chart/plot/TraceMathRows.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <vector>

inline void ShowRows(QListWidget& list, const std::vector<TraceMathRow>& rows, int selected) {
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const TraceMathRow& row : rows)
        list.addItem(QString::fromStdString(row.text));
    list.setCurrentRow(selected);
}
