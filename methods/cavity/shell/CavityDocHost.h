#pragma once
// What the Cavity document asks of the application around it: the main frame and its view,
// the running-object registration, the application's file opening and its end. The Qt
// application implements it (methods/cavity/shell/ui); tests record it.

#include <cstdint>
#include <string>

namespace cavity {

class CCavityWrapperDoc;

class CavityDocHost {
public:
    virtual ~CavityDocHost() = default;

    virtual bool IsMainWindowVisible() const = 0;
    // Activates the main frame with the "restore" show command, clears its hidden lock and
    // shows it.
    virtual void ShowMainFrame() = 0;
    // The document's first view as a window handle for the engine; 0 without a view.
    virtual std::int64_t ViewWindow() const = 0;
    // The view holds an engine window that still exists.
    virtual bool HasLiveEngineWindow() const = 0;
    // Stores the engine's window in the view, sets the view's scroll extent to width x height
    // (pixels) and moves the window over the view's client area.
    virtual void EmbedEngineWindow(std::int64_t window, int width, int height) = 0;
    virtual void SetTopmost(bool on) = 0;
    // The application's open of a document file (recent-file list, title).
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // Serves the document (still being constructed) as the running object of the class;
    // false when that fails.
    virtual bool RegisterActiveObject(const std::string& clsid, CCavityWrapperDoc& document) = 0;
    virtual void RevokeActiveObject() = 0;
    // Ends the application after its start-up (queued, not at once).
    virtual void PostQuit() = 0;
    // Lets the next starting instance look for this one.
    virtual void ReleaseStartupLock() = 0;
};

} // namespace cavity
