#include "platform/ui/core/Document.h"

#include <algorithm>

namespace velloran::ui {

Document::Document(std::string defaultTitle)
    : defaultTitle_(std::move(defaultTitle)), title_(defaultTitle_) {}

Document::~Document() = default;

void Document::SetTitle(const std::string& title) {
    title_ = title;
}

void Document::SetPathName(const std::string& path) {
    path_ = path;
    if (path.empty()) {
        return;
    }
    const auto slash = path.find_last_of("/\\");
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
}

bool Document::OnNewDocument() {
    path_.clear();
    SetTitle(defaultTitle_);
    modified_ = false;
    return true;
}

bool Document::OnOpenDocument(const std::string&) {
    modified_ = false;
    return true;
}

bool Document::OnSaveDocument(const std::string&) {
    modified_ = false;
    return true;
}

bool Document::OnIdle(long) {
    return false;
}

void Document::AddView(View* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) {
        views_.push_back(view);
    }
}

void Document::RemoveView(View* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void Document::UpdateAllViews(View* sender, long hint) {
    const auto views = views_;
    for (View* view : views) {
        if (view != sender) {
            view->OnUpdate(sender, hint);
        }
    }
}

} // namespace velloran::ui
