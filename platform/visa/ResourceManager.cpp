#include "platform/visa/ResourceManager.h"

#include "platform/visa/HislipTransport.h"
#include "platform/visa/SocketTransport.h"
#include "platform/visa/UsbTransport.h"
#include "platform/visa/Vxi11Transport.h"

namespace velloran::visa {

ResourceManager::ResourceManager() {
    factories_[ResourceName::Kind::Socket] = &SocketTransport::open;
    factories_[ResourceName::Kind::Hislip] = &HislipTransport::open;
    factories_[ResourceName::Kind::Vxi11] = &Vxi11Transport::open;
    factories_[ResourceName::Kind::Usb] = &UsbTransport::open;
}

void ResourceManager::registerTransport(ResourceName::Kind kind, TransportFactory factory) {
    factories_[kind] = std::move(factory);
}

Status ResourceManager::open(std::string_view resource, Milliseconds openTimeout,
                             std::unique_ptr<Session>& session) {
    session.reset();
    const auto name = ResourceName::parse(resource);
    if (!name)
        return Status::ErrorInvalidResourceName;
    const auto it = factories_.find(name->kind);
    if (it == factories_.end() || !it->second)
        return Status::ErrorResourceNotFound;
    std::unique_ptr<Transport> transport;
    const Status s = it->second(*name, openTimeout, transport);
    if (failed(s))
        return s;
    if (!transport)
        return Status::ErrorResourceNotFound;
    session = std::make_unique<Session>(std::move(transport), std::string(resource));
    return Status::Success;
}

} // namespace velloran::visa
