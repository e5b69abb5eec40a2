#pragma once
// The types a call's arguments take on the session bus (the array of variants of "Invoke",
// each a variant, read as a bus argument), registered with Qt's type system and its bus
// marshalling before the first call marshals or reads one. A process that loads the
// automation library has no Qt application of its own to do it first. Any thread; once.

namespace velloran::automation {

void RegisterBusTypes();

} // namespace velloran::automation
