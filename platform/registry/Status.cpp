#include "platform/registry/Status.h"

namespace velloran::registry {

const char* toString(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::KeyMissing:
        return "key missing";
    case Status::ValueMissing:
        return "value missing";
    case Status::WrongType:
        return "value of another type";
    case Status::Corrupt:
        return "store file corrupt";
    case Status::IoError:
        return "input/output error";
    case Status::InvalidArgument:
        return "invalid key path or name";
    }
    return "unknown status";
}

} // namespace velloran::registry
