#include "app/frame/ui/FrameChartHost.h"

#include "app/frame/ui/FrameApp.h"
#include "app/frame/ui/FramePanes.h"
#include "platform/operator/Operator.h"

namespace frame {

// The view asks before its panes exist while it is being made: no listener, nothing to
// refresh yet.
IGuiEventListener* FrameChartHost::GetFrameListener() {
    return app_.PanesIfMade();
}

void FrameChartHost::RefreshTraceData(bool reload) {
    if (FramePanes* panes = app_.PanesIfMade())
        panes->RefreshTraceData(reload);
}

void FrameChartHost::ShowMessage(const std::string& caption, const std::string& text) {
    velloran::op::Current().MessageBox(text, caption,
                                       velloran::op::kOk | velloran::op::kIconExclamation);
}

} // namespace frame
