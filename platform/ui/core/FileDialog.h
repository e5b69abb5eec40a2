#pragma once
// File dialogs behind a seam, so that documents ask for files the same way in the Qt
// application and in headless tests. Install an implementation once at start-up (the Qt one
// lives in platform/ui); before that every request is cancelled.

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace velloran::ui {

// One file type of a filter: "PRN Files (*.prn)" with its patterns {"*.prn"}.
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// Parses the classic filter form "Name|*.a;*.b|Name 2|*.*||" (pairs of name and
// semicolon-separated patterns, closed by an empty pair). A name without a pattern part gets
// no patterns.
std::vector<FileFilter> ParseFilter(const std::string& filter);

// True when the file name matches one of the patterns ('*' and '?' wildcards, letters
// compared without regard to case as the filters of the applications expect).
bool MatchesFilter(const FileFilter& filter, const std::string& fileName);

struct FileRequest {
    bool open = true;            // open (the file must exist) or save
    std::string title;           // empty: "Open" or "Save As"
    std::string defaultExt;      // without the dot; appended to a name that has no extension
    std::string fileName;        // initial name or path
    std::string filter;          // classic filter form, see ParseFilter
    bool overwritePrompt = true; // save dialogs ask before replacing a file
    int* chosenFilter = nullptr; // when set: receives the index of the file type chosen
    int initialFilter = 0;       // index of the file type shown first; outside the filter: 0
};

// Appends ".ext" when the file name part of path has no extension; nothing for an empty ext.
std::string WithDefaultExtension(const std::string& path, const std::string& ext);

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen path, or nothing when the operator cancelled.
    virtual std::optional<std::string> Choose(const FileRequest& request) = 0;
};

FileChooser& CurrentFileChooser();
// Installs chooser (null = back to the one that cancels) and returns the previous one.
FileChooser* InstallFileChooser(FileChooser* chooser);

class ScopedFileChooser {
public:
    explicit ScopedFileChooser(FileChooser& chooser) : previous_(InstallFileChooser(&chooser)) {}
    ~ScopedFileChooser() { InstallFileChooser(previous_); }
    ScopedFileChooser(const ScopedFileChooser&) = delete;
    ScopedFileChooser& operator=(const ScopedFileChooser&) = delete;

private:
    FileChooser* previous_;
};

// Test double: answers from a script (a path, or nothing for Cancel) and records requests.
// A request without a scripted answer is cancelled.
class ScriptedFileChooser : public FileChooser {
public:
    void Answer(std::optional<std::string> path, int filter = 0) {
        answers_.push_back(std::move(path));
        filters_.push_back(filter);
    }
    std::optional<std::string> Choose(const FileRequest& request) override;
    const std::vector<FileRequest>& Requests() const { return requests_; }

private:
    std::deque<std::optional<std::string>> answers_;
    std::deque<int> filters_;
    std::vector<FileRequest> requests_;
};

} // namespace velloran::ui
