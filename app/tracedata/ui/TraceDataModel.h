#pragma once
// The list model of the trace-data table: rows are never stored, each visible cell is
// formatted from the table's column arrays when the list asks for it.

#include "app/tracedata/TraceDataTable.h"

#include <QAbstractTableModel>

namespace tracedata {

class TraceDataModel : public QAbstractTableModel {
public:
    explicit TraceDataModel(const TraceDataTable& table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), table_(table) {}

    // The table was rebuilt: every row and column anew.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TraceDataTable& table_;
};

} // namespace tracedata
