#pragma once
// A window of the program's own is running a modal loop: a message box or a prompt waits for
// the operator, or a long operation pumps its messages with input to other windows blocked.
// Calls from other processes (BusServer) are not served inside it: they wait until it ends,
// since the window's code would find the document changed under it, or gone.
//
// The operator implementation holds a ModalLoop for the length of each such loop; scopes
// nest. UI thread only, as everything of the seam.

namespace velloran::op {

class ModalLoop {
public:
    ModalLoop();
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;
};

// True while a ModalLoop is held.
bool InModalLoop();

} // namespace velloran::op
