#pragma once
// The Cavity application's main frame: always on top, 800 x 720 pixels, tool bar and a status
// bar with the message area, the port pane (131), the engine's state pane (132) and the three
// lock indicators. Created hidden with its hidden lock set: until the document's ShowDialog
// clears the lock, nothing makes it visible.

#include "platform/ui/MainFrame.h"

#include <functional>

namespace cavity {

class CCavityWrapperDoc;

class CMainFrame : public velloran::ui::MainFrame {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 720;

    CMainFrame(const velloran::ui::CommandRouter& router, const velloran::ui::StringTable& strings);
    ~CMainFrame() override;

    bool HiddenLock() const { return hiddenLock_; }
    void ClearHiddenLock() { hiddenLock_ = false; }
    void setVisible(bool visible) override;

    // After every size change (the view's Reposition) and as the frame is destroyed (the
    // engine's Shutdown).
    void OnSized(std::function<void()> sized) { sized_ = std::move(sized); }
    void OnDestroying(std::function<void()> destroying) { destroying_ = std::move(destroying); }

    // The two panes from the document's engine; without a document or engine pane 131 keeps
    // its text and pane 132 shows " Offline ".
    void UpdatePanes(const CCavityWrapperDoc* document);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetPane(std::uint32_t id, const std::string& text);

    bool hiddenLock_ = true;
    std::function<void()> sized_;
    std::function<void()> destroying_;
};

} // namespace cavity
