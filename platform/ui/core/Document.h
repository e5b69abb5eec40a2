#pragma once

#include "platform/ui/core/CommandTarget.h"

#include <string>
#include <vector>

namespace velloran::ui {

class Document;

// A view of a document: told when the document changed.
class View {
public:
    virtual ~View() = default;
    // hint 0 means "everything may have changed".
    virtual void OnUpdate(View* sender, long hint) = 0;
};

// Base of the single document of an application: title, path, modified flag, its views and
// the hooks the framework calls. Derived documents add their command map (ExecuteCommand and
// UpdateCommand).
class Document : public CommandTarget {
public:
    explicit Document(std::string defaultTitle = "Untitled");
    ~Document() override;

    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return path_; }
    // Stores the path and makes its file name the title; an empty path only clears it.
    virtual void SetPathName(const std::string& path);
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    const std::string& DefaultTitle() const { return defaultTitle_; }

    // The framework's new, open and save: the document's contents change in these.
    // OnNewDocument gives the default title, an empty path and a cleared modified flag.
    virtual bool OnNewDocument();
    // Loads path; true when the framework should make it the document's file.
    virtual bool OnOpenDocument(const std::string& path);
    virtual bool OnSaveDocument(const std::string& path);
    // Called when the application is idle; true asks for more idle time.
    virtual bool OnIdle(long count);

    void AddView(View* view);
    void RemoveView(View* view);
    const std::vector<View*>& Views() const { return views_; }
    View* FirstView() const { return views_.empty() ? nullptr : views_.front(); }
    void UpdateAllViews(View* sender, long hint = 0);

    bool ExecuteCommand(CommandId) override { return false; }
    UpdateResult UpdateCommand(CommandUi&) override { return UpdateResult::NoHandler; }

private:
    std::string defaultTitle_;
    std::string title_;
    std::string path_;
    bool modified_ = false;
    std::vector<View*> views_;
};

} // namespace velloran::ui
