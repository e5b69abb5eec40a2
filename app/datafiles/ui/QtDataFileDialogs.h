#pragma once
// The data files' dialogs on Qt Widgets: the include and overwrite choices of PRN files, the
// "Save Data File" options, the "Save S-Parameters" dialog (its Browse goes through the
// file-dialog seam) and the information box with its "do not show again" box. Widgets carry
// object names ("title", "scope0", "format", "unit", "comment", "path", "browse") for the
// window tests.

#include "app/datafiles/DataFileDialogs.h"

class QWidget;

namespace datafiles {

class QtDataFileDialogs : public DataFileDialogs {
public:
    // Dialogs are centred on parent (may be null, not owned).
    explicit QtDataFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    bool AskPrnInclude(PrnIncludeChoice& choice) override;
    bool AskPrnOverwrite(PrnOverwriteChoice& choice) override;
    bool AskSaveDataOptions(SaveDataOptions& options) override;
    bool AskSnPOptions(SaveSnPOptions& options) override;
    bool ShowSuppressible(const std::string& text, const std::string& caption) override;

private:
    QWidget* parent_;
};

} // namespace datafiles
