#pragma once
// What every method document's automation table and its methods share: the parameters of a
// table row, the refusal whose reason goes into the answer of the call from outside, and the
// checks of a point index before anything is written. Qt-free.

#include "platform/automation/core/Dispatch.h"

#include <cstdint>
#include <string>

namespace frame::automation {

using velloran::automation::Parameter;
using velloran::automation::Type;

inline Parameter In(const char* name, Type type) {
    return {name, type, false, false};
}
inline Parameter Out(const char* name, Type type) {
    return {name, type, true, false};
}
// By reference, read and written.
inline Parameter InOut(const char* name, Type type) {
    return {name, type, true, true};
}

inline constexpr const char* kNoInstrument = "This function requires an instrument.";
inline constexpr const char* kNoActiveChannel = "There is no active channel.";
inline constexpr const char* kNoMainWindow = "There is no main window.";
// A trigger over the selected channels with none selected measures nothing: a failure.
inline constexpr const char* kNoChannelSelected =
    "No channel is selected, and the trigger measures the selected channels: select one in the "
    "Channels dialog. Nothing was measured.";

// Notes reason for the call's answer; 1, the result of a refused method.
std::int32_t Refuse(const std::string& reason);

// A file named by a program on the bus: that program's folder is not known here, and this
// program's own is none the caller meant, so a relative name is refused with the reason noted,
// as is a path longer than the applications take (CallPathFits). True for a full path.
bool FullPathGiven(const std::string& path);

// index is one of the held points of what holder names ("the measurement holds"); otherwise
// refused with "There is no point <index>: <holder> <held> points.".
bool PointHeld(int index, int held, const char* holder);

// The frequency of point index (hertz, 0-based) of a list of count frequencies into out, as
// kOk; kInvalidArgument with its reason noted when the point lies beyond the list (out is then
// left as it was).
std::int32_t PointFrequency(int index, const double* frequencies, int count, float& out);

// The result of Show or Hide: 0 when the host did it, else refused for want of a window.
std::int32_t MainWindowResult(bool done);

} // namespace frame::automation
