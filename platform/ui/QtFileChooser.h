#pragma once
// File dialogs on Qt, with the classic filter strings of the applications.

#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/Profile.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace velloran::ui {

// "PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||" -> "PRN Files (*.prn) (*.prn);;All Files
// (*.*) (*)": each file type keeps its name and gets its patterns; "*.*" becomes "*" so that
// files without a dot are listed too.
QStringList QtFilters(const std::string& filter);
// True when an entry's name has parentheses of its own besides its patterns: the dialog
// then shows the names alone, as given, and QtFilters keeps them whole.
bool QtFiltersHideDetails(const std::string& filter);

// With a profile, a dialog asked for a bare file name opens in the folder of the last file
// chosen (section "Settings", entry "LastFolder"), in this run and the next.
class QtFileChooser : public FileChooser {
public:
    static constexpr const char* kFolderSection = "Settings";
    static constexpr const char* kFolderEntry = "LastFolder";

    explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    // The profile outlives the chooser; null: every dialog opens in the current folder.
    void SetProfile(Profile* profile) { profile_ = profile; }
    std::optional<std::string> Choose(const FileRequest& request) override;

private:
    QPointer<QWidget> parent_;
    Profile* profile_ = nullptr;
};

} // namespace velloran::ui
