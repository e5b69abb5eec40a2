#pragma once
// The running-object table on the session bus: a class's running object is the object at
// kObjectPath of the bus name derived from the class identifier. Owning the name is the
// single-instance decision (the bus grants it to one process at a time).

#include <QString>
#include <string_view>

namespace velloran::automation {

inline constexpr const char* kObjectPath = "/Object";

// "com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2027" for the braced CLSID text
// "{7F4CE382-BF50-11D2-9508-9168139D2027}" (case is kept as given; braces dropped).
QString BusNameOfClass(std::string_view clsid);

// True when a process owns the class's bus name; false also without a session bus.
bool IsClassRunning(std::string_view clsid);

} // namespace velloran::automation
