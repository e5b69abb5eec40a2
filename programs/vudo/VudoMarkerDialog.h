#pragma once
// The document's "Marker..." dialog, opened modally over the chart view; its changes go
// through the process's command history. True after OK.

class CNewView;
class QWidget;

namespace vudo {

bool RunMarkerDialog(QWidget* parent, CNewView& view);

} // namespace vudo
