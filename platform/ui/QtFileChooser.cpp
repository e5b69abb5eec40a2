#include "platform/ui/QtFileChooser.h"

#include "platform/operator/CallOperator.h"

#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

namespace velloran::ui {

namespace op = velloran::op;

namespace {

// The name of a filter entry without the patterns it already shows at its end ("PRN Files
// (*.prn)" gives "PRN Files"): Qt matches by the last parentheses, so they must be the
// patterns it is to use.
QString BareName(const FileFilter& entry) {
    QString name = QString::fromStdString(entry.name);
    QStringList given;
    for (const std::string& pattern : entry.patterns) {
        given << QString::fromStdString(pattern);
    }
    for (const QString& shown : {given.join(QLatin1Char(';')), given.join(QLatin1Char(' '))}) {
        const QString tail = QStringLiteral(" (") + shown + QLatin1Char(')');
        if (!given.isEmpty() && name.endsWith(tail)) {
            name.chop(tail.size());
            break;
        }
    }
    return name;
}

} // namespace

bool QtFiltersHideDetails(const std::string& filter) {
    for (const FileFilter& entry : ParseFilter(filter)) {
        if (BareName(entry).endsWith(QLatin1Char(')'))) {
            return true;
        }
    }
    return false;
}

QStringList QtFilters(const std::string& filter) {
    const bool hide = QtFiltersHideDetails(filter);
    QStringList result;
    for (const FileFilter& entry : ParseFilter(filter)) {
        QStringList patterns;
        for (const std::string& pattern : entry.patterns) {
            patterns << (pattern == "*.*" ? QStringLiteral("*") : QString::fromStdString(pattern));
        }
        if (patterns.isEmpty()) {
            patterns << QStringLiteral("*");
        }
        // Where the dialog hides the patterns, each name shows as it is given.
        const QString name = hide ? QString::fromStdString(entry.name) : BareName(entry);
        result << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

std::optional<std::string> QtFileChooser::Choose(const FileRequest& request) {
    const std::string title =
        !request.title.empty() ? request.title : (request.open ? "Open" : "Save As");
    if (op::RefuseWindow(title)) {
        return std::nullopt;
    }
    QFileDialog dialog(parent_);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dialog.setWindowTitle(QString::fromStdString(title));
    const QStringList filters = QtFilters(request.filter);
    if (!filters.isEmpty()) {
        // A name with parentheses of its own ("PRN (*.prn, Q7360R exported)") shows alone.
        dialog.setOption(QFileDialog::HideNameFilterDetails, QtFiltersHideDetails(request.filter));
        dialog.setNameFilters(filters);
    }
    const bool initialType = request.initialFilter > 0 && request.initialFilter < filters.size();
    if (!request.defaultExt.empty()) {
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
        // A file type the operator picks gives a bare name its own extension, as a save dialog
        // with a default extension does; a type of several or of every file gives the
        // request's.
        const std::vector<FileFilter> types = ParseFilter(request.filter);
        const auto suffixOf = [types, ext = request.defaultExt](int index) {
            if (index >= 0 && index < static_cast<int>(types.size())) {
                const auto& patterns = types[static_cast<std::size_t>(index)].patterns;
                if (patterns.size() == 1 && patterns[0].rfind("*.", 0) == 0 &&
                    patterns[0].find_first_of("*?", 2) == std::string::npos) {
                    return QString::fromStdString(patterns[0].substr(2));
                }
            }
            return QString::fromStdString(ext);
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, filters, suffixOf](const QString& chosen) {
                             dialog.setDefaultSuffix(
                                 suffixOf(static_cast<int>(filters.indexOf(chosen))));
                         });
        if (initialType) {
            dialog.setDefaultSuffix(suffixOf(request.initialFilter));
        }
    }
    if (initialType) {
        dialog.selectNameFilter(filters.at(request.initialFilter));
    }
    // A name with a folder of its own opens there; a bare one where the last file went.
    const bool ownFolder = request.fileName.find('/') != std::string::npos;
    if (profile_ != nullptr && !ownFolder) {
        const QString last =
            QString::fromStdString(profile_->GetString(kFolderSection, kFolderEntry));
        if (!last.isEmpty() && QFileInfo(last).isDir()) {
            dialog.setDirectory(last);
        }
    }
    if (!request.fileName.empty()) {
        dialog.selectFile(QString::fromStdString(request.fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    if (profile_ != nullptr) {
        const QString folder = QFileInfo(dialog.selectedFiles().front()).absolutePath();
        profile_->WriteString(kFolderSection, kFolderEntry, folder.toStdString());
    }
    if (request.chosenFilter != nullptr) {
        *request.chosenFilter =
            std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    }
    return dialog.selectedFiles().front().toStdString();
}

} // namespace velloran::ui
