#pragma once

// Result codes of the settings store. A missing value and a value of another
// type are different answers: callers fall back to their defaults on both, but
// a tool or a test can tell them apart.
namespace velloran::registry {

enum class Status {
    Ok,
    KeyMissing,      // the key (or one of its parents) does not exist
    ValueMissing,    // the key exists, the value does not
    WrongType,       // the value exists with another type
    Corrupt,         // the store file cannot be read as a store (Store.h says what becomes of it)
    IoError,         // the file system refused a read, write, lock or rename
    InvalidArgument, // an empty or malformed key path, or a name that cannot be stored
};

const char* toString(Status status);

} // namespace velloran::registry
