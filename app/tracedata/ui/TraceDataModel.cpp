/*
 * Answers the list view's questions straight from the trace-data table, so it holds no copy that
 * could go stale. The table's size may change only together with a Reset, or the view would keep
 * asking with old row and column counts.
 */
#include "app/tracedata/ui/TraceDataModel.h"

namespace tracedata {

int TraceDataModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means children of a cell; a flat table has none.
    return parent.isValid() ? 0 : table_.RowCount();
}

int TraceDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.Columns().size());
}

QVariant TraceDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(table_.CellText(index.row(), index.column()));
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return {};
}

QVariant TraceDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The section is checked here because it indexes the column vector directly below.
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(table_.Columns().size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(table_.Columns()[static_cast<std::size_t>(section)].title);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return {};
}

} // namespace tracedata
