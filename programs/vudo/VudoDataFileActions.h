#pragma once
// The data files' channel changes in the window: "Open Data File" and "Import SNP" run as
// undoable commands through the command history, on the document's channels and the chart
// view.

#include "app/datafiles/DataFileDialogs.h"

class CNewView;
class CTamrixDoc;

namespace vudo {

class VudoDataFileActions : public datafiles::DataFileActions {
public:
    VudoDataFileActions(CTamrixDoc& document, CNewView*& view) : doc_(document), view_(view) {}
    void OpenDataFile(const CMyTrace& record, bool useTitle, const std::string& title,
                      bool useSubtitle, const std::string& subtitle,
                      const std::string& label) override;
    void ImportSnP(const std::string& name, const CSnPData& data) override;

private:
    CTamrixDoc& doc_;
    CNewView*& view_;
};

} // namespace vudo
