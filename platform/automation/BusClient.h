#pragma once
// Calls the running object of a class on the session bus by dispatch identifier (the bus
// method "Invoke" of BusServer). A second start of a program hands its work over with it.

#include "platform/automation/core/Dispatch.h"

#include <QString>
#include <string_view>

namespace velloran::automation {

class BusClient {
public:
    BusClient(std::string_view clsid, QString interfaceName);

    // A process serves the class.
    bool IsRunning() const;
    // args: one per parameter of the method; out parameters come back written. kOk, an
    // automation status of the server, or kMemberNotFound when the call found no server.
    std::int32_t Invoke(int dispId, std::vector<Value>& args, std::int32_t& result,
                        int timeoutMs = 25000) const;
    // As Invoke, with the cause of an undelivered call told apart: kMemberNotFound (no such
    // identifier), kBadParamCount, kTypeMismatch, kInvalidArgument (refused arguments), the
    // server's own failure code (com.corvane.Velloran.Error.Failed), kRetryLater (busy),
    // kCallTimeout (no answer within timeoutMs), kDisconnected (no bus, or no process serves
    // the class any more).
    std::int32_t Call(int dispId, std::vector<Value>& args, std::int32_t& result,
                      int timeoutMs) const;
    // The class's object answers its introspection within timeoutMs and lists the interface
    // this client calls: the object is there and is of the expected kind.
    bool ServesInterface(int timeoutMs) const;
    // Sends the call without waiting for its answer (a caller that ends right after). False
    // when it could not be sent.
    bool Post(int dispId, const std::vector<Value>& args) const;

private:
    QString busName_;
    QString interface_;
};

} // namespace velloran::automation
