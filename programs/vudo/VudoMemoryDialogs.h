#pragma once
// The document's "Data->Memory..." and "Trace Math..." dialogs, opened modally over the chart
// view; their changes go through the process's command history. True after OK.

class CNewView;
class QWidget;

namespace vudo {

bool RunDataToMemoryDialog(QWidget* parent, CNewView& view);
bool RunTraceMathDialog(QWidget* parent, CNewView& view);

} // namespace vudo
