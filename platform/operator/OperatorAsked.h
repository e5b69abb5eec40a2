#pragma once
// The operator is asked: a message box or a prompt of the operator seam waits for an answer,
// which may take any time (the operator may be away). Calls from other processes (BusServer)
// are refused as busy meanwhile instead of waiting, unlike inside a ModalLoop alone (a start
// or a long operation pumping its messages, which end by themselves).
//
// The operator implementation holds an OperatorAsked for the length of each question; scopes
// nest. UI thread only, as everything of the seam.

namespace velloran::op {

class OperatorAsked {
public:
    OperatorAsked();
    ~OperatorAsked();
    OperatorAsked(const OperatorAsked&) = delete;
    OperatorAsked& operator=(const OperatorAsked&) = delete;
};

// True while an OperatorAsked is held.
bool IsOperatorAsked();

} // namespace velloran::op
