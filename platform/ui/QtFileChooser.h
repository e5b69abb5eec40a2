#pragma once
// File dialogs on Qt, with the classic filter strings of the applications.

#include "platform/ui/core/FileDialog.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace velloran::ui {

// "PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||" -> "PRN Files (*.prn) (*.prn);;All Files
// (*.*) (*)": each file type keeps its name and gets its patterns; "*.*" becomes "*" so that
// files without a dot are listed too.
QStringList QtFilters(const std::string& filter);

class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<std::string> Choose(const FileRequest& request) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace velloran::ui
