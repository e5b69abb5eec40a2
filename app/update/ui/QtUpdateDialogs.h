#pragma once

#include "app/update/UpdateFlow.h"

class QWidget;

namespace velloran::update {

// The update's dialogs as the application shows them, owned by its main window.
class QtUpdateDialogs : public UpdateDialogs {
public:
    explicit QtUpdateDialogs(QWidget* parent) : parent_(parent) {}
    void RunProgress(int mode, CSoftwareUpdater& updater) override;
    bool RunMessage(int code, const std::string& version) override;

    void SetDownloadsPage(std::string url) { downloadsPage_ = std::move(url); }

private:
    QWidget* parent_;
    std::string downloadsPage_;
};

} // namespace velloran::update
