/*
 * Turns a failed check into a reason noted for the current call and a result the method can return
 * at once.
 */
#include "app/frame/FrameAutomation.h"

#include "platform/operator/CallOperator.h"
#include "platform/operator/CallPath.h"
#include "platform/text/Printf.h"

namespace frame::automation {

using velloran::text::Sprintf;

// The constant result lets a method refuse in one statement, as MainWindowResult does.
std::int32_t Refuse(const std::string& reason) {
    velloran::op::NoteForCall(reason);
    return 1;
}

bool FullPathGiven(const std::string& path) {
    if (!velloran::op::CallPathFits(path))
        return false;
    // The test for empty must come first, since front() is undefined on an empty string.
    if (!path.empty() && path.front() == '/')
        return true;
    Refuse("The file name '" + path +
           "' is not a full path: a program on the bus names its files from the root folder.");
    return false;
}

bool PointHeld(int index, int held, const char* holder) {
    // With 5 points held, 0 to 4 pass while -1 and 5 are refused; with none held every index is
    // refused.
    if (index >= 0 && index < held)
        return true;
    Refuse(Sprintf("There is no point %d: %s %d points.", index, holder, held));
    return false;
}

std::int32_t PointFrequency(int index, const double* frequencies, int count, float& out) {
    if (index < 0 || index >= count || frequencies == nullptr) {
        Refuse(Sprintf("Point %d lies beyond the channel's frequency list.", index));
        return velloran::automation::kInvalidArgument;
    }
    // A float keeps about seven digits: 1234567890 Hz comes out as 1234567936.
    out = static_cast<float>(frequencies[index]);
    return velloran::automation::kOk;
}

std::int32_t MainWindowResult(bool done) {
    return done ? 0 : Refuse(kNoMainWindow);
}

} // namespace frame::automation
