#pragma once

#include "platform/visa/ResourceName.h"
#include "platform/visa/Session.h"
#include "platform/visa/Status.h"
#include "platform/visa/Transport.h"

#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace velloran::visa {

// Opens a transport for a parsed resource within the open time-out. Factories fail with
// ErrorResourceNotFound when nothing answers at the address, ErrorTimeout when the peer was
// too slow.
using TransportFactory = std::function<Status(const ResourceName& name, Milliseconds openTimeout,
                                              std::unique_ptr<Transport>& transport)>;

// The default resource manager: knows raw sockets, HiSLIP and VXI-11; other interfaces are added
// with registerTransport. Sessions outlive the manager that opened them.
class ResourceManager {
public:
    ResourceManager();

    void registerTransport(ResourceName::Kind kind, TransportFactory factory);

    // ErrorInvalidResourceName for a text that is no resource string, ErrorResourceNotFound
    // for an interface without transport or an address where nobody listens.
    Status open(std::string_view resource, Milliseconds openTimeout,
                std::unique_ptr<Session>& session);

private:
    std::map<ResourceName::Kind, TransportFactory> factories_;
};

} // namespace velloran::visa
